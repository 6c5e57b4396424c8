// outtext and its settings: the 8 x 8 bitmap font and the four stroked fonts,
// drawn only through the public pixel and line calls, so that viewport,
// clipping, colour and (for strokes) the write mode apply as to any drawing.
//
// Placement. A text occupies a block: textwidth x textheight for horizontal
// text, textheight wide and textwidth tall for vertical text (turned 90
// degrees counter-clockwise, reading bottom to top, glyph tops to the left).
// Justification places that block on the screen: LEFT puts its left column at
// x, RIGHT its right column at x, CENTER its middle; TOP puts its top row at
// y, BOTTOM its bottom row at y, CENTER its middle.
//
// Stroked fonts: the cell runs from the highest to the lowest point any glyph
// of the font reaches (Hershey y -16 .. 16, base line at 9), so every stroke
// stays inside the block.
#include <algorithm>
#include <array>
#include <string_view>

#include "dospc/graphics/fontdata.h"
#include "dospc/graphics/graphics.h"
#include "dospc/graphics/private/state.h"

namespace dospc {

namespace {

constexpr int kMinCharSize = 1;
constexpr int kMaxCharSize = 10;

// Scale of a stroked font at size n: n * per_size / denominator pixels per
// Hershey unit, vertically (y) and horizontally (x). Hershey glyphs are wide
// for their height, so they are drawn at 3/4 of their width.
//   Triplex, Gothic, Sans serif: n/3 tall, n/4 wide. Size 3 gives 21-pixel
//     capitals, and "Stashing 44:" in Triplex 162 pixels.
//   Small: 3n/32 tall, 9n/128 wide, so size 4 has the 8-pixel capitals of
//     the bitmap font.
struct StrokeScale {
    int font;
    const StrokeFont* strokes;
    int y_per_size, x_per_size, denominator;
};
constexpr std::array<StrokeScale, 4> kStrokeScales = {{
    {TRIPLEX_FONT, &kTriplexStrokes, 4, 3, 12},
    {SMALL_FONT, &kSmallStrokes, 12, 9, 128},
    {SANS_SERIF_FONT, &kSansSerifStrokes, 4, 3, 12},
    {GOTHIC_FONT, &kGothicStrokes, 4, 3, 12},
}};

// Rounds numerator / denominator (denominator > 0) to the nearest integer,
// halves upwards, for negative numerators too.
constexpr int RoundDiv(int numerator, int denominator) {
    const int twice = 2 * numerator + denominator;
    const int den2 = 2 * denominator;
    return twice >= 0 ? twice / den2 : -((-twice + den2 - 1) / den2);
}

const StrokeScale* StrokesOf(int font) {
    for (const StrokeScale& scale : kStrokeScales) {
        if (scale.font == font) return &scale;
    }
    return nullptr;
}

const StrokeGlyph* StrokeGlyphOf(const StrokeFont& font, unsigned char c) {
    if (c < kStrokeFirstChar || c > kStrokeLastChar) return nullptr;
    return &font.glyphs[c - kStrokeFirstChar];
}

// Advance in Hershey units; a character the font lacks advances like a space.
int StrokeAdvanceUnits(const StrokeFont& font, unsigned char c) {
    const StrokeGlyph* glyph = StrokeGlyphOf(font, c);
    if (glyph == nullptr) glyph = StrokeGlyphOf(font, ' ');
    return glyph->right - glyph->left;
}

int TextWidthPixels(const textsettingstype& style, std::string_view text) {
    const int size = style.charsize;
    const StrokeScale* scale = StrokesOf(style.font);
    if (scale == nullptr) return static_cast<int>(text.size()) * kBitmapGlyphPixels * size;
    int units = 0;
    for (const char c : text) units += StrokeAdvanceUnits(*scale->strokes, c);
    return RoundDiv(units * size * scale->x_per_size, scale->denominator);
}

int TextHeightPixels(const textsettingstype& style) {
    const int size = style.charsize;
    const StrokeScale* scale = StrokesOf(style.font);
    if (scale == nullptr) return kBitmapGlyphPixels * size;
    const int cell_units = scale->strokes->cell_bottom - scale->strokes->cell_top;
    return RoundDiv(cell_units * size * scale->y_per_size, scale->denominator) + 1;
}

// Where a text's block lies, and how a point of the unturned text, u along
// the line and v down from its top, maps onto the screen.
struct Placement {
    int left, top;
    int length;  // textwidth
    bool vertical;

