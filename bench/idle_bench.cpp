// The CPU share of a program that polls for input while nothing happens, and
// how soon a key reaches it then. Needs an X display (run it under
// xvfb-run); it opens a real window and measures the whole process.
//
//   idle_bench [SECONDS] [KEYS]
#include <X11/Xlib.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "dospc/dos/dos.h"
#include "dospc/graphics/graphics.h"
#include "dospc/host/host.h"
#include "dospc/machine/machine.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kTitle = "idle_bench";
constexpr auto kKeyInterval = std::chrono::milliseconds(250);

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The benchmark's window, found by its title anywhere below `parent`: a
// window manager reparents it into a frame of its own.
Window FindWindowBelow(Display* display, Window parent) {
    Window root = 0;
    Window grandparent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (XQueryTree(display, parent, &root, &grandparent, &children, &count) == 0) {
        return 0;
    }
    for (unsigned i = 0; i < count && found == 0; ++i) {
        char* name = nullptr;
        if (XFetchName(display, children[i], &name) != 0 && name != nullptr) {
            if (std::strcmp(name, kTitle) == 0) {
                found = children[i];
            }
            XFree(name);
        }
    }
    for (unsigned i = 0; i < count && found == 0; ++i) {
        found = FindWindowBelow(display, children[i]);
    }
    if (children != nullptr) {
        XFree(children);
    }
    return found;
}

Window FindWindow(Display* display) {
    return FindWindowBelow(display, DefaultRootWindow(display));
}

// Sends presses of the A key to the window from its own X connection,
// noting when each one left.
void SendKeys(int count, std::atomic<int64_t>* sent_ns, std::atomic<bool>* stop) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return;
    }
    const Window window = FindWindow(display);
    XKeyEvent key{};
    key.display = display;
    key.window = window;
    key.root = DefaultRootWindow(display);
    key.same_screen = True;
    key.keycode = XKeysymToKeycode(display, 'a');
    for (int i = 0; i < count && !stop->load(); ++i) {
        std::this_thread::sleep_for(kKeyInterval);
        key.type = KeyPress;
        key.time = CurrentTime;
        sent_ns->store(Clock::now().time_since_epoch().count());
        XSendEvent(display, window, True, KeyPressMask, reinterpret_cast<XEvent*>(&key));
        key.type = KeyRelease;
        XSendEvent(display, window, True, KeyReleaseMask, reinterpret_cast<XEvent*>(&key));
        XFlush(display);
    }
    XCloseDisplay(display);
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 5.0;
    const int key_count = argc > 2 ? std::atoi(argv[2]) : 20;
    XInitThreads();

    dospc::PowerOn(kTitle);
    dospc::registerbgidriver(&dospc::EGAVGA_driver);
    int driver = dospc::DETECT;
    int mode = 0;
    dospc::initgraph(&driver, &mode, "");
    if (!dospc::HostWindowOpen()) {
        std::fprintf(stderr, "idle_bench: no window could be opened (run it under xvfb-run)\n");
        dospc::closegraph();
        return 1;
    }
    dospc::setfillstyle(dospc::SOLID_FILL, dospc::BLUE);
    dospc::bar(40, 40, 600, 440);
    // Let the window settle and the first frame go out.
    for (const auto until = Clock::now() + std::chrono::milliseconds(500); Clock::now() < until;) {
        dospc::kbhit();
    }

    // Idle: poll the keyboard as a program's main loop does.
    long polls = 0;
    const double cpu_before = CpuSeconds();
    const auto start = Clock::now();
    const auto until = start + std::chrono::duration<double>(seconds);
    while (Clock::now() < until) {
        dospc::kbhit();
        ++polls;
    }
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    const double cpu = CpuSeconds() - cpu_before;
    std::printf("idle poll loop: %.2f s wall, %.3f s CPU: %.2f %% of one core (%ld polls)\n", wall,
                cpu, 100.0 * cpu / wall, polls);

    // Latency: keys arrive while the program idles.
    std::atomic<int64_t> sent_ns{0};
    std::atomic<bool> stop{false};
    std::thread sender(SendKeys, key_count, &sent_ns, &stop);
    std::vector<double> latencies_ms;
    const auto deadline = Clock::now() + kKeyInterval * (key_count + 4);
    while (static_cast<int>(latencies_ms.size()) < key_count && Clock::now() < deadline) {
        if (dospc::kbhit() != 0) {
            const int64_t now_ns = Clock::now().time_since_epoch().count();
            dospc::getch();
            latencies_ms.push_back(static_cast<double>(now_ns - sent_ns.load()) / 1e6);
        }
    }
    stop.store(true);
    sender.join();
    if (latencies_ms.empty()) {
        std::printf("key latency: no key arrived\n");
    } else {
        std::sort(latencies_ms.begin(), latencies_ms.end());
        std::printf("key latency over %zu keys: median %.2f ms, worst %.2f ms\n",
                    latencies_ms.size(), latencies_ms[latencies_ms.size() / 2],
                    latencies_ms.back());
    }
    dospc::closegraph();
    return 0;
}
