// The converter's main flow: picks V01.TIS..V99.TIS, asks for the set name,
// decodes the picture onto the screen, cuts and writes the 44 tiles.
#pragma once

#include <cstdio>

namespace slabrix {

inline constexpr int kPictureNameBytes = 50;  // argument, ".PCX" and the terminator
inline constexpr int kMaxSetNumber = 99;

// Runs the whole conversion; ends the program through dospc::exit on an error
// stop (status 8). Returns the exit status of a finished run: 0, or 1 when
// the set was written from a picture this converter cannot read right.
int RunSlabrix(int argc, const char* const* argv);

// Writes the set from the picture on the screen: name, reserved bytes, the
// 44 tiles cut in file order, the palette lines. Write errors are left in
// the stream's error flag.
void WriteTileSet(std::FILE* output, const char* set_name);

// Cuts the 44 x 60 tile at (left, top) from the screen, shows it with its
// number and appends its record to the output file.
void CutTile(int left, int top);

}  // namespace slabrix