    int X(int u, int v) const { return vertical ? left + v : left + u; }
    int Y(int u, int v) const { return vertical ? top + length - 1 - u : top + v; }
};

// First pixel of a span of `extent` pixels whose start, middle or last pixel
// lies at `at`.
enum class Anchor { kStart, kMiddle, kEnd };
int SpanStart(int at, int extent, Anchor anchor) {
    switch (anchor) {
        case Anchor::kStart:
            return at;
        case Anchor::kMiddle:
            return at - extent / 2;
        case Anchor::kEnd:
            return at - extent + 1;
    }
    return at;
}

Placement Place(const textsettingstype& style, int x, int y, int width, int height) {
    const Anchor horizontal = style.horiz == LEFT_TEXT     ? Anchor::kStart
                              : style.horiz == CENTER_TEXT ? Anchor::kMiddle
                                                           : Anchor::kEnd;
    const Anchor vertical = style.vert == TOP_TEXT      ? Anchor::kStart
                            : style.vert == CENTER_TEXT ? Anchor::kMiddle
                                                        : Anchor::kEnd;
    const bool turned = style.direction == VERT_DIR;
    const int block_width = turned ? height : width;
    const int block_height = turned ? width : height;
    return Placement{SpanStart(x, block_width, horizontal), SpanStart(y, block_height, vertical),
                     width, turned};
}

void DrawBitmapText(const Placement& at, int size, std::string_view text) {
    const int colour = getcolor();
    const int cell = kBitmapGlyphPixels * size;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto& rows = kBitmapGlyphs[static_cast<unsigned char>(text[i])];
        const int cell_u = static_cast<int>(i) * cell;
        for (int row = 0; row < kBitmapGlyphPixels; ++row) {
            for (int column = 0; column < kBitmapGlyphPixels; ++column) {
                if (!(rows[row] & (0x80 >> column))) continue;
                for (int dv = 0; dv < size; ++dv) {
                    for (int du = 0; du < size; ++du) {
                        const int u = cell_u + column * size + du;
                        const int v = row * size + dv;
                        putpixel(at.X(u, v), at.Y(u, v), colour);
                    }
                }
            }
        }
    }
}

void DrawStrokedText(const Placement& at, const StrokeScale& scale, int size,
                     std::string_view text) {
    const StrokeFont& font = *scale.strokes;
    const int x_factor = size * scale.x_per_size;
    const int y_factor = size * scale.y_per_size;
    int pen_units = 0;
    for (const char c : text) {
        const StrokeGlyph* glyph = StrokeGlyphOf(font, c);
        if (glyph != nullptr) {
            bool pen_down = false;
            int last_u = 0, last_v = 0;
            for (int k = 0; k < glyph->vertex_count; ++k) {
                const StrokeVertex& vertex = font.vertices[glyph->first_vertex + k];
                if (vertex.x == kPenUp) {
                    pen_down = false;
                    continue;
                }
                const int u =
                    RoundDiv((pen_units + vertex.x - glyph->left) * x_factor, scale.denominator);
                const int v = RoundDiv((vertex.y - font.cell_top) * y_factor, scale.denominator);
                if (pen_down)
                    line(at.X(last_u, last_v), at.Y(last_u, last_v), at.X(u, v), at.Y(u, v));
                last_u = u;
                last_v = v;
                pen_down = true;
            }
        }
        pen_units += StrokeAdvanceUnits(font, c);
    }
}

void DrawText(int x, int y, std::string_view text) {
    const textsettingstype& style = TextState();
    const Placement at = Place(style, x, y, TextWidthPixels(style, text), TextHeightPixels(style));
    if (const StrokeScale* scale = StrokesOf(style.font)) {
        DrawStrokedText(at, *scale, style.charsize, text);
    } else {
        DrawBitmapText(at, style.charsize, text);
    }
    EndPixelDrawing();
}

}  // namespace

void settextstyle(int font, int direction, int charsize) {
    textsettingstype& style = TextState();
    if (font != DEFAULT_FONT && StrokesOf(font) == nullptr) {
        SetGraphResult(grInvalidFontNum);
        font = DEFAULT_FONT;
    } else if (!FontRegistered(font)) {
        SetGraphResult(grFontNotFound);
        font = DEFAULT_FONT;
    }
    style.font = font;
    style.direction = direction == VERT_DIR ? VERT_DIR : HORIZ_DIR;
    style.charsize = std::clamp(charsize, kMinCharSize, kMaxCharSize);
}

void gettextsettings(textsettingstype* settings) {
    *settings = TextState();
}

void settextjustify(int horiz, int vert) {
    const bool horiz_known = horiz == LEFT_TEXT || horiz == CENTER_TEXT || horiz == RIGHT_TEXT;
    const bool vert_known = vert == BOTTOM_TEXT || vert == CENTER_TEXT || vert == TOP_TEXT;
    if (!horiz_known || !vert_known) {
        SetGraphResult(grError);
        return;
    }
    TextState().horiz = horiz;
    TextState().vert = vert;
}

void outtextxy(int x, int y, const char* text) {
    DrawText(x, y, text);
}

void outtext(const char* text) {
    const int x = getx();
    const int y = gety();
    DrawText(x, y, text);
    const textsettingstype& style = TextState();
    if (style.direction == HORIZ_DIR && style.horiz == LEFT_TEXT) {
        moveto(x + TextWidthPixels(style, text), y);
    }
}

int textwidth(const char* text) {
    return TextWidthPixels(TextState(), text);
}

int textheight(const char* /*text: every glyph has the cell's height*/) {
    return TextHeightPixels(TextState());
}

}  // namespace dospc
