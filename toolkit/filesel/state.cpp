#include "toolkit/filesel/state.h"

#include "dospc/dos/dos.h"

namespace toolkit {

// Defined beside its registration: whatever uses the file selector's state
// links this file, and with it the reset.
FileselState fileselState;

namespace {

void ResetFileselState() {
    fileselState = {};
}

[[maybe_unused]] const bool kResetAtPowerOn = dospc::AddPowerOnReset(&ResetFileselState);

}  // namespace
}  // namespace toolkit
