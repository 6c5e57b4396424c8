/*
 * Builds tile-set files in memory, and near misses of them. PatternSet fills a SetFile; FileBytes
 * lays it out as Header's fields, then a length word and bytes for each image, then the palette as
 * text. A SetFile is written as it stands, without a check, so a test can ask for a malformed
 * file.
 */
#include "tests/support/sets.h"

#include <algorithm>

namespace test_support {

Palette DistinctPalette(int shift) {
    Palette palette{};
    for (int j = 0; j < tileset::kColourCount; ++j) {
        // For shift 0, colour 0 is (0, 63, 5), colour 1 is (4, 60, 16) and colour 15 is (60, 18,
        // 42). A shift of 0 or more keeps each level within 0 to 63.
        palette[j] = {(j * 4 + shift) % 64, (63 - j * 3 + shift) % 64, (j * 11 + 5 + shift) % 64};
    }
    return palette;
}

SetFile PatternSet(const std::string& name, int tile_offset) {
    SetFile set;
    set.name = name;
    for (int k = 0; k < tileset::kTileCount; ++k) {
        set.images.push_back(
            EncodeImage([&](int x, int y) { return PatternPixel(k + tile_offset, x, y); }));
    }
    return set;
}

void AppendWord(Bytes* bytes, int word) {
    // Low byte first: 1446 (0x05A6) becomes A6 05. Bits above the sixteenth are dropped, so -1
    // becomes FF FF.
    bytes->push_back(static_cast<uint8_t>(word & 0xFF));
    bytes->push_back(static_cast<uint8_t>((word >> 8) & 0xFF));
}

std::string PaletteText(const Palette& palette) {
    std::string text;
    for (const Level3& l : palette) {
        text += std::to_string(l.red) + " " + std::to_string(l.green) + " " +
                std::to_string(l.blue) + "\n";
    }
    return text;
}

Bytes Header(const SetFile& set) {
    Bytes bytes(set.name.begin(),
                set.name.begin() + std::min<std::size_t>(set.name.size(), tileset::kNameBytes));
    bytes.resize(tileset::kNameBytes, 0);
    bytes.insert(bytes.end(), set.reserved.begin(), set.reserved.end());
    return bytes;
}

Bytes FileBytes(const SetFile& set, const std::string& palette_text) {
    Bytes bytes = Header(set);
    for (std::size_t k = 0; k < set.images.size(); ++k) {
        const Image& image = set.images[k];
        // A `lengths` shorter than `images` leaves the remaining tiles at their full length. The
        // word is written even for 0 or less, when no bytes follow; 1448 gives the 1446 image
        // bytes and two of filler, and 10 gives the image's first ten.
        const int length = k < set.lengths.size() ? set.lengths[k] : tileset::kImageBytes;
        AppendWord(&bytes, length);
        for (int i = 0; i < length; ++i) {
            bytes.push_back(i < tileset::kImageBytes ? image[i] : set.filler);
        }
    }
    bytes.insert(bytes.end(), palette_text.begin(), palette_text.end());
    return bytes;
}

Bytes FileBytes(const SetFile& set) {
    return FileBytes(set, PaletteText(set.palette));
}

std::vector<NamedFile> NotTileSets(const Bytes& set, const Bytes& picture) {
    const std::size_t cut =
        std::min(set.size(), static_cast<std::size_t>(tileset::kCheckedBytes - 1));
    Bytes other_size = set;
    // The height word of the first tile, after its length and width words.
    constexpr std::size_t kHeightWord = tileset::kHeaderBytes + 4;
    if (other_size.size() > kHeightWord) {
        // Sizes are stored less one, as in EncodeImage, so this value stands for kTileHeight - 1
        // rows. The low byte comes first and is the one replaced.
        other_size[kHeightWord] = tileset::kTileHeight - 2;
    }
    return {
        {"empty", {}},
        {"5 bytes of text", {'h', 'e', 'l', 'l', 'o'}},
        {"a PNG", picture},
        {"a set cut inside its first tile", Bytes(set.begin(), set.begin() + cut)},
        {"a first tile with other size words", other_size},
    };
}

}  // namespace test_support
