// Stands for a toolkit source that names the machine: it must not compile.
#include "dospc/machine/machine.h"

int ProbeStatus() {
    return dospc::kBadSetupStatus;
}
