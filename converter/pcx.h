// The converter's picture reader: a 640 x 480, 4-plane, run-length encoded
// PCX picture, decoded by the PCX decoder tisimport shares, then drawn on
// the graphics screen pixel by pixel.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "picture/pcx.h"

namespace slabrix {

inline constexpr int kPcxHeaderBytes = pcx::kHeaderBytes;
inline constexpr int kLineBufferBytes = pcx::kLineBufferBytes;
inline constexpr int kPictureWidth = pcx::kWidth;
inline constexpr int kPictureHeight = pcx::kHeight;
inline constexpr int kPlaneBytes = pcx::kPlaneBytes;

// The header as read, kept whole for the run (zero until a header is read).
using PcxHeaderRecord = pcx::Header;
extern PcxHeaderRecord PcxHeader;

// The picture's colours as 6-bit levels, written into the tile-set file.
struct TilePaletteTable {
    uint16_t red[16];
    uint16_t green[16];
    uint16_t blue[16];
};
extern TilePaletteTable TilePalette;

using PcxFault = pcx::Fault;
using PcxCheck = pcx::Check;
// The finding of the last ReadPcxPicture.
extern PcxCheck PcxChecked;

// Reads the first 128 bytes into PcxHeader; true only when all of them were there.
bool ReadPcxHeader(std::FILE* file);

// Decodes one line into `buffer` (kLineBufferBytes long) by PcxHeader's
// layout. Bytes that would fall beyond the buffer are dropped; at end of
// file the line stays as far as it got and the result is false.
bool DecodePcxLine(std::FILE* file, uint8_t* buffer);

// Draws line y from the plane bytes at buffer offsets 0, 80, 160, 240,
// consuming them (each plane byte ends as 0 or 255).
void DrawPcxLine(uint8_t* buffer, int y);

// Sets the palette from the header and draws the whole picture, noting in
// PcxChecked what was wrong with it. False when the file cannot be opened;
// then nothing is drawn.
bool ReadPcxPicture(const char* name);

// The finding in words for the user, e.g. "8 bits per pixel, 1 plane, 640
// bytes per line, 640 x 480 instead of ..."; empty for a picture without fault.
std::string DescribePcxFault(const PcxCheck& check);

}  // namespace slabrix
