// The converter's picture reader: a 640 x 480, 4-plane, run-length encoded
// PCX picture decoded straight onto the graphics screen.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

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

// What makes a picture one this reader cannot draw right. The picture is
// drawn all the same; the converter tells the user.
enum class PcxFault {
    kNone,
    kShortHeader,    // fewer than 128 header bytes
    kOtherLayout,    // not 4 planes of 1 bit, 80 bytes per plane line, 640 x 480
    kDataEndsEarly,  // the picture data ran out before the last line
};

struct PcxCheck {
    PcxFault fault = PcxFault::kNone;
    int header_bytes = 0;  // how many header bytes there were
    int short_line = 0;    // the first line (0 to 479) that did not get all its bytes
};
// The finding of the last ReadPcxPicture.
extern PcxCheck PcxChecked;

// Reads the first 128 bytes into PcxHeader; true only when all of them were there.
bool ReadPcxHeader(std::FILE* file);

// Decodes one line into `buffer` (kLineBufferBytes long). Bytes that would
// fall beyond the buffer are dropped; at end of file the line stays as far as
// it got and the result is false.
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
