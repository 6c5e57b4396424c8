// Placeholder until the driver lands: no expanded memory.
#include "dospc/ems/ems.h"

namespace dospc {
void EmsDriverInstall(const EmsOptions&) {}
void EmsService(Regs* regs) { regs->ax = 0x8400; }
}  // namespace dospc
