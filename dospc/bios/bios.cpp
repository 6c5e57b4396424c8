// Implementation in progress.
#include "dospc/bios/bios.h"
