#include <csignal>

#include "converter/slabrix.h"
#include "dospc/machine/machine.h"

int main(int argc, char** argv) {
    // A file size limit must show as a write error the converter reports and
    // cleans up after, not kill it with a partial file left behind.
    std::signal(SIGXFSZ, SIG_IGN);
    // A command-line tool: it draws off-screen unless the user asks for a window.
    dospc::PowerOn("slabrix", dospc::ProgramScreen::kOffScreen);
    return slabrix::RunSlabrix(argc, argv);
}
