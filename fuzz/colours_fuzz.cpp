// libFuzzer target: any byte string as "gmcolors.cfg", read for each colour
// count. Every role the file reaches gets its little-endian word, the last
// record read deciding; every other role keeps its default; a count other
// than 2, 4, 16 and 256 reads nothing.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "fuzz/fuzz_support.h"
#include "toolkit/core/graphics.h"
#include "toolkit/shared/colours.h"

namespace {

using fuzz_support::Check;
using toolkit::ColourSchemeRecord;
using Role = int16_t ColourSchemeRecord::*;

// The role each word of a 54-byte record goes to; the first word goes nowhere.
constexpr Role kRecord[27] = {
    nullptr,
    &ColourSchemeRecord::DesktopColour,
    &ColourSchemeRecord::TitleBarColour,
    &ColourSchemeRecord::PanelTextColour,
    &ColourSchemeRecord::BoxOffColour,
    &ColourSchemeRecord::SpareColour1,
    &ColourSchemeRecord::SpareColour2,
    &ColourSchemeRecord::SpareColour3,
    &ColourSchemeRecord::SpareColour4,
    &ColourSchemeRecord::SpareColour5,
    &ColourSchemeRecord::SpareColour6,
    &ColourSchemeRecord::FrameColour,
    &ColourSchemeRecord::WindowColour,
    &ColourSchemeRecord::TextColour,
    &ColourSchemeRecord::DesktopColour,
    &ColourSchemeRecord::TitleTextColour,
    &ColourSchemeRecord::SpareColour9,
    &ColourSchemeRecord::HotKeyColour,
    &ColourSchemeRecord::SpareColour10,
    &ColourSchemeRecord::SpareColour11,
    &ColourSchemeRecord::SpareColour12,
    &ColourSchemeRecord::SpareColour13,
    &ColourSchemeRecord::SpareColour14,
    &ColourSchemeRecord::SpareColour15,
    &ColourSchemeRecord::HeadingColour,
    &ColourSchemeRecord::SpareColour16,
    &ColourSchemeRecord::ShadowColour,
};
// One record is the 27 words of kRecord at two bytes each. Records lie back to back, so the second
// starts at byte 54 and the third at 108.
constexpr size_t kRecordBytes = 54;

// 8 and 1 stand for the counts that read nothing: the file is there, yet the defaults must stand.
constexpr int16_t kCounts[] = {2, 4, 16, 256, 8, 1};

// With three records the last starts at byte 108; a file too short to reach it leaves the second
// to decide, role by role.
int RecordsRead(int16_t colours) {
    switch (colours) {
        case 2:
            return 3;
        case 4:
            return 2;
        case 16:
        case 256:
            return 1;
        default:
            return 0;
    }
}

// The record's words as int16 values, in declaration order, for comparing.
constexpr size_t kWords = sizeof(ColourSchemeRecord) / sizeof(int16_t);
void Words(const ColourSchemeRecord& scheme, int16_t* words) {
    static_assert(sizeof(ColourSchemeRecord) == kWords * sizeof(int16_t));
    __builtin_memcpy(words, &scheme, sizeof scheme);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The PC is powered on once per process, so the loaded scheme outlives an input and each count
    // below has to start from the defaults again.
    static const bool ready = [] {
        fuzz_support::PowerOnHeadless(0);
        return true;
    }();
    (void)ready;
    const fuzz_support::InFolder scratch(fuzz_support::ScratchFolder("colours-fuzz"));

    for (int16_t colours : kCounts) {
        // With no file, the load gives the defaults for this count. A file left by the count
        // before would be read instead and spoil the baseline.
        std::remove(toolkit::kColourSchemeFile);
        toolkit::LoadColourScheme(colours);
        ColourSchemeRecord expected = toolkit::ColourScheme;

        const int records = RecordsRead(colours);
        for (int r = 0; r < records; ++r) {
            for (size_t w = 0; w < 27; ++w) {
                const size_t at = r * kRecordBytes + 2 * w;
                // A word needs both its bytes: with 5 bytes in the file the word at 2 counts and
                // the one at 4 does not. DesktopColour stands at words 1 and 14, so word 14 wins
                // once the file reaches it.
                if (at + 2 > size || kRecord[w] == nullptr) continue;
                // Low byte first: 0x34 0x12 gives 0x1234, and 0xFF 0xFF gives -1.
                expected.*kRecord[w] = static_cast<int16_t>(data[at] | data[at + 1] << 8);
            }
        }

        fuzz_support::WriteFile(toolkit::kColourSchemeFile, data, size);
        toolkit::LoadColourScheme(colours);

        int16_t found_words[kWords];
        int16_t expected_words[kWords];
        Words(toolkit::ColourScheme, found_words);
        Words(expected, expected_words);
        for (size_t i = 0; i < kWords; ++i) {
            // The number reported joins count and role: count 16 and word 3 give 1603. The word is
            // its place in the declaration, not in the file.
            Check(found_words[i] == expected_words[i], "role (colour count * 100 + role number)",
                  found_words[i], colours * 100L + static_cast<long>(i));
        }
        Check(toolkit::CaretColour == toolkit::HotKeyColour, "caret colour follows the hot key",
              toolkit::CaretColour, toolkit::HotKeyColour);
    }
    return 0;
}
