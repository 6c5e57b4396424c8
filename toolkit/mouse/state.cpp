#include "toolkit/mouse/state.h"

#include "dospc/dos/dos.h"

namespace toolkit {

// Defined beside its registration: whatever uses the mouse layer's state
// links this file, and with it the reset.
MouseState mouseState;

namespace {

void ResetMouseState() {
    mouseState = {};
}

[[maybe_unused]] const bool kResetAtPowerOn = dospc::AddPowerOnReset(&ResetMouseState);

}  // namespace
}  // namespace toolkit
