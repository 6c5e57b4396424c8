// Makes a 66-byte mouse cursor file from a picture in text:
//
//   hotspot X Y          the pixel that points, 0 to 255 each
//   16 rows of 16 characters, top row first:
//     .  the screen shows through   (screen mask 1, cursor mask 0)
//     #  black                      (0, 0)
//     o  white                      (0, 1)
//     x  the screen inverted        (1, 1)
//
// Lines starting with ';' and empty lines are skipped. The file holds the hot
// spot bytes, then 16 screen-mask rows and 16 cursor-mask rows, each row a
// word stored high byte first with the leftmost pixel in its top bit.
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kRows = 16;

struct Shape {
    int hot_x = -1;
    int hot_y = -1;
    std::array<uint16_t, kRows> screen{};
    std::array<uint16_t, kRows> cursor{};
};

bool Fail(const std::string& source, int line, const std::string& message) {
    std::fprintf(stderr, "%s:%d: %s\n", source.c_str(), line, message.c_str());
    return false;
}

bool ParsePixel(char c, bool* screen, bool* cursor) {
    switch (c) {
        case '.':
            *screen = true, *cursor = false;
            return true;
        case '#':
            *screen = false, *cursor = false;
            return true;
        case 'o':
            *screen = false, *cursor = true;
            return true;
        case 'x':
            *screen = true, *cursor = true;
            return true;
        default:
            return false;
    }
}

bool Parse(const std::string& source, std::istream& in, Shape* shape) {
    std::string text;
    int line = 0;
    int rows = 0;
    while (std::getline(in, text)) {
        ++line;
        if (!text.empty() && text.back() == '\r') text.pop_back();
        if (text.empty() || text[0] == ';') continue;
        if (text.rfind("hotspot", 0) == 0) {
            std::istringstream words(text.substr(7));
            int x = -1, y = -1;
            std::string rest;
            if (!(words >> x >> y) || (words >> rest) || x < 0 || x > 255 || y < 0 || y > 255) {
                return Fail(source, line, "hotspot wants two numbers from 0 to 255");
            }
            shape->hot_x = x;
            shape->hot_y = y;
            continue;
        }
        if (rows == kRows) return Fail(source, line, "more than 16 picture rows");
        if (text.size() != kRows) return Fail(source, line, "a picture row has 16 characters");
        for (int column = 0; column < kRows; ++column) {
            bool screen = false, cursor = false;
            if (!ParsePixel(text[column], &screen, &cursor)) {
                return Fail(source, line, std::string("unknown pixel '") + text[column] + "'");
            }
            const auto bit = static_cast<uint16_t>(0x8000u >> column);
            if (screen) shape->screen[rows] |= bit;
            if (cursor) shape->cursor[rows] |= bit;
        }
        ++rows;
    }
    if (rows != kRows) return Fail(source, line, "the picture needs 16 rows");
    if (shape->hot_x < 0) return Fail(source, line, "no hotspot line");
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: cursorgen PICTURE.txt OUTPUT.CUR\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "cursorgen: cannot read %s\n", argv[1]);
        return 1;
    }
    Shape shape;
    if (!Parse(argv[1], in, &shape)) return 1;

    std::vector<uint8_t> bytes;
    bytes.push_back(static_cast<uint8_t>(shape.hot_x));
    bytes.push_back(static_cast<uint8_t>(shape.hot_y));
    for (const auto* mask : {&shape.screen, &shape.cursor}) {
        for (uint16_t word : *mask) {
            bytes.push_back(static_cast<uint8_t>(word >> 8));
            bytes.push_back(static_cast<uint8_t>(word & 0xFF));
        }
    }
    std::FILE* out = std::fopen(argv[2], "wb");
    if (out == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size() ||
        std::fclose(out) != 0) {
        std::fprintf(stderr, "cursorgen: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
