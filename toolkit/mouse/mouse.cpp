#include "toolkit/mouse/mouse.h"
