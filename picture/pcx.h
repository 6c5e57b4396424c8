// A 640 x 480, 4-plane, run-length encoded PCX picture decoded into colour
// numbers, by the converter's rules: whatever the header says, every line
// is decoded by its plane count and line length into a 330-byte buffer and
// read as 4 planes of 80 bytes, so an odd picture gives the same scrambled
// pixels on every reader.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace pcx {

inline constexpr int kHeaderBytes = 128;
inline constexpr int kLineBufferBytes = 330;
inline constexpr int kWidth = 640;
inline constexpr int kHeight = 480;
inline constexpr int kPlaneBytes = 80;  // bytes per plane in one line of the picture
inline constexpr int kColours = 16;
inline constexpr uint8_t kFirstByte = 10;  // what every PCX file begins with

struct Header {
    uint8_t bytes[kHeaderBytes];
};

struct Colour {
    uint8_t red;
    uint8_t green;
    uint8_t blue;
};

// Colour i of the header's 16-colour palette, 8 bits a level as stored.
Colour PaletteColour(const Header& header, int i);

// What makes a picture one this decoder cannot read right. It is decoded
// all the same; the program tells the user.
enum class Fault {
    kNone,
    kShortHeader,    // fewer than 128 header bytes
    kOtherLayout,    // not 4 planes of 1 bit, 80 bytes per plane line, 640 x 480
    kDataEndsEarly,  // the picture data ran out before the last line
};

struct Check {
    Fault fault = Fault::kNone;
    int header_bytes = 0;  // how many header bytes there were
    int short_line = 0;    // the first line (0 to 479) that did not get all its bytes
};

// Reads the first 128 bytes into *header; true only when all of them were
// there. A short read keeps the rest of what *header held.
bool ReadHeader(std::FILE* file, Header* header);

// Decodes one line into `buffer` (kLineBufferBytes long) by the header's
// plane count and line length. Bytes that would fall beyond the buffer are
// dropped; at end of file the line stays as far as it got and the result
// is false.
bool DecodeLine(std::FILE* file, const Header& header, uint8_t* buffer);

// The 640 colour numbers of the line whose plane bytes lie at buffer offsets
// 0, 80, 160, 240, into `row`, consuming them: each plane byte ends as 0 or
// 255, its top bit repeated, as eight signed shifts leave it.
void UnpackLine(uint8_t* buffer, uint8_t* row);

// Decodes the whole picture from the start of `file`: the header into
// *header, 640 x 480 colour numbers (0 to 15) into `pixels`, row by row.
// Lines after the data ends repeat what the worn-down buffer holds.
Check DecodePicture(std::FILE* file, Header* header, uint8_t* pixels);

// The finding in words for the user, e.g. "8 bits per pixel, 1 plane, 640
// bytes per line, 640 x 480 instead of ..."; empty for a picture without fault.
std::string DescribeFault(const Check& check, const Header& header);

}  // namespace pcx
