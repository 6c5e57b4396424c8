// Implementation in progress.
#include "dospc/speaker/speaker.h"
