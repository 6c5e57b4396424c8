// The font tables linked into the emulated PC. They are generated at build
// time (tools/fontgen) from Debian's console and Hershey font packages, so no
// font file is opened at run time.
#pragma once

#include <cstdint>

namespace dospc {

// ---- The 8 x 8 bitmap font, all 256 glyphs in code page 437 order ---------

inline constexpr int kBitmapGlyphCount = 256;
inline constexpr int kBitmapGlyphPixels = 8;  // width and height of a glyph

// One byte per row, top row first; bit 7 is the leftmost pixel.
extern const uint8_t kBitmapGlyphs[kBitmapGlyphCount][kBitmapGlyphPixels];

// ---- Stroked fonts ---------------------------------------------------------

// Stroked fonts cover printable ASCII only.
inline constexpr int kStrokeFirstChar = 32;
inline constexpr int kStrokeLastChar = 126;
inline constexpr int kStrokeGlyphCount = kStrokeLastChar - kStrokeFirstChar + 1;

// A vertex whose x is kPenUp lifts the pen: the next vertex starts a new stroke.
inline constexpr int8_t kPenUp = INT8_MIN;

// Coordinates are Hershey units: x relative to the glyph's centre, y growing
// downwards with the base line at y = 9.
struct StrokeVertex {
    int8_t x, y;
};

struct StrokeGlyph {
    int8_t left, right;     // extents; the advance is right - left
    uint16_t first_vertex;  // index into the font's vertices
    uint16_t vertex_count;
};

struct StrokeFont {
    const char* name;
    const StrokeGlyph* glyphs;  // kStrokeGlyphCount, from kStrokeFirstChar
    const StrokeVertex* vertices;
    int vertex_count;
    // Highest and lowest y any glyph reaches: the font's character cell.
    int8_t cell_top, cell_bottom;
};

extern const StrokeFont kTriplexStrokes;    // Hershey roman triplex
extern const StrokeFont kGothicStrokes;     // Hershey gothic English triplex
extern const StrokeFont kSmallStrokes;      // Hershey roman simplex
extern const StrokeFont kSansSerifStrokes;  // Hershey futura light

}  // namespace dospc
