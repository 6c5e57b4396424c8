// The mouse pointer's shape in graphics mode and the 66-byte cursor file it
// is loaded from: hot spot x and y (one byte each), then 16 screen-mask rows
// and 16 cursor-mask rows, each row a word stored high byte first.
#pragma once

#include <cstdint>
#include <string>

#include "toolkit/mouse/state.h"

namespace toolkit {

inline constexpr int kCursorFileBytes = 2 + 4 * kCursorRows;  // 66

// The arrow that OpenMouse loads from the current directory.
inline constexpr char kArrowCursorFile[] = "Larrow.CUR";
// Where the arrow is installed, from the folder that holds the program.
inline constexpr char kInstalledArrowFromProgram[] = "../share/tilvane/Larrow.CUR";

// The installed arrow's full name for the running program, found through
// its own executable so that a moved installation still finds it; "" when
// the program's place cannot be read.
std::string InstalledArrowCursorFile();

// status 0: the file was opened and its shape set; -1: it could not be
// opened and nothing changed. A file shorter than 66 bytes leaves the mask
// words it lacks as the previous load left them.
void LoadCursorFile(const char* name, int16_t* status);

}  // namespace toolkit
