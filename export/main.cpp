#include <csignal>

#include "cli/about.h"
#include "export/tisexport.h"

namespace {

constexpr char kHelp[] =
    "Usage: tisexport SET.TIS PICTURE.png|PICTURE.pcx\n"
    "       tisexport --size N [--into-empty] SET.TIS PICTURE\n"
    "Writes a tile set's 44 tiles at their places on a 640 x 480 picture in the\n"
    "set's 16 colours: an indexed PNG or a 4-plane PCX, by the name's suffix.\n"
    "With --size, a PNG scaled down to fit N x N pixels (a thumbnail), whatever\n"
    "the name. An existing file is never overwritten; with --into-empty (the\n"
    "thumbnailer's), an empty file of the user's own with one link is written into.\n"
    "\n"
    "Exit status: 0 the picture was written; 1 it was written from a short or\n"
    "odd set; 8 nothing was written.\n"
    "\n"
    "More in the manual: man tisexport\n";

}  // namespace

int main(int argc, char** argv) {
    if (const auto status = cli::AnswerAbout(argc, argv, "tisexport", kHelp)) return *status;
    // A file size limit must show as a write error that is reported and
    // cleaned up after, not kill the program with a partial picture left.
    std::signal(SIGXFSZ, SIG_IGN);
    return tisexport::RunTisExport(argc, argv);
}
