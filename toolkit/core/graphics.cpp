#include "toolkit/core/graphics.h"
