#include "dospc/host/private/icon.h"

#include <cstdint>
#include <vector>

#include "dospc/host/host.h"
#include "dospc/host/private/sdl_library.h"

namespace dospc {
namespace {

struct Icon {
    std::vector<uint8_t> rgba;
    int width = 0;
    int height = 0;
};

// Kept for the whole process, as the loaded SDL is: a later window has it
// too.
Icon icon;

}  // namespace

void HostSetIcon(const uint8_t* rgba, int width, int height) {
    if (rgba == nullptr || width <= 0 || height <= 0) {
        icon = {};
        return;
    }
    icon.rgba.assign(rgba, rgba + static_cast<size_t>(width) * height * 4);
    icon.width = width;
    icon.height = height;
}

void ApplyWindowIcon(SDL_Window* window) {
    if (icon.rgba.empty()) return;
    // SDL copies the pixels into the window's property; the surface only
    // lends them.
    SDL_Surface* surface = Sdl().CreateRGBSurfaceWithFormatFrom(
        icon.rgba.data(), icon.width, icon.height, 32, icon.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (surface == nullptr) return;
    Sdl().SetWindowIcon(window, surface);
    Sdl().FreeSurface(surface);
}

}  // namespace dospc
