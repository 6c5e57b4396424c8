// Build-time generator of the emulated PC's font tables (dospc/graphics/fontdata.h).
//
//   fontgen --output FILE.cpp --psf FONT.psf.gz [--psf FALLBACK.psf.gz ...]
//           --stroke SYMBOL:NAME:FONT.jhf [--stroke ...]
//
// The bitmap font takes each code page 437 glyph from the first console font
// whose Unicode table holds the character code page 437 puts there; a code no
// font holds gets a blank glyph. Every such substitution is listed in a comment
// of the output and on standard output. Stroked fonts are Hershey .jhf files
// whose glyphs run in ASCII order from the space.
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "dospc/bios/cp437.h"

namespace {


constexpr int kGlyphPixels = 8;
using Glyph = std::array<uint8_t, kGlyphPixels>;

// Pictures the console fonts hold under a neighbouring character only.
struct Alternative {
    char32_t wanted, held;
};
constexpr std::array<Alternative, 2> kAlternatives = {{
    {0x25BA, 0x25B6},  // right-pointing pointer: the triangle
    {0x25C4, 0x25C0},  // left-pointing pointer: the triangle
}};

// Drawn here because no 8 x 8 console font has them.
struct OwnGlyph {
    char32_t character;
    Glyph rows;
};
constexpr std::array<OwnGlyph, 4> kOwnGlyphs = {{
    {0x20A7, {0xE0, 0x90, 0x94, 0xEE, 0x84, 0x85, 0x82, 0x00}},  // peseta
    {0x221E, {0x00, 0x00, 0x6C, 0x92, 0x92, 0x6C, 0x00, 0x00}},  // infinity
    {0x2229, {0x78, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0x00, 0x00}},  // intersection
    {0x2261, {0x00, 0xFE, 0x00, 0xFE, 0x00, 0xFE, 0x00, 0x00}},  // identical to
}};
// The reversed not sign is the font's not sign, mirrored.
constexpr char32_t kReversedNot = 0x2310;
constexpr char32_t kNot = 0x00AC;
constexpr int kFirstStrokeChar = 32;
constexpr int kStrokeGlyphCount = 126 - kFirstStrokeChar + 1;
// Hershey coordinates are letters offset from 'R'.
constexpr int kHersheyOrigin = 'R';

struct ConsoleFont {
    std::string path;
    std::vector<Glyph> glyphs;
    std::map<char32_t, size_t> glyph_of;  // single characters only
};

std::vector<uint8_t> ReadGzip(const std::string& path) {
    gzFile file = gzopen(path.c_str(), "rb");
    if (file == nullptr) throw std::runtime_error("cannot open " + path);
    std::vector<uint8_t> bytes;
    std::array<uint8_t, 65536> chunk{};
    int got = 0;
    while ((got = gzread(file, chunk.data(), chunk.size())) > 0) {
        bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + got);
    }
    gzclose(file);
    if (got < 0) throw std::runtime_error("cannot decompress " + path);
    return bytes;
}

uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t{b[at + 3]} << 24;
}

// Decodes one UTF-8 character at `at`; advances `at`.
char32_t NextUtf8(const std::vector<uint8_t>& b, size_t& at) {
    const uint8_t lead = b[at++];
    int more = 0;
    char32_t c = lead;
    if (lead >= 0xF0) {
        c = lead & 0x07;
        more = 3;
    } else if (lead >= 0xE0) {
        c = lead & 0x0F;
        more = 2;
    } else if (lead >= 0xC0) {
        c = lead & 0x1F;
        more = 1;
    }
    for (; more > 0 && at < b.size(); --more) c = c << 6 | (b[at++] & 0x3F);
    return c;
}

