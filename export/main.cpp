#include <csignal>

#include "dospc/machine/machine.h"
#include "export/tisexport.h"

int main(int argc, char** argv) {
    // A file size limit must show as a write error that is reported and
    // cleaned up after, not kill the program with a partial picture left.
    std::signal(SIGXFSZ, SIG_IGN);
    // The loader needs a VGA to program, never a window or a keyboard.
    dospc::MachineConfig config;
    config.screen = dospc::ScreenSetting::kHeadless;
    config.mute = true;
    config.mouse = false;
    config.ems_kb = 0;
    dospc::PowerOnWith(config, "tisexport");
    return tisexport::RunTisExport(argc, argv);
}
