#include "toolkit/mouse/cursor.h"
