// The SDL2 functions the backend calls, looked up in libSDL2 when the first
// window opens. A headless run never loads SDL or the many libraries it pulls
// in, so a converter run in a script starts as fast as a plain program.
#pragma once

#include <SDL.h>
#include <SDL_syswm.h>

namespace dospc {

struct SdlLibrary {
    decltype(&::SDL_CloseAudioDevice) CloseAudioDevice = nullptr;
    decltype(&::SDL_CreateRGBSurfaceWithFormatFrom) CreateRGBSurfaceWithFormatFrom = nullptr;
    decltype(&::SDL_CreateWindow) CreateWindow = nullptr;
    decltype(&::SDL_DestroyWindow) DestroyWindow = nullptr;
    decltype(&::SDL_EnableScreenSaver) EnableScreenSaver = nullptr;
    decltype(&::SDL_EventState) EventState = nullptr;
    decltype(&::SDL_FillRect) FillRect = nullptr;
    decltype(&::SDL_FlushEvent) FlushEvent = nullptr;
    decltype(&::SDL_FreeSurface) FreeSurface = nullptr;
    decltype(&::SDL_GetCurrentVideoDriver) GetCurrentVideoDriver = nullptr;
    decltype(&::SDL_GetDisplayBounds) GetDisplayBounds = nullptr;
    decltype(&::SDL_GetDisplayUsableBounds) GetDisplayUsableBounds = nullptr;
    decltype(&::SDL_GetTicks64) GetTicks64 = nullptr;
    decltype(&::SDL_GetWindowDisplayIndex) GetWindowDisplayIndex = nullptr;
    decltype(&::SDL_GetWindowFlags) GetWindowFlags = nullptr;
    decltype(&::SDL_GetWindowPosition) GetWindowPosition = nullptr;
    decltype(&::SDL_GetWindowSize) GetWindowSize = nullptr;
    decltype(&::SDL_GetWindowSizeInPixels) GetWindowSizeInPixels = nullptr;
    decltype(&::SDL_GetWindowSurface) GetWindowSurface = nullptr;
    decltype(&::SDL_GetWindowWMInfo) GetWindowWMInfo = nullptr;
    decltype(&::SDL_HasEvents) HasEvents = nullptr;
    decltype(&::SDL_InitSubSystem) InitSubSystem = nullptr;
    decltype(&::SDL_MapRGB) MapRGB = nullptr;
    decltype(&::SDL_OpenAudioDevice) OpenAudioDevice = nullptr;
    decltype(&::SDL_PauseAudioDevice) PauseAudioDevice = nullptr;
    decltype(&::SDL_PollEvent) PollEvent = nullptr;
    decltype(&::SDL_PumpEvents) PumpEvents = nullptr;
    decltype(&::SDL_Quit) Quit = nullptr;
    decltype(&::SDL_QuitSubSystem) QuitSubSystem = nullptr;
    decltype(&::SDL_ResetKeyboard) ResetKeyboard = nullptr;
    decltype(&::SDL_SetHint) SetHint = nullptr;
    decltype(&::SDL_SetWindowFullscreen) SetWindowFullscreen = nullptr;
    decltype(&::SDL_SetWindowIcon) SetWindowIcon = nullptr;
    decltype(&::SDL_SetWindowMinimumSize) SetWindowMinimumSize = nullptr;
    decltype(&::SDL_SetWindowPosition) SetWindowPosition = nullptr;
    decltype(&::SDL_SetWindowSize) SetWindowSize = nullptr;
    decltype(&::SDL_SetWindowTitle) SetWindowTitle = nullptr;
    decltype(&::SDL_ShowCursor) ShowCursor = nullptr;
    decltype(&::SDL_StartTextInput) StartTextInput = nullptr;
    decltype(&::SDL_StopTextInput) StopTextInput = nullptr;
    decltype(&::SDL_UpdateWindowSurface) UpdateWindowSurface = nullptr;
    decltype(&::SDL_UpdateWindowSurfaceRects) UpdateWindowSurfaceRects = nullptr;
    decltype(&::SDL_WaitEventTimeout) WaitEventTimeout = nullptr;
    decltype(&::SDL_WarpMouseInWindow) WarpMouseInWindow = nullptr;
};

// Loads libSDL2 on the first call; false when it or one of its functions is
// missing (the run then stays headless).
bool LoadSdlLibrary();
// The functions; only valid after LoadSdlLibrary returned true.
const SdlLibrary& Sdl();

}  // namespace dospc
