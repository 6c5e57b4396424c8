// Placeholder until the SDL2 backend lands: never a window.
#include "dospc/host/host.h"

namespace dospc {
bool HostOpenWindow(const char*, bool) { return false; }
bool HostWindowOpen() { return false; }
void HostCloseWindow() {}
void HostPump(uint64_t, bool) {}
bool HostCloseRequested() { return false; }
}  // namespace dospc
