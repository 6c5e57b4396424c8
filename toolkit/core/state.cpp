#include "toolkit/core/state.h"

#include "dospc/dos/dos.h"

namespace toolkit {

// Defined beside its registration: whatever uses the core's state links
// this file, and with it the reset.
CoreState coreState;

namespace {

// Strips still held in far memory are given back, not put on the screen:
// the screen they came from is gone.
void ResetCoreState() {
    for (const SavedArea& area : coreState.SavedAreas) {
        if (area.image != nullptr) dospc::farfree(area.image);
    }
    coreState = {};
}

[[maybe_unused]] const bool kResetAtPowerOn = dospc::AddPowerOnReset(&ResetCoreState);

}  // namespace
}  // namespace toolkit
