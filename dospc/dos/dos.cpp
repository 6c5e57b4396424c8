// Implementation in progress.
#include "dospc/dos/dos.h"
