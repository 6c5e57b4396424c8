#include "toolkit/ems/ems.h"
