// A small program in a real window for the smoke test: it draws, shows the
// mouse pointer and reports every left press and key it reads, until the
// window is closed. The key 'm' moves the pointer to (400, 250) instead.
#include <cstdio>

#include "dospc/dos/dos.h"
#include "dospc/graphics/graphics.h"
#include "dospc/host/host.h"
#include "dospc/machine/machine.h"
#include "dospc/mouse/mouse.h"

namespace {

void Report(const char* format, int a = 0, int b = 0) {
    std::printf(format, a, b);
    std::fflush(stdout);
}

void OnClose() {
    Report("close handler\n");
}

}  // namespace

int main() {
    using namespace dospc;
    PowerOn("hostsmoke");
    registerbgidriver(&EGAVGA_driver);
    int driver = DETECT;
    int mode = 0;
    initgraph(&driver, &mode, "");
    if (graphresult() != grOk || !HostWindowOpen()) {
        Report("no window\n");
        return 3;
    }
    SetCloseHandler(OnClose);
    setfillstyle(SOLID_FILL, BLUE);
    bar(100, 30, 300, 200);
    setcolor(YELLOW);
    rectangle(0, 0, getmaxx(), getmaxy());

    Regs regs;
    regs.ax = 0;  // reset
    int86(kMouseVector, &regs);
    if (regs.ax != 0xFFFF) {
        Report("no mouse\n");
        return 4;
    }
    regs = Regs{};
    regs.ax = 1;  // show the pointer
    int86(kMouseVector, &regs);
    Report("ready\n");

    for (;;) {
        regs = Regs{};
        regs.ax = 5;  // press data of the left button
        regs.bx = 0;
        int86(kMouseVector, &regs);
        if (regs.bx > 0) {
            Report("click %d %d\n", regs.cx, regs.dx);
        }
        if (kbhit() != 0) {
            const int c = getch();
            if (c == 0) {
                Report("key 0 %d\n", getch());
            } else if (c == 'm') {
                regs = Regs{};
                regs.ax = 4;  // set the pointer's position
                regs.cx = 400;
                regs.dx = 250;
                int86(kMouseVector, &regs);
                Report("moved\n");
            } else {
                Report("key %d\n", c);
            }
        }
    }
}
