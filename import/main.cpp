#include <csignal>

#include "cli/about.h"
#include "import/tisimport.h"

namespace {

constexpr char kHelp[] =
    "Usage: tisimport [--name TEXT] PICTURE SET.TIS\n"
    "Makes the tile set SET.TIS of the 44 tiles at their places on PICTURE, a\n"
    "640 x 480 PNG or PCX picture, told apart by its content. The set's name is\n"
    "TEXT, or else the picture's file name without its suffix. A picture of more\n"
    "than 16 colours is reduced to 16. An existing file is never overwritten.\n"
    "\n"
    "Exit status: 0 the set was written; 1 it was written, but its tiles are not\n"
    "exactly the picture's (more than 16 colours, or a PCX that cannot be read\n"
    "right); 2 a wrong command line; 8 nothing was written.\n"
    "\n"
    "More in the manual: man tisimport\n";

}  // namespace

int main(int argc, char** argv) {
    if (const auto status = cli::AnswerAbout(argc, argv, "tisimport", kHelp)) return *status;
    // A file size limit must show as a write error that is reported and
    // cleaned up after, not kill the program with a partial set left.
    std::signal(SIGXFSZ, SIG_IGN);
    return tisimport::RunTisImport(argc, argv);
}
