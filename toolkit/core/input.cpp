#include "toolkit/core/input.h"
