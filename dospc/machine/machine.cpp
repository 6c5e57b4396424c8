// Implementation in progress.
#include "dospc/machine/machine.h"
