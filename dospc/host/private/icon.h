// The program's icon, handed to the host before the window opens
// (HostSetIcon) and set on each window it opens.
#pragma once

#include <SDL.h>

namespace dospc {

// Sets the icon handed over on `window`; nothing when none was.
void ApplyWindowIcon(SDL_Window* window);

}  // namespace dospc
