#include "toolkit/shared/state.h"

#include "dospc/dos/dos.h"

namespace toolkit {

// Defined beside its registration: whatever uses the shared state links
// this file, and with it the reset.
SharedState sharedState;

namespace {

void ResetSharedState() {
    sharedState = {};
}

[[maybe_unused]] const bool kResetAtPowerOn = dospc::AddPowerOnReset(&ResetSharedState);

}  // namespace
}  // namespace toolkit
