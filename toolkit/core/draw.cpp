#include "toolkit/core/draw.h"
