// How long a screen takes to be complete in a real window: from the first
// drawing call of a title-like screen until the window has presented the
// finished screen. Needs an X display; run bench/present_bench.sh, which
// compares a 1x window with a 4x one under Xvfb.
//
//   present_bench [SCREENS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "dospc/dos/dos.h"
#include "dospc/graphics/graphics.h"
#include "dospc/host/host.h"
#include "dospc/machine/machine.h"

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Polls as a program waiting for input does, for a while.
void IdleFor(std::chrono::milliseconds how_long) {
    for (const auto until = Clock::now() + how_long; Clock::now() < until;) {
        dospc::kbhit();
    }
}

// A title screen's worth of drawing: a cleared screen, framed panels and
// lines of stroked and bitmap text, in many calls.
void DrawScreen(int round) {
    using namespace dospc;
    setfillstyle(SOLID_FILL, round % 2 == 0 ? BLUE : CYAN);
    bar(0, 0, getmaxx(), getmaxy());
    for (int i = 0; i < 12; ++i) {
        setfillstyle(SOLID_FILL, (i + round) % 15 + 1);
        bar(20 + i * 50, 40, 60 + i * 50, 420);
        setcolor(WHITE);
        rectangle(20 + i * 50, 40, 60 + i * 50, 420);
    }
    settextstyle(TRIPLEX_FONT, HORIZ_DIR, 4);
    outtextxy(60, 100, "Tile sets");
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
    for (int line = 0; line < 20; ++line) {
        outtextxy(40, 200 + line * 11, "A line of text on the title screen");
    }
}

}  // namespace

int main(int argc, char** argv) {
    using namespace dospc;
    const int screens = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    PowerOn("present_bench");
    registerbgidriver(&EGAVGA_driver);
    int driver = DETECT;
    int mode = 0;
    initgraph(&driver, &mode, "");
    if (graphresult() != grOk || !HostWindowOpen()) {
        std::printf("no window\n");
        return 3;
    }
    IdleFor(std::chrono::milliseconds(1000));
    std::vector<double> complete_ms;
    std::vector<double> drawing_ms;
    for (int round = 0; round < screens; ++round) {
        const Clock::time_point start = Clock::now();
        DrawScreen(round);
        drawing_ms.push_back(MsSince(start));
        const uint64_t drawn_at = HostPresentCount();
        while (HostPresentCount() == drawn_at) {
            kbhit();
        }
        complete_ms.push_back(MsSince(start));
        IdleFor(std::chrono::milliseconds(300));
    }
    std::sort(complete_ms.begin(), complete_ms.end());
    std::sort(drawing_ms.begin(), drawing_ms.end());
    const auto median = [](const std::vector<double>& v) { return v[v.size() / 2]; };
    std::printf("screens %d: drawing %.1f ms, complete %.1f ms (median; min %.1f, max %.1f)\n",
                screens, median(drawing_ms), median(complete_ms), complete_ms.front(),
                complete_ms.back());
    closegraph();
    return 0;
}
