// Implementation in progress.
#include "dospc/graphics/graphics.h"