ConsoleFont ReadConsoleFont(const std::string& path) {
    const std::vector<uint8_t> b = ReadGzip(path);
    ConsoleFont font{path, {}, {}};
    size_t glyph_count = 0;
    size_t bytes_per_glyph = 0;
    size_t at = 0;
    bool psf2 = false;
    if (b.size() >= 4 && b[0] == 0x36 && b[1] == 0x04) {
        constexpr uint8_t kMode512 = 0x01, kModeTable = 0x02, kModeSeq = 0x04;
        glyph_count = (b[2] & kMode512) ? 512 : 256;
        bytes_per_glyph = b[3];
        if (!(b[2] & (kModeTable | kModeSeq)))
            throw std::runtime_error(path + ": no Unicode table");
        at = 4;
    } else if (b.size() >= 32 && Le32(b, 0) == 0x864AB572) {
        psf2 = true;
        const uint32_t header_size = Le32(b, 8);
        constexpr uint32_t kHasTable = 0x01;
        if (!(Le32(b, 12) & kHasTable)) throw std::runtime_error(path + ": no Unicode table");
        glyph_count = Le32(b, 16);
        bytes_per_glyph = Le32(b, 20);
        if (Le32(b, 24) != kGlyphPixels || Le32(b, 28) != kGlyphPixels) {
            throw std::runtime_error(path + ": not an 8 x 8 font");
        }
        at = header_size;
    } else {
        throw std::runtime_error(path + ": not a PSF font");
    }
    if (bytes_per_glyph != kGlyphPixels) throw std::runtime_error(path + ": not an 8 x 8 font");
    if (b.size() < at + glyph_count * bytes_per_glyph) throw std::runtime_error(path + ": short");
    for (size_t g = 0; g < glyph_count; ++g, at += bytes_per_glyph) {
        Glyph glyph{};
        for (int row = 0; row < kGlyphPixels; ++row) glyph[row] = b[at + row];
        font.glyphs.push_back(glyph);
    }
    // The table lists, per glyph, its characters, then character sequences
    // (which the bitmap font does not need), then a terminator.
    for (size_t g = 0; g < glyph_count && at < b.size(); ++g) {
        bool in_sequence = false;
        while (at < b.size()) {
            char32_t c = 0;
            if (psf2) {
                if (b[at] == 0xFF) {
                    ++at;
                    break;
                }
                if (b[at] == 0xFE) {
                    ++at;
                    in_sequence = true;
                    continue;
                }
                c = NextUtf8(b, at);
            } else {
                if (at + 1 >= b.size()) break;
                c = b[at] | b[at + 1] << 8;
                at += 2;
                if (c == 0xFFFF) break;
                if (c == 0xFFFE) {
                    in_sequence = true;
                    continue;
                }
            }
            if (!in_sequence) font.glyph_of.emplace(c, g);
        }
    }
    return font;
}

struct StrokeGlyph {
    int left = 0, right = 0;
    std::vector<std::pair<int, int>> vertices;  // pen up as {kPenUpX, 0}
};
constexpr int kPenUpX = -128;

struct StrokeSet {
    std::string symbol, name, path;
    std::vector<StrokeGlyph> glyphs;
    int cell_top = 0, cell_bottom = 0;
    std::string repairs;  // notes on glyphs whose extents were widened
};

// Side bearing given to a glyph whose extents miss its strokes.
constexpr int kRepairBearing = 2;

