#include "tileset/reader.h"

#include <cctype>
#include <climits>

namespace tileset {
namespace {

constexpr int kLevelMask = 63;

// One "%d" conversion: blanks skipped, an optional sign, then digits. A read
// that fails leaves `value` alone and makes every later read fail as well,
// as a scan stuck on the same character would. Values too large for an int
// saturate. The section ends, as the file would, after kPaletteReadBytes.
class LevelReader {
   public:
    explicit LevelReader(std::FILE* file) : file_(file) {}

    bool Read(int* value) {
        if (failed_) return false;
        int c = Next();
        while (c != EOF && std::isspace(c)) c = Next();
        bool negative = false;
        if (c == '-' || c == '+') {
            negative = c == '-';
            c = Next();
        }
        if (c == EOF || !std::isdigit(c)) {
            failed_ = true;
            return false;
        }
        long long magnitude = 0;
        while (c != EOF && std::isdigit(c)) {
            if (magnitude <= INT_MAX) magnitude = magnitude * 10 + (c - '0');
            c = Next();
        }
        if (c != EOF) Unget(c);
        if (negative) magnitude = -magnitude;
        if (magnitude > INT_MAX) magnitude = INT_MAX;
        if (magnitude < INT_MIN) magnitude = INT_MIN;
        *value = static_cast<int>(magnitude);
        return true;
    }

   private:
    int Next() {
        if (consumed_ >= kPaletteReadBytes) return EOF;
        ++consumed_;
        return std::getc(file_);
    }

    void Unget(int c) {
        --consumed_;
        std::ungetc(c, file_);
    }

    std::FILE* file_;
    long consumed_ = 0;
    bool failed_ = false;
};

// Past the end getc gives EOF, which a byte keeps as 255.
uint8_t NextByte(std::FILE* file) {
    return static_cast<uint8_t>(std::getc(file));
}

// The length word as the DOS run-time's getw reads it: little-endian and
// signed, EOF when fewer than two bytes were left.
int NextWord(std::FILE* file) {
    const int low = std::getc(file);
    if (low == EOF) return EOF;
    const int high = std::getc(file);
    if (high == EOF) return EOF;
    return static_cast<int16_t>(static_cast<uint16_t>(low | (high << 8)));
}

}  // namespace

void ReadSet(std::FILE* file, SetRecord* set, ReadReport* report) {
    for (int i = 0; i < kNameBytes; ++i) set->name[i] = static_cast<char>(NextByte(file));
    set->name[kNameBytes] = '\0';
    for (int i = 0; i < kReservedBytes; ++i) NextByte(file);

    report->tilesMissing = 0;
    report->tilesCut = 0;
    report->tilesOddLength = 0;
    for (int k = 0; k < kTileCount; ++k) {
        const int length = NextWord(file);
        if (length == EOF && std::feof(file)) {
            ++report->tilesMissing;
            continue;
        }
        if (length != kImageBytes) ++report->tilesOddLength;
        uint8_t* image = set->tiles[k]->bytes;
        for (int i = 0; i < length; ++i) {
            const uint8_t byte = NextByte(file);
            if (i < kImageBytes) image[i] = byte;
        }
        if (length > 0 && std::feof(file)) ++report->tilesCut;
    }

    // Levels that do not parse keep the previous colour's values; colour 0
    // starts from black.
    LevelReader reader(file);
    int levels[3] = {0, 0, 0};
    report->coloursRead = 0;
    for (int j = 0; j < kColourCount; ++j) {
        bool whole = true;
        for (int& level : levels) whole = reader.Read(&level) && whole;
        if (whole) ++report->coloursRead;
        report->palette[j] = {static_cast<uint8_t>(levels[0] & kLevelMask),
                              static_cast<uint8_t>(levels[1] & kLevelMask),
                              static_cast<uint8_t>(levels[2] & kLevelMask)};
    }
}

}  // namespace tileset
