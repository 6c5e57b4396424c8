#include "toolkit/ems/state.h"

#include "dospc/dos/dos.h"

namespace toolkit {

// Defined beside its registration: whatever uses the expanded-memory
// layer's state links this file, and with it the reset.
EMSState emsState;

namespace {

void ResetEMSState() {
    emsState = {};
}

[[maybe_unused]] const bool kResetAtPowerOn = dospc::AddPowerOnReset(&ResetEMSState);

}  // namespace
}  // namespace toolkit
