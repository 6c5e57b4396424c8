// Placeholder until the driver lands: no mouse.
#include "dospc/mouse/mouse.h"

namespace dospc {
void MouseDriverInstall(bool) {}
void MouseService(Regs* regs) { regs->ax = 0; }
void MouseHostMoveTo(int, int) {}
void MouseHostButton(int, bool) {}
bool MousePointerShown() { return false; }
void MouseComposePointer(uint8_t*) {}
int MouseDriverX() { return 0; }
int MouseDriverY() { return 0; }
}  // namespace dospc
