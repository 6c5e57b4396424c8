#include "viewer/loader.h"

#include <cctype>
#include <climits>
#include <memory>

#include "dospc/dos/dos.h"
#include "dospc/graphics/graphics.h"

namespace tilvane {
namespace {

constexpr int kLevelMask = 63;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// One "%d" conversion: blanks skipped, an optional sign, then digits. A read
// that fails leaves `value` alone and makes every later read fail as well,
// as a scan stuck on the same character would. Values too large for an int
// saturate.
class LevelReader {
   public:
    explicit LevelReader(std::FILE* file) : file_(file) {}

    bool Read(int* value) {
        if (failed_) return false;
        int c = std::getc(file_);
        while (c != EOF && std::isspace(c)) c = std::getc(file_);
        bool negative = false;
        if (c == '-' || c == '+') {
            negative = c == '-';
            c = std::getc(file_);
        }
        if (c == EOF || !std::isdigit(c)) {
            failed_ = true;
            return false;
        }
        long long magnitude = 0;
        while (c != EOF && std::isdigit(c)) {
            if (magnitude <= INT_MAX) magnitude = magnitude * 10 + (c - '0');
            c = std::getc(file_);
        }
        if (c != EOF) std::ungetc(c, file_);
        if (negative) magnitude = -magnitude;
        if (magnitude > INT_MAX) magnitude = INT_MAX;
        if (magnitude < INT_MIN) magnitude = INT_MIN;
        *value = static_cast<int>(magnitude);
        return true;
    }

   private:
    std::FILE* file_;
    bool failed_ = false;
};

// Past the end getc gives EOF, which a byte keeps as 255.
uint8_t NextByte(std::FILE* file) {
    return static_cast<uint8_t>(std::getc(file));
}

}  // namespace

void ReadTileSet(std::FILE* file, TileSetRecord* set, TileSetLoad* load) {
    for (int i = 0; i < tileset::kNameBytes; ++i) set->name[i] = static_cast<char>(NextByte(file));
    set->name[tileset::kNameBytes] = '\0';
    for (int i = 0; i < tileset::kReservedBytes; ++i) NextByte(file);

    load->tilesMissing = 0;
    load->tilesCut = 0;
    load->tilesOddLength = 0;
    for (int k = 0; k < tileset::kTileCount; ++k) {
        const int length = static_cast<int16_t>(dospc::getw(file));
        if (length == EOF && std::feof(file)) {
            ++load->tilesMissing;
            continue;
        }
        if (length != tileset::kImageBytes) ++load->tilesOddLength;
        uint8_t* image = set->tiles[k]->bytes;
        for (int i = 0; i < length; ++i) {
            const uint8_t byte = NextByte(file);
            if (i < tileset::kImageBytes) image[i] = byte;
        }
        if (length > 0 && std::feof(file)) ++load->tilesCut;
    }

    // Levels that do not parse keep the previous colour's values; colour 0
    // starts from black.
    LevelReader reader(file);
    int levels[3] = {0, 0, 0};
    load->coloursRead = 0;
    for (int j = 0; j < tileset::kColourCount; ++j) {
        bool whole = true;
        for (int& level : levels) whole = reader.Read(&level) && whole;
        if (whole) ++load->coloursRead;
        load->palette[j] = {static_cast<uint8_t>(levels[0] & kLevelMask),
                            static_cast<uint8_t>(levels[1] & kLevelMask),
                            static_cast<uint8_t>(levels[2] & kLevelMask)};
    }
}

void LoadTileSet() {
    const File file(dospc::fopen(TileSetPath.c_str(), "rb"));
    LastLoad.opened = file != nullptr;
    if (file == nullptr) return;
    ReadTileSet(file.get(), &TileSet, &LastLoad);

    dospc::clearviewport();
    for (int j = 0; j < tileset::kColourCount; ++j) {
        const PaletteLevels& levels = LastLoad.palette[j];
        dospc::setpalette(j, j);
        dospc::setrgbpalette(j, levels.red, levels.green, levels.blue);
    }
}

}  // namespace tilvane
