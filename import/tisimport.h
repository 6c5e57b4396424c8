// tisimport [--name TEXT] PICTURE SET.TIS: a 640 x 480 picture, PNG or PCX
// told apart by its content, into a tile set, the mirror of tisexport.
#pragma once

#include <string>

namespace tisimport {

inline constexpr int kInexactStatus = 1;  // written, but its tiles are not exactly the picture's
inline constexpr int kUsageStatus = 2;    // a wrong command line
inline constexpr int kErrorStatus = 8;    // nothing was written

// The set's name when none is given: the picture's file name without its
// folder and its suffix ("art/My tiles.png" gives "My tiles").
std::string NameFromPicture(const std::string& picture);

// Runs the whole import and gives the exit status: 0, 1, 2 or 8.
int RunTisImport(int argc, const char* const* argv);

}  // namespace tisimport
