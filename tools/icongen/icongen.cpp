// Makes the viewer's icon: a picture drawn one character a pixel, each
// pixel scaled up to a square block, written as an RGBA PNG, or as a C++
// header of the same pixels for the program to hand its window.
//
//   icongen ART.txt SIZE OUT.png|OUT.h
//
// Lines starting with ';' are comments. A hex digit is the VGA's default
// colour of that index, '.' is transparent. SIZE must be a whole multiple of
// the picture's width and height, which must be equal.
#include <png.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Rgb8 {
    uint8_t red, green, blue;
};

// The VGA's 16 default colours.
constexpr std::array<Rgb8, 16> kVgaColours = {{
    {0, 0, 0},
    {0, 0, 170},
    {0, 170, 0},
    {0, 170, 170},
    {170, 0, 0},
    {170, 0, 170},
    {170, 85, 0},
    {170, 170, 170},
    {85, 85, 85},
    {85, 85, 255},
    {85, 255, 85},
    {85, 255, 255},
    {255, 85, 85},
    {255, 85, 255},
    {255, 255, 85},
    {255, 255, 255},
}};

int Fail(const std::string& message) {
    std::fprintf(stderr, "icongen: %s\n", message.c_str());
    return 1;
}

int ColourIndex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// kIconSide and kIconRgba (red, green, blue, alpha a pixel, rows top first).
int WriteHeader(const std::string& name, const char* art, int size,
                const std::vector<uint8_t>& rgba) {
    std::ofstream out(name, std::ios::trunc);
    out << "// Made by icongen from " << std::filesystem::path(art).filename().string() << " at "
        << size << " px; not edited by hand.\n"
        << "#pragma once\n\n#include <cstdint>\n\n"
        << "inline constexpr int kIconSide = " << size << ";\n"
        << "inline constexpr uint8_t kIconRgba[] = {";
    for (size_t i = 0; i < rgba.size(); ++i) {
        out << (i % 16 == 0 ? "\n    " : " ") << int(rgba[i]) << ",";
    }
    out << "\n};\n";
    out.close();
    if (!out) return Fail(name + ": cannot be written");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) return Fail("usage: icongen ART.txt SIZE OUT.png|OUT.h");
    std::ifstream in(argv[1]);
    if (!in) return Fail(std::string(argv[1]) + ": cannot be read");
    std::vector<std::string> rows;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == ';') continue;
        rows.push_back(line);
    }
    const int side = static_cast<int>(rows.size());
    for (const std::string& row : rows) {
        if (static_cast<int>(row.size()) != side) return Fail("the picture must be square");
    }
    const int size = std::atoi(argv[2]);
    if (side == 0 || size < side || size % side != 0) {
        return Fail(std::string("size ") + argv[2] + " is not a whole multiple of " +
                    std::to_string(side));
    }
    const int scale = size / side;
    std::vector<uint8_t> rgba(size_t(size) * size * 4, 0);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const char c = rows[y / scale][x / scale];
            const int index = ColourIndex(c);
            if (index < 0 && c != '.') return Fail(std::string("unknown pixel '") + c + "'");
            if (index < 0) continue;
            uint8_t* out = &rgba[(size_t(y) * size + x) * 4];
            out[0] = kVgaColours[index].red;
            out[1] = kVgaColours[index].green;
            out[2] = kVgaColours[index].blue;
            out[3] = 255;
        }
    }
    const std::string out_name = argv[3];
    if (out_name.size() > 2 && out_name.compare(out_name.size() - 2, 2, ".h") == 0) {
        return WriteHeader(out_name, argv[1], size, rgba);
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(size);
    image.height = static_cast<png_uint_32>(size);
    image.format = PNG_FORMAT_RGBA;
    const bool written = png_image_write_to_file(&image, argv[3], 0, rgba.data(), 0, nullptr) != 0;
    const std::string message = written ? "" : image.message;
    png_image_free(&image);
    if (!written) return Fail(std::string(argv[3]) + ": " + message);
    return 0;
}
