// Implementation in progress.
#include "dospc/memory/memory.h"
