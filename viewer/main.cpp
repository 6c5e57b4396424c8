#include <cstdio>
#include <string>

#include "cli/about.h"
#include "dospc/dos/dos.h"
#include "dospc/host/host.h"
#include "dospc/machine/machine.h"
#include "tilvane/window_icon.h"
#include "viewer/arguments.h"
#include "viewer/tilvane.h"

namespace {

constexpr char kHelp[] =
    "Usage: tilvane [FOLDER | SET.TIS]\n"
    "A mouse-driven viewer of tile sets: the file selector lists the sets (*.tis,\n"
    "in any case) of the current folder or of FOLDER with their names; a picked\n"
    "set shows as a sheet of its tiles, a clicked tile magnified. With SET.TIS it\n"
    "opens that set's sheet at once.\n"
    "\n"
    "Keys: in the selector Up, Down, a letter, PgUp, PgDn, Home, End move, Enter\n"
    "opens, Alt+O or Ctrl+O the options, Esc ends; on the sheet Esc goes back to\n"
    "the selector; on a magnified tile Esc, Enter or Space back to the sheet;\n"
    "Ctrl+C or Ctrl+Z end it anywhere; Alt+Enter switches window and full screen.\n"
    "Without a display, DOSPC_HEADLESS=1 runs it headless.\n"
    "\n"
    "Exit status: 0 a normal end; 1 no display (or one with no input seat), or the\n"
    "display was lost; 2 a DOSPC_* setting is wrong; 3 a headless run waits for\n"
    "input that cannot come; 8 a wrong argument or a file that is not a tile set,\n"
    "no VGA, or no memory for the tiles.\n"
    "\n"
    "More in the manual: man tilvane\n";

}  // namespace

int main(int argc, char** argv) {
    if (const auto status = cli::AnswerAbout(argc, argv, "tilvane", kHelp)) return *status;
    tilvane::StartRequest start;
    std::string error;
    if (!tilvane::ReadArguments(argc, argv, &start, &error)) {
        std::fprintf(stderr, "tilvane: %s\n", error.c_str());
        return tilvane::kWrongArgumentStatus;
    }
    dospc::PowerOn("tilvane");
    dospc::HostSetIcon(kIconRgba, kIconSide, kIconSide);
    // Without a display the viewer would run unseen, with the terminal taken
    // for its keyboard: say so and stop before graphics mode.
    if (dospc::NoDisplayForWindow()) {
        std::fprintf(stderr,
                     "tilvane: no display to open a window on; DOSPC_HEADLESS=1 runs it "
                     "headless\n");
        dospc::exit(tilvane::kNoDisplayStatus);
    }
    // A compositor without a pointer or keyboard could not work the viewer,
    // and SDL's start would crash on it.
    if (dospc::NoSeatForWindow()) {
        std::fprintf(stderr,
                     "tilvane: the Wayland compositor offers no input seat (no pointer or "
                     "keyboard) for the window\n");
        dospc::exit(tilvane::kNoDisplayStatus);
    }
    // Through the machine's end, which turns a clean status into a failure
    // when the screenshot asked for could not be written.
    dospc::exit(tilvane::RunTilvane(start));
}
