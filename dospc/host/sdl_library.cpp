/*
 * Opens libSDL2 with dlopen and fills one static table of function pointers through dlsym.
 * LoadSdlLibrary does this once and keeps the outcome in a state variable, and Sdl hands out the
 * table. Neither the table nor the state is locked, so the first load has to finish before another
 * thread uses them.
 */
#include "dospc/host/private/sdl_library.h"

#include <dlfcn.h>

namespace dospc {
namespace {

constexpr const char* kSdlSoname = "libSDL2-2.0.so.0";

SdlLibrary library;
// kMissing is distinct from kNotTried so that a failed load is remembered: later calls return
// false without another dlopen.
enum class LoadState { kNotTried, kLoaded, kMissing };
LoadState state = LoadState::kNotTried;

// Function is deduced from the slot, so the cast takes the type SDL's header declares. Nothing
// checks that the name belongs to that slot; the two must be kept in step by hand.
template <typename Function>
bool Bind(void* handle, const char* name, Function* slot) {
    *slot = reinterpret_cast<Function>(dlsym(handle, name));
    return *slot != nullptr;
}

// The chain stops at the first missing name, leaving the later fields null, so a partly filled
// table counts as not loaded. A field added to SdlLibrary needs its line here as well, or it stays
// null although loading succeeds.
bool BindAll(void* handle) {
    SdlLibrary& l = library;
    return Bind(handle, "SDL_CloseAudioDevice", &l.CloseAudioDevice) &&
           Bind(handle, "SDL_CreateRGBSurfaceWithFormatFrom", &l.CreateRGBSurfaceWithFormatFrom) &&
           Bind(handle, "SDL_CreateWindow", &l.CreateWindow) &&
           Bind(handle, "SDL_DestroyWindow", &l.DestroyWindow) &&
           Bind(handle, "SDL_EnableScreenSaver", &l.EnableScreenSaver) &&
           Bind(handle, "SDL_EventState", &l.EventState) &&
           Bind(handle, "SDL_FillRect", &l.FillRect) &&
           Bind(handle, "SDL_FlushEvent", &l.FlushEvent) &&
           Bind(handle, "SDL_FreeSurface", &l.FreeSurface) &&
           Bind(handle, "SDL_GetCurrentVideoDriver", &l.GetCurrentVideoDriver) &&
           Bind(handle, "SDL_GetDisplayBounds", &l.GetDisplayBounds) &&
           Bind(handle, "SDL_GetDisplayUsableBounds", &l.GetDisplayUsableBounds) &&
           Bind(handle, "SDL_GetTicks64", &l.GetTicks64) &&
           Bind(handle, "SDL_GetWindowDisplayIndex", &l.GetWindowDisplayIndex) &&
           Bind(handle, "SDL_GetWindowFlags", &l.GetWindowFlags) &&
           Bind(handle, "SDL_GetWindowPosition", &l.GetWindowPosition) &&
           Bind(handle, "SDL_GetWindowSize", &l.GetWindowSize) &&
           Bind(handle, "SDL_GetWindowSizeInPixels", &l.GetWindowSizeInPixels) &&
           Bind(handle, "SDL_GetWindowSurface", &l.GetWindowSurface) &&
           Bind(handle, "SDL_GetWindowWMInfo", &l.GetWindowWMInfo) &&
           Bind(handle, "SDL_HasEvents", &l.HasEvents) &&
           Bind(handle, "SDL_InitSubSystem", &l.InitSubSystem) &&
           Bind(handle, "SDL_MapRGB", &l.MapRGB) &&
           Bind(handle, "SDL_OpenAudioDevice", &l.OpenAudioDevice) &&
           Bind(handle, "SDL_PauseAudioDevice", &l.PauseAudioDevice) &&
           Bind(handle, "SDL_PollEvent", &l.PollEvent) &&
           Bind(handle, "SDL_PumpEvents", &l.PumpEvents) && Bind(handle, "SDL_Quit", &l.Quit) &&
           Bind(handle, "SDL_QuitSubSystem", &l.QuitSubSystem) &&
           Bind(handle, "SDL_ResetKeyboard", &l.ResetKeyboard) &&
           Bind(handle, "SDL_SetHint", &l.SetHint) &&
           Bind(handle, "SDL_SetWindowFullscreen", &l.SetWindowFullscreen) &&
           Bind(handle, "SDL_SetWindowIcon", &l.SetWindowIcon) &&
           Bind(handle, "SDL_SetWindowMinimumSize", &l.SetWindowMinimumSize) &&
           Bind(handle, "SDL_SetWindowPosition", &l.SetWindowPosition) &&
           Bind(handle, "SDL_SetWindowSize", &l.SetWindowSize) &&
           Bind(handle, "SDL_SetWindowTitle", &l.SetWindowTitle) &&
           Bind(handle, "SDL_ShowCursor", &l.ShowCursor) &&
           Bind(handle, "SDL_StartTextInput", &l.StartTextInput) &&
           Bind(handle, "SDL_StopTextInput", &l.StopTextInput) &&
           Bind(handle, "SDL_UpdateWindowSurface", &l.UpdateWindowSurface) &&
           Bind(handle, "SDL_UpdateWindowSurfaceRects", &l.UpdateWindowSurfaceRects) &&
           Bind(handle, "SDL_WaitEventTimeout", &l.WaitEventTimeout) &&
           Bind(handle, "SDL_WarpMouseInWindow", &l.WarpMouseInWindow);
}

}  // namespace

bool LoadSdlLibrary() {
    if (state == LoadState::kNotTried) {
        // Kept loaded for the rest of the run: a later window reuses it.
        void* handle = dlopen(kSdlSoname, RTLD_NOW | RTLD_LOCAL);
        // The handle is tested first because dlsym on a null handle may search the whole process
        // instead of failing.
        state = handle != nullptr && BindAll(handle) ? LoadState::kLoaded : LoadState::kMissing;
    }
    return state == LoadState::kLoaded;
}

const SdlLibrary& Sdl() {
    // The table is filled in place, so a reference taken before loading sees the pointers
    // afterwards.
    return library;
}

}  // namespace dospc
