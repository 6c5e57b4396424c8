#include "converter/slabrix.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "converter/pcx.h"
#include "dospc/dos/dos.h"
#include "dospc/graphics/graphics.h"
#include "files/unfinished.h"
#include "tileset/set_name.h"
#include "tileset/tileset.h"

namespace slabrix {

namespace {

constexpr int kErrorStatus = 8;
constexpr int kUnreadablePictureStatus = 1;
constexpr int kTileBufferBytes = 1600;
constexpr int kLabelColour = 13;
constexpr int kBlankColour = 15;

// The most of the set-name line that is read; the rest of the line is dropped.
constexpr std::size_t kLineBytes = 4096;

// Run state, one instance.
char OutputName[16];
std::FILE* Output = nullptr;
uint8_t* TileBuffer = nullptr;
uint16_t StashedTiles = 0;

[[noreturn]] void Stop(const char* message) {
    std::fputs(message, stdout);
    dospc::exit(kErrorStatus);
}

// Leaves graphics mode, removes the unfinished output file and stops.
[[noreturn]] void Abandon(const char* message) {
    if (dospc::GraphicsActive()) dospc::closegraph();
    if (Output != nullptr) {
        std::fclose(Output);
        Output = nullptr;
    }
    files::Abandon();
    Stop(message);
}

// Creates the output file exclusively. A run ended by Ctrl-C, Ctrl-\, kill,
// a closed terminal or a closed pipe takes its unfinished tile set with it,
// so the next run does not take a broken V01.TIS as a set and move on to
// V02.TIS.
std::FILE* CreateOutput() {
    const files::EndingSignalsHeld held;
    std::FILE* output = dospc::fopen(OutputName, "wbx");
    if (output != nullptr) files::RemoveIfEnded(OutputName);
    return output;
}

bool FileExists(const char* name) {
    dospc::ffblk block{};
    return dospc::findfirst(name, &block, 0) == 0;
}

void PutWord(uint16_t value) {
    std::fputc(value & 0xFF, Output);
    std::fputc(value >> 8, Output);
}

}  // namespace

void CutTile(int left, int top) {
    const unsigned size = dospc::imagesize(296, 5, 339, 64);
    dospc::getimage(left, top, left + tileset::kTileWidth - 1, top + tileset::kTileHeight - 1,
                    TileBuffer);
    dospc::settextstyle(dospc::TRIPLEX_FONT, dospc::HORIZ_DIR, 3);
    ++StashedTiles;
    char label[24];
    std::snprintf(label, sizeof label, "Stashing %d:", StashedTiles);
    dospc::outtextxy(470, 250, label);
    dospc::putimage(550, 300, TileBuffer, dospc::COPY_PUT);

    PutWord(static_cast<uint16_t>(size));
    std::fwrite(TileBuffer, 1, size, Output);

    dospc::setfillstyle(dospc::SOLID_FILL, kBlankColour);
    dospc::bar(left, top, left + 48, top + 62);
    dospc::bar(470, 240, 639, 410);
}

void WriteTileSet(std::FILE* output, const char* set_name) {
    Output = output;
    std::fwrite(set_name, 1, tileset::kNameBytes, Output);
    for (int i = 0; i < tileset::kReservedBytes; ++i) std::fputc(0, Output);

    auto tile_buffer = std::make_unique<uint8_t[]>(kTileBufferBytes);
    TileBuffer = tile_buffer.get();
    StashedTiles = 0;
    for (const tileset::TileCorner& corner : tileset::kTileCorners) {
        CutTile(corner.left, corner.top);
    }
    TileBuffer = nullptr;

    for (int j = 0; j < tileset::kColourCount; ++j) {
        std::fprintf(Output, "%d %d %d\n", TilePalette.red[j], TilePalette.green[j],
                     TilePalette.blue[j]);
    }
}

int RunSlabrix(int argc, const char* const* argv) {
    dospc::registerbgidriver(&dospc::EGAVGA_driver);
    dospc::registerbgifont(&dospc::triplex_font);

    if (argc != 2) {
        Stop("\n\nUsage:  SLABRIX filename          (.PCX suffix not rquired)\n\n");
    }
    const char* argument = argv[1];
    if (std::strlen(argument) + std::strlen(".PCX") >= static_cast<size_t>(kPictureNameBytes)) {
        Stop("\n\nThe picture name is too long: at most 45 bytes, .PCX is added.\n\n");
    }

    int number = 1;
    for (; number <= kMaxSetNumber; ++number) {
        std::snprintf(OutputName, sizeof OutputName, "V%02d.TIS", number);
        if (!FileExists(OutputName)) break;
    }
    if (number > kMaxSetNumber) {
        Stop(
            "\n\nCannot combine tiles because all files V01.TIS to V99.TIS"
            "\nare in use. Please remove an old tile set and try again.\n\n");
    }

    char set_name[tileset::kNameBytes] = {};
    std::printf("\n\nPlease enter a name for the tileset (40 characters max):\n");
    std::fflush(stdout);
    std::string line(kLineBytes, '\0');
    if (dospc::gets(line.data(), line.size()) != nullptr) {
        line.resize(std::strlen(line.c_str()));
        tileset::StoreSetName(line, set_name);
    }

    std::printf("\n\nCombining tiles into file %s...\n", OutputName);
    std::fflush(stdout);

    // Created exclusively: a file that appeared since the name was chosen is never overwritten.
    Output = CreateOutput();
    if (Output == nullptr) {
        Stop("*** Problem opening output file -- operation aborted ***\n\n");
    }

    char picture_name[kPictureNameBytes];
    std::snprintf(picture_name, sizeof picture_name, "%s.PCX", argument);

    int driver = dospc::VGA;
    int mode = dospc::VGAHI;
    dospc::initgraph(&driver, &mode, "");

    if (!ReadPcxPicture(picture_name)) {
        char message[128];
        std::snprintf(message, sizeof message,
                      "*** Cannot open picture file %s -- operation aborted ***\n\n", picture_name);
        Abandon(message);
    }

    dospc::settextstyle(dospc::TRIPLEX_FONT, dospc::HORIZ_DIR, 3);
    dospc::setcolor(kLabelColour);
    dospc::outtextxy(500, 150, "Saving to:");
    dospc::outtextxy(500, 177, OutputName);

    WriteTileSet(Output, set_name);

    // Write errors (a full disk, a file size limit) show at the latest when
    // the file is closed; a partial tile set must not be left behind.
    const bool written = std::ferror(Output) == 0;
    const int close_result = std::fclose(Output);
    const int write_errno = errno;
    Output = nullptr;
    if (!written || close_result != 0) {
        char message[160];
        std::snprintf(message, sizeof message,
                      "\n\n*** Problem writing output file %s (%s) -- operation aborted ***\n\n",
                      OutputName, std::strerror(write_errno != 0 ? write_errno : EIO));
        Abandon(message);
    }
    files::Finished();
    dospc::closegraph();

    std::printf("\n\n\nPCX picture successfully transformed!\n\n");
    // The set is complete, but made from a picture this converter cannot
    // read right: say why, and do not let a script take it for a success.
    const std::string fault = DescribePcxFault(PcxChecked);
    if (!fault.empty()) {
        std::printf(
            "*** Cannot read this picture (%s): the tiles will not be right. Make it with "
            "ppmtopcx -planes=4 ***\n\n",
            fault.c_str());
    }
    std::fflush(stdout);
    return fault.empty() ? 0 : kUnreadablePictureStatus;
}

}  // namespace slabrix
