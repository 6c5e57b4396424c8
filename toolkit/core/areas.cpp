#include "toolkit/core/areas.h"
