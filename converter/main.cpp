#include <csignal>

#include "converter/slabrix.h"
#include "dospc/dos/dos.h"
#include "dospc/machine/machine.h"

int main(int argc, char** argv) {
    // A file size limit must show as a write error the converter reports and
    // cleans up after, not kill it with a partial file left behind.
    std::signal(SIGXFSZ, SIG_IGN);
    // A command-line tool: it draws off-screen unless the user asks for a window.
    dospc::PowerOn("slabrix", dospc::ProgramScreen::kOffScreen);
    // Through the machine's end, which turns a clean status into a failure
    // when the screenshot asked for could not be written.
    dospc::exit(slabrix::RunSlabrix(argc, argv));
}
