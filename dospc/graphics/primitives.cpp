// Pen, lines, rectangles, polygons, bars and circles. Every primitive first
// clips its shape's bounding box to the clip box and returns early when
// nothing is left; lines follow the write mode, fills and circles copy.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "dospc/graphics/private/painter.h"

namespace dospc {

using gfx::Box;
using gfx::state;

namespace gfx {
namespace {

using PatternRows = std::array<uint8_t, 8>;

// Row y of the thin '/' diagonal: pixel x = 7 - y, bit 7 being pixel 0.
constexpr PatternRows ThinSlash() {
    PatternRows rows{};
    for (int y = 0; y < 8; ++y) rows[y] = static_cast<uint8_t>(1u << y);
    return rows;
}
constexpr PatternRows ThinBackslash() {
    PatternRows rows{};
    for (int y = 0; y < 8; ++y) rows[y] = static_cast<uint8_t>(0x80u >> y);
    return rows;
}
// Widens each row's pixels by the pixel to their right.
constexpr PatternRows Thick(PatternRows rows) {
    for (uint8_t& row : rows) row = static_cast<uint8_t>(row | (row >> 1) | (row << 7));
    return rows;
}
constexpr PatternRows Either(PatternRows a, PatternRows b) {
    for (int y = 0; y < 8; ++y) a[y] = static_cast<uint8_t>(a[y] | b[y]);
    return a;
}

// 8 x 8 fill patterns, bit 7 of row 0 at every screen pixel (8i, 8j).
constexpr std::array<PatternRows, USER_FILL> kFillPatterns = {{
    {0, 0, 0, 0, 0, 0, 0, 0},                          // EMPTY_FILL
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},  // SOLID_FILL
    {0xFF, 0xFF, 0, 0, 0, 0, 0, 0},                    // LINE_FILL
    ThinSlash(),                                       // LTSLASH_FILL
    Thick(ThinSlash()),                                // SLASH_FILL
    Thick(ThinBackslash()),                            // BKSLASH_FILL
    ThinBackslash(),                                   // LTBKSLASH_FILL
    {0xFF, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80},  // HATCH_FILL
    Either(ThinSlash(), ThinBackslash()),              // XHATCH_FILL
    {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55},  // INTERLEAVE_FILL
    {0x80, 0, 0, 0, 0x08, 0, 0, 0},                    // WIDE_DOT_FILL
    {0x88, 0, 0x22, 0, 0x88, 0, 0x22, 0},              // CLOSE_DOT_FILL
}};

struct Point {
    int x = 0;
    int y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

bool RowMajor(const Point& a, const Point& b) {
    return a.y != b.y ? a.y < b.y : a.x < b.x;
}

// Calls sink(x, y) for each pixel of the line from (x1, y1) to (x2, y2),
// both ends included, that lies in `clip`. The pixels are Bresenham's (ties
// round away from the start), computed per step so that a clipped line
// starts straight at its first visible step.
template <typename Sink>
void ForEachLinePixel(int x1, int y1, int x2, int y2, const Box& clip, Sink&& sink) {
    const Box bounds{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
    if (bounds.Intersect(clip).Empty()) return;

    const int64_t dx = int64_t{x2} - x1;
    const int64_t dy = int64_t{y2} - y1;
    const bool x_major = std::abs(dx) >= std::abs(dy);
    // Walk the major axis a, derive the minor axis b.
    const int64_t a1 = x_major ? x1 : y1;
    const int64_t b1 = x_major ? y1 : x1;
    const int64_t da = std::abs(x_major ? dx : dy);
    const int64_t db = std::abs(x_major ? dy : dx);
    const int64_t sa = (x_major ? dx : dy) < 0 ? -1 : 1;
    const int64_t sb = (x_major ? dy : dx) < 0 ? -1 : 1;
    const int64_t clip_a_lo = x_major ? clip.left : clip.top;
    const int64_t clip_a_hi = x_major ? clip.right : clip.bottom;
    const int64_t clip_b_lo = x_major ? clip.top : clip.left;
    const int64_t clip_b_hi = x_major ? clip.bottom : clip.right;

    const int64_t first = std::max<int64_t>(0, sa > 0 ? clip_a_lo - a1 : a1 - clip_a_hi);
    const int64_t last = std::min<int64_t>(da, sa > 0 ? clip_a_hi - a1 : a1 - clip_a_lo);
    if (first > last) return;
    // The minor offset at a step is round(step * db / da), kept as a quotient
    // and remainder of (2 * step * db + da) / (2 * da) and stepped without
    // dividing: db <= da, so it grows by at most one per step.
    const int64_t denominator = 2 * da;
    const int64_t numerator = 2 * first * db + da;
    // An unclipped line starts at step 0, where the quotient is 0 and the
    // remainder da: no division at all for the short strokes of text.
    int64_t quotient = first == 0 || da == 0 ? 0 : numerator / denominator;
    int64_t remainder = first == 0 || da == 0 ? numerator : numerator % denominator;
    for (int64_t step = first; step <= last; ++step) {
        const int64_t a = a1 + sa * step;
        const int64_t b = b1 + sb * quotient;
        remainder += 2 * db;
        if (remainder >= denominator && da != 0) {
            remainder -= denominator;
            ++quotient;
        }
        if (b < clip_b_lo || b > clip_b_hi) continue;
        if (x_major) {
            sink(static_cast<int>(a), static_cast<int>(b));
        } else {
            sink(static_cast<int>(b), static_cast<int>(a));
        }
    }
}

// The pixels of the segments between consecutive points (absolute), each
// pixel once, in row-major order.
std::vector<Point> PolylinePixels(const std::vector<Point>& points, bool closed, const Box& clip) {
    std::vector<Point> pixels;
    auto collect = [&pixels](int x, int y) { pixels.push_back({x, y}); };
    if (points.size() == 1) {
        ForEachLinePixel(points[0].x, points[0].y, points[0].x, points[0].y, clip, collect);
    }
    const size_t segments = closed ? points.size() : points.size() - 1;
    for (size_t i = 0; i < segments && points.size() > 1; ++i) {
        const Point& from = points[i];
        const Point& to = points[(i + 1) % points.size()];
        ForEachLinePixel(from.x, from.y, to.x, to.y, clip, collect);
    }
    std::sort(pixels.begin(), pixels.end(), RowMajor);
    pixels.erase(std::unique(pixels.begin(), pixels.end()), pixels.end());
    return pixels;
}

void StrokePixels(const std::vector<Point>& pixels) {
    const auto colour = static_cast<uint8_t>(state.colour);
    for (const Point& p : pixels) WritePixel(p.x, p.y, colour, state.write_mode);
}

Box BoundsOf(const std::vector<Point>& points) {
    Box box{points[0].x, points[0].y, points[0].x, points[0].y};
    for (const Point& p : points) {
        box = Box{std::min(box.left, p.x), std::min(box.top, p.y), std::max(box.right, p.x),
                  std::max(box.bottom, p.y)};
    }
    return box;
}

// Viewport-relative x, y pairs as absolute points.
std::vector<Point> AbsolutePoints(int num_points, const int* coordinates) {
    std::vector<Point> points(static_cast<size_t>(num_points));
    for (int i = 0; i < num_points; ++i) {
        points[i] = Point{coordinates[2 * i] + OriginX(), coordinates[2 * i + 1] + OriginY()};
    }
    return points;
}

// Fills an on-screen span of one row in the fill style.
void FillSpan(int left, int right, int y) {
    if (state.fill_pattern == SOLID_FILL) {
        std::memset(&PixelAt(left, y), state.fill_colour, static_cast<size_t>(right - left + 1));
        return;
    }
    for (int x = left; x <= right; ++x) PixelAt(x, y) = PatternPixel(x, y);
}

// A line wholly inside the clip box: the same pixels as ForEachLinePixel,
// walked on a pointer. Stroked text is thousands of such short lines.
template <typename Write>
void StrokeInsideLine(int x1, int y1, int x2, int y2, Write write) {
    const int dx = x2 - x1;
    const int dy = y2 - y1;
    const bool x_major = std::abs(dx) >= std::abs(dy);
    const int da = std::abs(x_major ? dx : dy);
    const int db = std::abs(x_major ? dy : dx);
    const int row = kScreenWidth;
    const int step_a = x_major ? (dx < 0 ? -1 : 1) : (dy < 0 ? -row : row);
    const int step_b = x_major ? (dy < 0 ? -row : row) : (dx < 0 ? -1 : 1);
    uint8_t* pixel = &PixelAt(x1, y1);
    // Minor offset round(step * db / da) as quotient and remainder of
    // (2 * step * db + da) / (2 * da); it grows by at most one per step.
    int remainder = da;
    for (int step = 0; step <= da; ++step) {
        write(*pixel);
        pixel += step_a;
        remainder += 2 * db;
        if (remainder >= 2 * da && da != 0) {
            remainder -= 2 * da;
            pixel += step_b;
        }
    }
}

// A line in absolute coordinates, in the current colour and write mode.
void StrokeLine(int x1, int y1, int x2, int y2) {
    const auto colour = static_cast<uint8_t>(state.colour);
    const int write_mode = state.write_mode;
    if (state.clip.Contains(x1, y1) && state.clip.Contains(x2, y2)) {
        if (write_mode == XOR_PUT) {
            StrokeInsideLine(x1, y1, x2, y2, [colour](uint8_t& p) { p ^= colour; });
        } else {
            StrokeInsideLine(x1, y1, x2, y2, [colour](uint8_t& p) { p = colour; });
        }
    } else {
        ForEachLinePixel(x1, y1, x2, y2, state.clip, [colour, write_mode](int x, int y) {
            WritePixel(x, y, colour, write_mode);
        });
    }
    ScreenChanged();
}

// The border of a box (absolute), clipped, in the current colour and write
// mode. Top and bottom rows own the corners; the sides run between them, so
// every pixel is written once and an XOR border undoes itself.
void StrokeBorder(const Box& shape) {
    const Box area = shape.Intersect(state.clip);
    if (area.Empty()) return;
    const auto colour = static_cast<uint8_t>(state.colour);
    const int write_mode = state.write_mode;
    auto row = [&](int y) {
        if (y < area.top || y > area.bottom) return;
        uint8_t* pixel = &PixelAt(area.left, y);
        const size_t width = static_cast<size_t>(area.right - area.left + 1);
        if (write_mode == XOR_PUT) {
            for (size_t i = 0; i < width; ++i) pixel[i] ^= colour;
        } else {
            std::memset(pixel, colour, width);
        }
    };
    auto column = [&](int x) {
        if (x < area.left || x > area.right) return;
        for (int y = std::max(shape.top + 1, area.top);
             y <= std::min(shape.bottom - 1, area.bottom); ++y) {
            WritePixel(x, y, colour, write_mode);
        }
    };
    row(shape.top);
    if (shape.bottom != shape.top) row(shape.bottom);
    column(shape.left);
    if (shape.right != shape.left) column(shape.right);
}

// Whether the points go round an axis-parallel rectangle, corner by corner
// (a fifth point that repeats the first closes it); the box when they do.
// Its scanline fill is the whole box and its outline the box's border.
bool RectangleOf(const std::vector<Point>& v, Box* box) {
    if (v.size() != 4 && !(v.size() == 5 && v[4] == v[0])) return false;
    const bool across_first =
        v[0].y == v[1].y && v[1].x == v[2].x && v[2].y == v[3].y && v[3].x == v[0].x;
    const bool down_first =
        v[0].x == v[1].x && v[1].y == v[2].y && v[2].x == v[3].x && v[3].y == v[0].y;
    if (!across_first && !down_first) return false;
    *box = BoundsOf(v);
    return true;
}

}  // namespace

uint8_t PatternPixel(int x, int y) {
    const uint8_t row = kFillPatterns[state.fill_pattern][y & 7];
    return (row >> (7 - (x & 7))) & 1 ? static_cast<uint8_t>(state.fill_colour) : 0;
}

}  // namespace gfx

// ---- Pen -------------------------------------------------------------------

void moveto(int x, int y) {
    state.pen_x = x;
    state.pen_y = y;
}
void moverel(int dx, int dy) {
    moveto(state.pen_x + dx, state.pen_y + dy);
}
int getx() {
    return state.pen_x;
}
int gety() {
    return state.pen_y;
}

void setwritemode(int mode) {
    if (mode == COPY_PUT || mode == XOR_PUT) state.write_mode = mode;
}

void setfillstyle(int pattern, int colour) {
    if (pattern < EMPTY_FILL || pattern >= USER_FILL) {
        state.last_result = grError;
        return;
    }
    state.fill_pattern = pattern;
    state.fill_colour = colour & gfx::kColourMask;
}

void getfillsettings(fillsettingstype* settings) {
    *settings = fillsettingstype{state.fill_pattern, state.fill_colour};
}

// ---- Lines -----------------------------------------------------------------

void line(int x1, int y1, int x2, int y2) {
    gfx::StrokeLine(x1 + gfx::OriginX(), y1 + gfx::OriginY(), x2 + gfx::OriginX(),
                    y2 + gfx::OriginY());
}

void lineto(int x, int y) {
    line(state.pen_x, state.pen_y, x, y);
    moveto(x, y);
}

void linerel(int dx, int dy) {
    lineto(state.pen_x + dx, state.pen_y + dy);
}

void rectangle(int left, int top, int right, int bottom) {
    const Box shape{std::min(left, right) + gfx::OriginX(), std::min(top, bottom) + gfx::OriginY(),
                    std::max(left, right) + gfx::OriginX(), std::max(top, bottom) + gfx::OriginY()};
    if (shape.Intersect(state.clip).Empty()) return;
    gfx::StrokeBorder(shape);
    gfx::ScreenChanged();
}

void drawpoly(int num_points, const int* points) {
    if (num_points < 1 || points == nullptr) return;
    const std::vector<gfx::Point> vertices = gfx::AbsolutePoints(num_points, points);
    if (gfx::BoundsOf(vertices).Intersect(state.clip).Empty()) return;
    gfx::StrokePixels(gfx::PolylinePixels(vertices, /*closed=*/false, state.clip));
    gfx::ScreenChanged();
}

// Scanline fill of the closed polygon: a pixel is inside when its centre is
// between an odd number of edge crossings, and every pixel of the outline
// counts as inside too, so the fill covers its own border.
void fillpoly(int num_points, const int* points) {
    if (num_points < 1 || points == nullptr) return;
    const std::vector<gfx::Point> vertices = gfx::AbsolutePoints(num_points, points);
    const Box area = gfx::BoundsOf(vertices).Intersect(state.clip);
    if (area.Empty()) return;

    Box shape;
    if (gfx::RectangleOf(vertices, &shape)) {
        for (int y = area.top; y <= area.bottom; ++y) gfx::FillSpan(area.left, area.right, y);
        gfx::StrokeBorder(shape);
        gfx::ScreenChanged();
        return;
    }

    const std::vector<gfx::Point> outline =
        gfx::PolylinePixels(vertices, /*closed=*/true, state.clip);
    std::vector<uint8_t> inside(static_cast<size_t>(area.right - area.left + 1));
    std::vector<double> crossings;
    size_t next_outline = 0;
    for (int y = area.top; y <= area.bottom; ++y) {
        std::fill(inside.begin(), inside.end(), 0);
        crossings.clear();
        for (size_t i = 0; i < vertices.size(); ++i) {
            const gfx::Point& a = vertices[i];
            const gfx::Point& b = vertices[(i + 1) % vertices.size()];
            if (a.y == b.y) continue;
            // Half-open in y, so a vertex between two edges counts once.
            if (y < std::min(a.y, b.y) || y >= std::max(a.y, b.y)) continue;
            crossings.push_back(a.x + static_cast<double>(int64_t{y} - a.y) * (int64_t{b.x} - a.x) /
                                          (int64_t{b.y} - a.y));
        }
        std::sort(crossings.begin(), crossings.end());
        for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
            const double from = std::max<double>(std::ceil(crossings[i]), area.left);
            const double to = std::min<double>(std::floor(crossings[i + 1]), area.right);
            for (auto x = static_cast<int>(from); x <= static_cast<int>(to); ++x) {
                inside[x - area.left] = 1;
            }
        }
        for (; next_outline < outline.size() && outline[next_outline].y == y; ++next_outline) {
            inside[outline[next_outline].x - area.left] = 1;
        }
        // Each run of inside pixels is one span.
        for (int x = area.left; x <= area.right;) {
            if (!inside[x - area.left]) {
                ++x;
                continue;
            }
            const int from = x;
            while (x <= area.right && inside[x - area.left]) ++x;
            gfx::FillSpan(from, x - 1, y);
        }
    }
    gfx::StrokePixels(outline);
    gfx::ScreenChanged();
}

void bar(int left, int top, int right, int bottom) {
    const Box shape{std::min(left, right) + gfx::OriginX(), std::min(top, bottom) + gfx::OriginY(),
                    std::max(left, right) + gfx::OriginX(), std::max(top, bottom) + gfx::OriginY()};
    const Box area = shape.Intersect(state.clip);
    if (area.Empty()) return;
    for (int y = area.top; y <= area.bottom; ++y) gfx::FillSpan(area.left, area.right, y);
    gfx::ScreenChanged();
}

// Midpoint circle with square pixels, always copied in the current colour.
void circle(int x, int y, int radius) {
    if (radius < 0) return;
    const int cx = x + gfx::OriginX();
    const int cy = y + gfx::OriginY();
    const Box area = Box{cx - radius, cy - radius, cx + radius, cy + radius}.Intersect(state.clip);
    if (area.Empty()) return;

    const auto colour = static_cast<uint8_t>(state.colour);
    auto plot = [&area, colour](int px, int py) {
        if (area.Contains(px, py)) gfx::PixelAt(px, py) = colour;
    };
    int dx = radius;
    int dy = 0;
    int decision = 1 - radius;
    while (dx >= dy) {
        plot(cx + dx, cy + dy);
        plot(cx - dx, cy + dy);
        plot(cx + dx, cy - dy);
        plot(cx - dx, cy - dy);
        plot(cx + dy, cy + dx);
        plot(cx - dy, cy + dx);
        plot(cx + dy, cy - dx);
        plot(cx - dy, cy - dx);
        ++dy;
        if (decision < 0) {
            decision += 2 * dy + 1;
        } else {
            --dx;
            decision += 2 * (dy - dx) + 1;
        }
    }
    gfx::ScreenChanged();
}

}  // namespace dospc