// Hershey records: 5-column id, 3-column vertex count (the extents count as
// one), then that many two-letter pairs; " R" lifts the pen. A record may be
// wrapped over several lines.
StrokeSet ReadHershey(const std::string& symbol, const std::string& name, const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + path);
    std::string text;
    for (char c = 0; in.get(c);) {
        if (c != '\n' && c != '\r') text += c;
    }
    StrokeSet set{symbol, name, path, {}, 0, 0, {}};
    size_t at = 0;
    bool any_vertex = false;
    while (set.glyphs.size() < kStrokeGlyphCount) {
        if (at + 10 > text.size()) throw std::runtime_error(path + ": fewer than 95 glyphs");
        const int pairs = std::stoi(text.substr(at + 5, 3));
        at += 8;
        if (pairs < 1 || at + 2 * pairs > text.size())
            throw std::runtime_error(path + ": bad glyph");
        StrokeGlyph glyph;
        int ink_left = 0, ink_right = 0;
        bool has_ink = false;
        glyph.left = text[at] - kHersheyOrigin;
        glyph.right = text[at + 1] - kHersheyOrigin;
        for (int p = 1; p < pairs; ++p) {
            const char cx = text[at + 2 * p];
            const char cy = text[at + 2 * p + 1];
            if (cx == ' ' && cy == 'R') {
                glyph.vertices.emplace_back(kPenUpX, 0);
                continue;
            }
            const int x = cx - kHersheyOrigin;
            const int y = cy - kHersheyOrigin;
            if (!has_ink || x < ink_left) ink_left = x;
            if (!has_ink || x > ink_right) ink_right = x;
            has_ink = true;
            glyph.vertices.emplace_back(x, y);
            if (!any_vertex || y < set.cell_top) set.cell_top = y;
            if (!any_vertex || y > set.cell_bottom) set.cell_bottom = y;
            any_vertex = true;
        }
        at += 2 * pairs;
        // The roman triplex 'J' comes with a zero width.
        if (has_ink &&
            (glyph.right <= glyph.left || ink_left < glyph.left || ink_right > glyph.right)) {
            glyph.left = std::min(glyph.left, ink_left - kRepairBearing);
            glyph.right = std::max(glyph.right, ink_right + kRepairBearing);
            set.repairs += "// '" +
                           std::string(1, static_cast<char>(kFirstStrokeChar + set.glyphs.size())) +
                           "': extents widened to " + std::to_string(glyph.left) + ".." +
                           std::to_string(glyph.right) + " around its strokes\n";
        }
        set.glyphs.push_back(std::move(glyph));
    }
    return set;
}

std::string Hex2(unsigned v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "0x%02X", v & 0xFF);
    return buf;
}

