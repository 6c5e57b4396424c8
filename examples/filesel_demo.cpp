// Runs the file selector over a folder of tile sets, as the viewer does, and
// tells which file was picked, until the dialog is left without a pick.
//
//   filesel_demo FOLDER
//
// An empty or missing FOLDER is first filled with sample sets (set names
// only; their tiles are blank). The screenshots in docs/screenshots were
// made from the project's root with
//
//   DOSPC_HEADLESS=1 DOSPC_SCRIPT=SCRIPT filesel_demo demo/sets
//
// and this SCRIPT:
//
//   screenshot docs/screenshots/filesel-list.png
//   click 519 290
//   click 519 290
//   click 519 290
//   screenshot docs/screenshots/filesel-scrollbar.png
//   key Alt+O
//   key S
//   key Enter
//   key D
//   screenshot docs/screenshots/filesel-options.png
//   key Enter
//   key D
//   key Enter
//   click 150 223
//   key Enter
//   key Alt+O
//   key P
//   key Enter
//   type nowhere
//   key Enter
//   screenshot docs/screenshots/filesel-message.png
//   key Enter
//   key P
//   key Enter
//   type demo/sets/
//   key Enter
//   key Esc
#include <cstdio>
#include <filesystem>
#include <string>

#include "dospc/dos/dos.h"
#include "dospc/graphics/graphics.h"
#include "dospc/machine/machine.h"
#include "tests/support/sets.h"
#include "tileset/tileset.h"
#include "toolkit/core/graphics.h"
#include "toolkit/filesel/filelist.h"
#include "toolkit/filesel/scrollbar.h"
#include "toolkit/filesel/selectfile.h"
#include "toolkit/mouse/mouse.h"
#include "toolkit/widgets/message.h"

namespace {

struct SampleSet {
    const char* file;
    const char* name;
};

constexpr SampleSet kSamples[] = {
    {"V01.TIS", "Dragons of the East"},
    {"V02.TIS", "Winds of the North"},
    {"V03.TIS", "Bamboo and Circles"},
    {"V04.TIS", "Seasons"},
    {"V05.TIS", "Flowers of the Garden"},
    {"V06.TIS", "Night Sky"},
    {"V07.TIS", "Harbour Lights"},
    {"V08.TIS", "Old Coins"},
    {"V09.TIS", "Mountain Pass"},
    {"V10.TIS", "Jade Court"},
    {"V11.TIS", "Paper Lanterns"},
    {"V12.TIS", "Red Lacquer"},
    {"autumn.tis", "Autumn Leaves in the Temple Garden at Dusk"},
    {"my tiles.tis", "A set whose file name has a blank"},
    {"\xC3\x84pfel.tis", "Apples (a name in UTF-8)"},
    {"winter.tis", "Winter"},
};

// A set file: the name field, the reserved bytes, blank tiles and a grey
// ramp of a palette.
bool WriteSampleSet(const std::string& path, const char* name) {
    test_support::SetFile set;
    set.name = name;
    set.images.assign(tileset::kTileCount, test_support::EncodeImage([](int, int) { return 0; }, 0));
    for (int c = 0; c < tileset::kColourCount; ++c) {
        const int level = c * tileset::kMaxLevel / (tileset::kColourCount - 1);
        set.palette[c] = {level, level, level};
    }
    const test_support::Bytes bytes = test_support::FileBytes(set);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}

bool FillWithSamples(const std::string& folder) {
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    dospc::ffblk block{};
    if (dospc::findfirst((folder + "*.tis").c_str(), &block, dospc::FA_NORMAL) == 0) return true;
    for (const SampleSet& sample : kSamples) {
        if (!WriteSampleSet(folder + sample.file, sample.name)) {
            std::printf("Cannot write %s%s\n", folder.c_str(), sample.file);
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::printf("usage: filesel_demo FOLDER\n");
        return 2;
    }
    std::string folder = argv[1];
    if (!folder.empty() && folder.back() != '/') folder += '/';
    if (!FillWithSamples(folder)) return 1;

    dospc::PowerOn("filesel_demo");
    dospc::registerbgidriver(&dospc::EGAVGA_driver);
    toolkit::GM_open();
    toolkit::SetScrollBarColours(0);
    toolkit::OpenMouse(toolkit::kArrowCursorFile);

    std::string filespec = "*.tis";
    static toolkit::FileList list;
    for (;;) {
        int16_t chosen = 0;
        int16_t ticks = 0;
        toolkit::SelectFile("Select file:", "", 80, 180, &filespec, &folder, "", 0, 0, 1, 1, 1,
                            &list, &chosen, &ticks);
        if (ticks <= 0) break;
        toolkit::ShowMessage2("Picked ", list.name[chosen]);
        toolkit::FreeFileList(&list);
    }
    toolkit::FreeFileList(&list);
    toolkit::GM_close();
    return 0;
}
