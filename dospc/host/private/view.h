// What the window and the page share between their own drawing and their
// own events: when to read events, whether the screen differs from the
// frame shown, the frame with the program's arrow, the buttons held and the
// keys handed on.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <vector>

#include "dospc/host/private/keyboard.h"
#include "dospc/host/private/picture.h"

namespace dospc {

// An idle program gets its input at once; without input it is woken at
// least this often, or sooner when the machine asks.
inline constexpr uint64_t kIdleWaitLimitUs = 100'000;

// The machine's limit on an idle wait, shortened to the host's own, in
// whole milliseconds.
uint32_t IdleWaitLimitMs(uint64_t idle_wait_limit_us);

// A busy program may poll millions of times a second; the host's events
// are read at most once a millisecond, which no one can type or click
// faster than, and always when the program waits.
class EventPolls {
   public:
    static constexpr uint64_t kIntervalUs = 1000;

    bool Due(uint64_t now_us, bool idle) const;
    void Polled(uint64_t now_us);

   private:
    bool polled_ = false;
    uint64_t last_us_ = 0;
};

// What the host last showed, to tell whether a new frame is needed.
struct ShownFrame {
    bool valid = false;
    uint64_t generation = 0;
    bool arrow_drawn = false;
    int pointer_x = 0;
    int pointer_y = 0;
    uint64_t pointer_shape = 0;
};

// The program's arrow stands in for the host pointer only over the picture:
// beside it (the black bars) or outside the window the host pointer shows
// alone, and a second pointer stuck at the picture's edge would mislead.
bool ArrowDrawn(bool pointer_in_view, const PicturePoint& pointer);

// Whether the screen, with the arrow drawn or not, differs from `shown`.
bool ScreenChanged(const ShownFrame& shown, bool arrow_drawn);

// Copies the screen into `composed` (kScreenWidth * kScreenHeight indices),
// with the arrow over it when drawn, and returns the frame that makes.
ShownFrame ComposeFrame(bool arrow_drawn, uint8_t* composed);

// Whether to present now; an idle program with the frame shown up to date
// is noted as a wait first.
bool PresentDue(FramePacer* pacer, uint64_t now_us, bool idle, bool screen_changed);

// The buttons as the host last handed them to the driver, so that a lost
// focus lets go of what is held. The driver holds a quick click's or a
// tap's release itself.
class HostButtons {
   public:
    bool Down(int button) const { return down_[static_cast<std::size_t>(button)]; }
    // `button`: 0 left, 1 right.
    void Set(int button, bool down, uint64_t now_us);
    void ReleaseAll(uint64_t now_us);

   private:
    std::array<bool, 2> down_{};
};

// Hands the translated keys to the BIOS, in order, and empties `typed`.
void DeliverKeys(std::vector<PcKey>* typed, uint64_t now_us);

using SteadyClock = std::chrono::steady_clock;

uint64_t MicrosecondsSince(SteadyClock::time_point start);

}  // namespace dospc
