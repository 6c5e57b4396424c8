// The viewer program: start-up, then the main loop of title screen, file
// selector, loading and tile sheet until the selector returns no pick.
#pragma once

#include <cstdint>
#include <string>

#include "toolkit/filesel/filelist.h"
#include "viewer/arguments.h"
#include "viewer/state.h"

namespace tilvane {

inline constexpr int kNoVgaStatus = 8;
inline constexpr int kNoMemoryStatus = 8;
inline constexpr int kWrongArgumentStatus = 8;
inline constexpr int kNoDisplayStatus = 1;

inline constexpr char kTitle[] = "Tilvane II";
inline constexpr char kCredit[] = "A viewer for Quorel tile sets";

// The directory the file selector searches, kept from one pick to the next
// ("" is the current directory); the selector's options menu edits it.
inline std::string& SelectorPath = viewerState.SelectorPath;
inline std::string& SelectorSpec = viewerState.SelectorSpec;

inline toolkit::FileList& Files = viewerState.Files;
inline int16_t& ChosenEntry = viewerState.ChosenEntry;
inline int16_t& TickedEntries = viewerState.TickedEntries;

// The whole run; returns the exit status of a normal end. Stops through
// dospc::exit with status 8 when the user declines to run without VGA or the
// tile buffers cannot be had.
// A folder starts the selector there; a set is shown at once, and the
// selector later opens on its folder.
int RunTilvane(const StartRequest& start = {});

// Start-up up to the main loop: drivers and fonts, the adapter check, the
// tile buffers, the toolkit, the mouse and the rectangle table.
void StartTilvane();
// Title screen, file selector, loading and sheet, until the selector
// returns no pick; then graphics mode is left. Returns 0.
int RunMainLoop();
// The title screen on a cleared viewport.
void DrawTitleScreen();
// "Cannot open " and the path in the glyphs the file list shows names in,
// one byte a character; a path too long for the message box loses its
// start, so the file's own name stays in view.
std::string CannotOpenText(const std::string& path);
// "Not a tile set: " and the path, shown and cut the same way.
std::string NotTileSetText(const std::string& path);

}  // namespace tilvane
