// Implementation in progress.
#include "dospc/clock/clock.h"
