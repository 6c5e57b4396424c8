// A window taken off the screen gives back only the screen it saved itself.
// Its saves may have failed (the store full, memory gone) without anyone
// being told; the newest area is then someone else's and must stay.
#pragma once

#include "toolkit/shared/rect.h"

namespace toolkit {

// What a save of r covers: with shadow, the drop shadow too.
Rect SavedRectOf(const Rect* r, bool shadow);

// Whether the newest saved area holds the screen under r: all of it, or the
// strips above the one where a far-memory save ran out.
bool NewestAreaIs(const Rect* r);

// Gives the newest saved area back when it is the one saved under r; false,
// with nothing given back, when it is not.
bool GiveBackAreaOf(const Rect* r);

}  // namespace toolkit