void Generate(const std::string& output, const std::vector<std::string>& psf_paths,
              const std::vector<StrokeSet>& strokes) {
    std::vector<ConsoleFont> fonts;
    for (const auto& p : psf_paths) fonts.push_back(ReadConsoleFont(p));
    if (fonts.empty()) throw std::runtime_error("no --psf font given");

    std::ostringstream out;
    out << "// Generated by tools/fontgen; do not edit.\n"
           "#include \"dospc/graphics/fontdata.h\"\n\nnamespace dospc {\n\n";
    // Where the first font holding `c` is not the main one, says which it is.
    const auto find = [&](char32_t c, Glyph& glyph, std::string& source) {
        for (size_t f = 0; f < fonts.size(); ++f) {
            const auto hit = fonts[f].glyph_of.find(c);
            if (hit == fonts[f].glyph_of.end()) continue;
            glyph = fonts[f].glyphs[hit->second];
            if (f > 0) source += " from " + fonts[f].path;
            return true;
        }
        return false;
    };
    const auto unicode = [](char32_t c) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(c));
        return std::string(buf);
    };
    std::ostringstream notes;
    std::array<Glyph, 256> table{};
    for (int code = 0; code < 256; ++code) {
        const char32_t want = dospc::kCp437ToUnicode[code];
        std::string source;
        bool found = find(want, table[code], source);
        for (const auto& alt : kAlternatives) {
            if (found || alt.wanted != want) continue;
            source += " as " + unicode(alt.held);
            found = find(alt.held, table[code], source);
        }
        for (const auto& own : kOwnGlyphs) {
            if (found || own.character != want) continue;
            table[code] = own.rows;
            source += " drawn by fontgen";
            found = true;
        }
        Glyph not_sign{};
        if (!found && want == kReversedNot && find(kNot, not_sign, source)) {
            for (int row = 0; row < kGlyphPixels; ++row) {
                uint8_t mirrored = 0;
                for (int bit = 0; bit < 8; ++bit) {
                    if (not_sign[row] & (1 << bit)) mirrored |= 0x80 >> bit;
                }
                table[code][row] = mirrored;
            }
            source += ", mirrored not sign";
            found = true;
        }
        if (!found) source += " in no font: blank";
        if (!source.empty())
            notes << "// code " << Hex2(code) << " (" << unicode(want) << ")" << source << "\n";
    }
    out << "// Bitmap font from " << fonts[0].path << "\n" << notes.str();
    std::fputs(notes.str().c_str(), stdout);
    out << "const uint8_t kBitmapGlyphs[kBitmapGlyphCount][kBitmapGlyphPixels] = {\n";
    for (int code = 0; code < 256; ++code) {
        out << "    {";
        for (int row = 0; row < kGlyphPixels; ++row) {
            out << (row ? ", " : "") << Hex2(table[code][row]);
        }
        out << "},  // " << Hex2(code) << "\n";
    }
    out << "};\n";

    for (const auto& set : strokes) {
        const std::string base = "k" + set.name;
        std::fputs(set.repairs.c_str(), stdout);
        out << "\nnamespace {\n// From " << set.path << "\n"
            << set.repairs << "constexpr StrokeVertex " << base << "Vertices[] = {\n";
        size_t first = 0;
        std::vector<std::pair<size_t, size_t>> spans;
        for (size_t g = 0; g < set.glyphs.size(); ++g) {
            const auto& glyph = set.glyphs[g];
            out << "    // '" << static_cast<char>(kFirstStrokeChar + g) << "'\n    ";
            int on_line = 0;
            for (const auto& [x, y] : glyph.vertices) {
                if (on_line == 8) {
                    out << "\n    ";
                    on_line = 0;
                }
                if (x == kPenUpX) {
                    out << "{kPenUp, 0}, ";
                } else {
                    out << "{" << x << ", " << y << "}, ";
                }
                ++on_line;
            }
            out << "\n";
            spans.emplace_back(first, glyph.vertices.size());
            first += glyph.vertices.size();
        }
        out << "};\nconstexpr StrokeGlyph " << base << "Glyphs[kStrokeGlyphCount] = {\n";
        for (size_t g = 0; g < set.glyphs.size(); ++g) {
            out << "    {" << set.glyphs[g].left << ", " << set.glyphs[g].right << ", "
                << spans[g].first << ", " << spans[g].second << "},\n";
        }
        out << "};\n}  // namespace\n\nconst StrokeFont " << set.symbol << " = {\"" << set.name
            << "\", " << base << "Glyphs, " << base << "Vertices, " << first << ", " << set.cell_top
            << ", " << set.cell_bottom << "};\n";
    }
    out << "\n}  // namespace dospc\n";

    std::ofstream file(output, std::ios::binary | std::ios::trunc);
    file << out.str();
    if (!file) throw std::runtime_error("cannot write " + output);
}

}  // namespace

int main(int argc, char** argv) {
    try {
        std::string output;
        std::vector<std::string> psf_paths;
        std::vector<StrokeSet> strokes;
        for (int i = 1; i < argc; ++i) {
            const std::string arg = argv[i];
            if (i + 1 >= argc) throw std::runtime_error("missing value after " + arg);
            const std::string value = argv[++i];
            if (arg == "--output") {
                output = value;
            } else if (arg == "--psf") {
                psf_paths.push_back(value);
            } else if (arg == "--stroke") {
                const size_t a = value.find(':');
                const size_t b = value.find(':', a + 1);
                if (a == std::string::npos || b == std::string::npos) {
                    throw std::runtime_error("--stroke takes SYMBOL:NAME:PATH");
                }
                strokes.push_back(ReadHershey(value.substr(0, a), value.substr(a + 1, b - a - 1),
                                              value.substr(b + 1)));
            } else {
                throw std::runtime_error("unknown option " + arg);
            }
        }
        if (output.empty()) throw std::runtime_error("no --output given");
        Generate(output, psf_paths, strokes);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fontgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
