// A program that draws, then computes for a while without polling for
// input, as a viewer sorting a long list behind a stand-by message does.
// The busy-drawing test takes a screenshot during the computation, then ends
// it with SIGUSR1: the computation lasts as long as the test needs, however
// slow the machine.
#include <chrono>
#include <csignal>
#include <cstdio>

#include "dospc/dos/dos.h"
#include "dospc/graphics/graphics.h"
#include "dospc/host/host.h"
#include "dospc/machine/machine.h"

namespace {

using Clock = std::chrono::steady_clock;

void Report(const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

volatile std::sig_atomic_t Told = 0;

extern "C" void OnTold(int) { Told = 1; }

// Work that never calls into the emulated PC, until the test says so; the
// bound only ends a run the test has forgotten.
void ComputeUntilTold(std::chrono::seconds bound) {
    volatile uint64_t sum = 0;
    for (const auto until = Clock::now() + bound; Told == 0 && Clock::now() < until;) {
        for (int i = 0; i < 10000; ++i) {
            sum = sum + static_cast<uint64_t>(i) * 7;
        }
    }
}

}  // namespace

int main() {
    using namespace dospc;
    std::signal(SIGUSR1, OnTold);
    PowerOn("busydraw");
    registerbgidriver(&EGAVGA_driver);
    int driver = DETECT;
    int mode = 0;
    initgraph(&driver, &mode, "");
    if (graphresult() != grOk || !HostWindowOpen()) {
        Report("no window");
        return 3;
    }
    // An idle moment first, so that the window is up and shows the empty screen.
    for (const auto until = Clock::now() + std::chrono::milliseconds(500); Clock::now() < until;) {
        kbhit();
    }
    setfillstyle(SOLID_FILL, GREEN);
    bar(200, 200, 439, 279);
    Report("drawn");
    ComputeUntilTold(std::chrono::seconds(120));
    Report(Told != 0 ? "computed" : "never told");
    closegraph();
    return 0;
}
