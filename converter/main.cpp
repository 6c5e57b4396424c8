#include <csignal>

#include "cli/about.h"
#include "converter/slabrix.h"
#include "dospc/dos/dos.h"
#include "dospc/machine/machine.h"

namespace {

constexpr char kHelp[] =
    "Usage: slabrix PICTURE\n"
    "Converts PICTURE.PCX (.PCX is always appended), a 640 x 480 picture in 16\n"
    "colours, 4 planes of 1 bit, into the next free tile set V01.TIS to V99.TIS\n"
    "in the current folder. The set's name is read as one line from standard input.\n"
    "\n"
    "Exit status: 0 the set was written; 1 the set was written from a picture\n"
    "that cannot be read right; 2 a DOSPC_* setting is wrong, or the screenshot\n"
    "asked for could not be written; 8 nothing was written.\n"
    "\n"
    "A picture named --help.PCX or --version.PCX is converted with slabrix ./--help.\n"
    "More in the manual: man slabrix\n";

}  // namespace

int main(int argc, char** argv) {
    if (const auto status = cli::AnswerAbout(argc, argv, "slabrix", kHelp)) return *status;
    // A file size limit must show as a write error the converter reports and
    // cleans up after, not kill it with a partial file left behind.
    std::signal(SIGXFSZ, SIG_IGN);
    // A command-line tool: it draws off-screen unless the user asks for a window.
    dospc::PowerOn("slabrix", dospc::ProgramScreen::kOffScreen);
    // Through the machine's end, which turns a clean status into a failure
    // when the screenshot asked for could not be written.
    dospc::exit(slabrix::RunSlabrix(argc, argv));
}
