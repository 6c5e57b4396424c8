/*
 * Hands a program's exit call to the machine layer, status unchanged.
 */
#include "dospc/dos/dos.h"
#include "dospc/machine/machine.h"

namespace dospc {

void exit(int status) {
    MachineExit(status);
}

}  // namespace dospc
