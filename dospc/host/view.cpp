/*
 * Decides when the host reads events and when it shows a frame, and builds that frame from the
 * screen and the mouse driver's state. ComposeFrame returns a record of what it drew, which
 * ScreenChanged later compares with the live state.
 */
#include "dospc/host/private/view.h"

#include <algorithm>

#include "dospc/bios/keys.h"
#include "dospc/graphics/graphics.h"
#include "dospc/mouse/mouse.h"

namespace dospc {

uint32_t IdleWaitLimitMs(uint64_t idle_wait_limit_us) {
    const uint64_t limit_us = std::min(idle_wait_limit_us, kIdleWaitLimitUs);
    // Rounds up, so that a short limit does not become no wait: 1 us gives 1 ms, 1500 us give 2
    // ms, and 0 stays 0.
    return static_cast<uint32_t>((limit_us + 999) / 1000);
}

bool EventPolls::Due(uint64_t now_us, bool idle) const {
    // The first call is due whatever the clock says; after a poll at 5000 us the next is due at
    // 6000.
    return idle || !polled_ || now_us - last_us_ >= kIntervalUs;
}

void EventPolls::Polled(uint64_t now_us) {
    polled_ = true;
    last_us_ = now_us;
}

bool ArrowDrawn(bool pointer_in_view, const PicturePoint& pointer) {
    return MousePointerShown() && pointer_in_view && pointer.inside;
}

bool ScreenChanged(const ShownFrame& shown, bool arrow_drawn) {
    if (!shown.valid || shown.generation != ScreenGeneration()) {
        return true;
    }
    if (arrow_drawn != shown.arrow_drawn) {
        return true;
    }
    // Pointer movement and shape count only while the arrow is drawn; otherwise they change
    // nothing in the frame.
    return arrow_drawn && (MouseDriverX() != shown.pointer_x || MouseDriverY() != shown.pointer_y ||
                           MousePointerShapeGeneration() != shown.pointer_shape);
}

ShownFrame ComposeFrame(bool arrow_drawn, uint8_t* composed) {
    const ShownFrame frame{.valid = true,
                           .generation = ScreenGeneration(),
                           .arrow_drawn = arrow_drawn,
                           .pointer_x = MouseDriverX(),
                           .pointer_y = MouseDriverY(),
                           .pointer_shape = MousePointerShapeGeneration()};
    const uint8_t* screen = ScreenPixels();
    // The arrow goes over this copy, so the program's own screen stays without it.
    std::copy(screen, screen + kScreenWidth * kScreenHeight, composed);
    if (arrow_drawn) {
        MouseComposePointer(composed);
    }
    return frame;
}

bool PresentDue(FramePacer* pacer, uint64_t now_us, bool idle, bool screen_changed) {
    if (idle && !screen_changed) {
        pacer->Waited(now_us);
    }
    return pacer->Due(now_us, screen_changed, idle);
}

void HostButtons::Set(int button, bool down, uint64_t now_us) {
    down_[static_cast<std::size_t>(button)] = down;
    MouseHostButton(button, down, now_us);
}

void HostButtons::ReleaseAll(uint64_t now_us) {
    for (int button = 0; button < 2; ++button) {
        // Buttons already up are skipped, so the driver gets no release without a press.
        if (Down(button)) {
            Set(button, false, now_us);
        }
    }
}

void DeliverKeys(std::vector<PcKey>* typed, uint64_t now_us) {
    for (const PcKey& key : *typed) {
        KeyboardInput(TranslateKey(key.scan, key.character, key.mods), now_us);
    }
    typed->clear();
}

uint64_t MicrosecondsSince(SteadyClock::time_point start) {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(SteadyClock::now() - start).count());
}

}  // namespace dospc
