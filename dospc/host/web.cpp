#include "dospc/host/host.h"
namespace dospc {
bool HostOpenWindow(const char*, bool) { return false; }
bool HostWindowOpen() { return false; }
bool HostDisplayReachable() { return false; }
void HostCloseWindow() {}
void HostPump(uint64_t, bool, uint64_t) {}
uint64_t HostPresentCount() { return 0; }
void HostMovePointer(int, int) {}
bool HostCloseRequested() { return false; }
WindowLoss HostWindowLoss() { return WindowLoss::kNone; }
void HostSetLossHandler(WindowLossHandler) {}
}
