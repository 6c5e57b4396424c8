// The converter's picture reader: a 640 x 480, 4-plane, run-length encoded
// PCX picture decoded straight onto the graphics screen.
#pragma once

#include <cstdint>
#include <cstdio>

namespace slabrix {

inline constexpr int kPcxHeaderBytes = 128;
inline constexpr int kLineBufferBytes = 330;
inline constexpr int kPictureWidth = 640;
inline constexpr int kPictureHeight = 480;
inline constexpr int kPlaneBytes = 80;  // bytes per plane in one line of the screen

// The header as read, kept whole for the run (zero until a header is read).
struct PcxHeaderRecord {
    uint8_t bytes[kPcxHeaderBytes];
};
extern PcxHeaderRecord PcxHeader;

// The picture's colours as 6-bit levels, written into the tile-set file.
struct TilePaletteTable {
    uint16_t red[16];
    uint16_t green[16];
    uint16_t blue[16];
};
extern TilePaletteTable TilePalette;

// Reads the first 128 bytes into PcxHeader; true only when all of them were there.
bool ReadPcxHeader(std::FILE* file);

// Decodes one line into `buffer` (kLineBufferBytes long). Bytes that would
// fall beyond the buffer are dropped; at end of file the line stays as far as
// it got.
void DecodePcxLine(std::FILE* file, uint8_t* buffer);

// Draws line y from the plane bytes at buffer offsets 0, 80, 160, 240,
// consuming them (each plane byte ends as 0 or 255).
void DrawPcxLine(uint8_t* buffer, int y);

// Sets the palette from the header and draws the whole picture. False when
// the file cannot be opened; then nothing is drawn.
bool ReadPcxPicture(const char* name);

}  // namespace slabrix
