// The scroll bar: thumb placement, what a press or key means, the paced
// repeat of a held press, and dragging the thumb.
#include "toolkit/filesel/scrollbar.h"

#include <gtest/gtest.h>

#include <vector>

#include "dospc/clock/clock.h"
#include "dospc/graphics/graphics.h"
#include "dospc/mouse/mouse.h"
#include "screen_fixture.h"
#include "toolkit/core/input.h"
#include "toolkit/shared/input.h"

namespace {

using filesel_test::SameScreen;
using filesel_test::ScreenTest;
using toolkit::Rect;
using toolkit::ScrollBar;

// The viewer's list of 8 rows: the trough spans 222 to 280.
constexpr Rect kTrack{80, 203, 268, 299};

class ScrollBarTest : public ScreenTest {
   protected:
    ScrollBar Build(int32_t size, int32_t position) {
        ScrollBar bar;
        bar.thumbSize = size;
        bar.thumbPosition = position;
        bar.pageStep = 8;
        toolkit::BuildScrollBar(&kTrack, &bar);
        return bar;
    }
    static void PressAt(int x, int y) {
        dospc::MouseHostMoveTo(x, y);
        dospc::MouseHostButton(0, true, dospc::ClockNowUs());
        toolkit::PollInput();
    }
    static void Release() {
        dospc::MouseHostButton(0, false, dospc::ClockNowUs());
        toolkit::PollInput();
    }
};

TEST_F(ScrollBarTest, GeometryBesideTheTrack) {
    PowerOn();
    const ScrollBar bar = Build(40, 0);
    EXPECT_EQ(bar.box.left, kTrack.left);
    EXPECT_EQ(bar.box.bottom, kTrack.bottom);
    const std::vector<std::pair<const char*, std::pair<Rect, Rect>>> parts = {
        {"trough", {bar.trough, Rect{269, 222, 289, 280}}},
        {"up box", {bar.upBox, Rect{269, 203, 289, 222}}},
        {"down box", {bar.downBox, Rect{269, 280, 289, 299}}},
        {"thumb of 40 percent", {bar.thumb, Rect{270, 222, 288, 245}}},
    };
    for (const auto& [what, rects] : parts) {
        SCOPED_TRACE(what);
        EXPECT_EQ(rects.first.left, rects.second.left);
        EXPECT_EQ(rects.first.top, rects.second.top);
        EXPECT_EQ(rects.first.right, rects.second.right);
        EXPECT_EQ(rects.first.bottom, rects.second.bottom);
    }
    // The arrows in ArrowColour on the arrow boxes' faces, pointing away
    // from the trough; the trough dotted.
    EXPECT_EQ(dospc::getpixel(279, 212), 15);
    EXPECT_EQ(dospc::getpixel(274, 209), 9);
    EXPECT_EQ(dospc::getpixel(279, 289), 15);
    EXPECT_EQ(dospc::getpixel(274, 293), 9);
    int lit = 0;
    for (int x = 270; x <= 288; ++x) lit += dospc::getpixel(x, 265) == 15;
    EXPECT_GT(lit, 3);
    EXPECT_LT(lit, 16);
    ExpectShowCountKept();
}

struct ThumbCase {
    const char* what;
    int32_t size;
    int32_t position;
    int16_t top;
    int16_t bottom;
    int face;  // colour in the middle of the thumb
};

TEST_F(ScrollBarTest, ThumbPlacedFromItsPercentages) {
    const std::vector<ThumbCase> cases = {
        {"at the top: end colour", 40, 0, 222, 245, 10},
        {"mid trough: white", 40, 30, 239, 262, 15},
        {"pushed up to the bottom", 40, 90, 257, 280, 10},
        {"just above the bottom", 40, 60, 256, 279, 15},
        {"100 entries: 4 pixels, drawn plain", 8, 50, 251, 255, 15},
        {"500 entries: never thinner than 2", 1, 50, 251, 253, 15},
        {"500 entries at the end", 1, 99, 278, 280, 10},
    };
    for (const ThumbCase& c : cases) {
        SCOPED_TRACE(c.what);
        PowerOn();
        ScrollBar bar = Build(c.size, c.position);
        EXPECT_EQ(bar.thumb.top, c.top);
        EXPECT_EQ(bar.thumb.bottom, c.bottom);
        EXPECT_EQ(bar.thumb.left, 270);
        EXPECT_EQ(bar.thumb.right, 288);
        EXPECT_EQ(dospc::getpixel(279, (c.top + c.bottom + 1) / 2), c.face);
        // Outlined in ThumbFrameColour.
        EXPECT_EQ(dospc::getpixel(270, c.top), 0);
        ExpectShowCountKept();
        toolkit::GM_close();
    }
}

TEST_F(ScrollBarTest, SizeZeroDrawsNoThumb) {
    PowerOn();
    ScrollBar bar = Build(40, 0);
    toolkit::DrawTrough(&bar.trough);
    const auto before = filesel_test::Snapshot();
    Rect thumb{1, 2, 3, 4};
    toolkit::PlaceThumb(&bar.trough, &thumb, 50, 0);
    EXPECT_EQ(filesel_test::Snapshot(), before);
    EXPECT_EQ(thumb.top, 2);
}

struct PressCase {
    const char* what;
    int x, y;
    int16_t step;
    uint8_t inside, outside;
};

TEST_F(ScrollBarTest, OnePressOneAction) {
    // Thumb of 40 percent in mid trough: 251 to 274.
    const std::vector<PressCase> cases = {
        {"up box", 279, 210, -1, 0, 0},
        {"up box again", 279, 205, -1, 0, 0},
        {"down box", 279, 290, 1, 0, 0},
        {"trough above the thumb", 279, 230, -8, 0, 0},
        {"trough below the thumb", 279, 277, 8, 0, 0},
        {"in the box, off the bar", 150, 250, 0, 1, 0},
        {"outside the box", 20, 20, 0, 0, 1},
    };
    PowerOn();
    ScrollBar bar = Build(40, 50);
    for (const PressCase& c : cases) {
        SCOPED_TRACE(c.what);
        PressAt(c.x, c.y);
        int16_t step = 99;
        uint8_t dragged = 9, notMine = 9, outside = 9, inside = 9;
        toolkit::PollScrollBar(&bar, &step, &dragged, &notMine, &outside, &inside);
        EXPECT_EQ(step, c.step);
        EXPECT_EQ(dragged, 0);
        EXPECT_EQ(notMine, 0);
        EXPECT_EQ(inside, c.inside);
        EXPECT_EQ(outside, c.outside);
        Release();
        ExpectShowCountKept();
    }
}

TEST_F(ScrollBarTest, KeysStepByLineOrPage) {
    struct KeyCase {
        const char* what;
        uint16_t kind;
        uint8_t character;
        int16_t step;
        uint8_t notMine;
    };
    const std::vector<KeyCase> cases = {
        {"Up", toolkit::kKeyUp, 0, -1, 0},           {"Down", toolkit::kKeyDown, 0, 1, 0},
        {"PgUp", toolkit::kKeyPgUp, 0, -8, 0},       {"PgDn", toolkit::kKeyPgDn, 0, 8, 0},
        {"Right", toolkit::kKeyRight, 0, 0, 0},      {"Left", toolkit::kKeyLeft, 0, 0, 0},
        {"a letter", toolkit::kKeyOther, 'a', 0, 1}, {"Esc", toolkit::kKeyEsc, 0, 0, 1},
    };
    PowerOn();
    ScrollBar bar = Build(40, 50);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        toolkit::KeyHit = 1;
        toolkit::KeyKind = c.kind;
        toolkit::KeyChar = c.character;
        int16_t step = 99;
        uint8_t dragged = 9, notMine = 9, outside = 9, inside = 9;
        toolkit::PollScrollBar(&bar, &step, &dragged, &notMine, &outside, &inside);
        EXPECT_EQ(step, c.step);
        EXPECT_EQ(notMine, c.notMine);
        EXPECT_EQ(outside + inside + dragged, 0);
    }
    toolkit::KeyHit = 0;
}

// Times (ms after the first) at which a press held on the down box for
// 1.2 seconds of the machine's clock stepped.
std::vector<uint64_t> HeldStepTimes(ScrollBar* bar) {
    std::vector<uint64_t> times;
    const uint64_t start = dospc::ClockNowUs();
    while (dospc::ClockNowUs() - start < 1'200'000) {
        toolkit::PollInput();
        int16_t step = 0;
        uint8_t dragged = 0, notMine = 0, outside = 0, inside = 0;
        toolkit::PollScrollBar(bar, &step, &dragged, &notMine, &outside, &inside);
        if (step != 0) {
            EXPECT_EQ(step, 1);
            times.push_back((dospc::ClockNowUs() - start) / 1000);
        }
    }
    return times;
}

TEST_F(ScrollBarTest, HeldPressStepsAtOnceThenAfterADelayThenPaced) {
    PowerOn();
    ScrollBar bar = Build(40, 50);
    dospc::MouseHostMoveTo(279, 290);
    dospc::MouseHostButton(0, true, dospc::ClockNowUs());
    const std::vector<uint64_t> times = HeldStepTimes(&bar);
    ASSERT_GE(times.size(), 3u);
    EXPECT_LT(times[0], 10u);
    EXPECT_GE(times[1] - times[0], 400u);
    EXPECT_LT(times[1] - times[0], 410u);
    // A pass of the loop takes a few milliseconds, so single gaps vary by
    // that much; the pace holds on average.
    for (std::size_t i = 2; i < times.size(); ++i) {
        EXPECT_GE(times[i] - times[i - 1], 45u) << "step " << i;
        EXPECT_LE(times[i] - times[i - 1], 55u) << "step " << i;
    }
    const uint64_t repeats = times.size() - 2;
    EXPECT_NEAR(static_cast<double>(times.back() - times[1]) / static_cast<double>(repeats), 50.0,
                1.0);
    // 0.8 s of repeats at 20 a second, give or take the last.
    EXPECT_GE(times.size(), 16u);
    EXPECT_LE(times.size(), 18u);

    // Let go and press again: a new press steps at once.
    dospc::MouseHostButton(0, false, dospc::ClockNowUs());
    toolkit::PollInput();
    dospc::MouseHostButton(0, true, dospc::ClockNowUs());
    toolkit::PollInput();
    int16_t step = 0;
    uint8_t dragged = 0, notMine = 0, outside = 0, inside = 0;
    toolkit::PollScrollBar(&bar, &step, &dragged, &notMine, &outside, &inside);
    EXPECT_EQ(step, 1);
    ExpectShowCountKept();
}

// The dialog's loop reads the buttons, then polls the bar; in a window the
// host's release or next press can arrive in between, so the bar may be
// polled with the button state of a pass before. Each click on an arrow
// must step exactly once, however short it is and however soon the next
// one follows.
TEST_F(ScrollBarTest, EachClickStepsOnceWhenTheButtonStateIsAPassOld) {
    struct Event {
        const char* what;
        bool press;    // the host's button goes down
        bool release;  // then up
        bool polled;   // the caller read the buttons after the change
        int16_t step;  // what the bar must report with MouseButtons still 1
    };
    const std::vector<Event> events = {
        {"first click pressed", true, false, true, 1},
        {"released after the caller's read", false, true, false, 0},
        {"second click 30 ms later", true, false, true, 1},
        {"second click released", false, true, false, 0},
        {"third click pressed and released between two reads", true, true, false, 1},
        {"the same stale state again", false, false, false, 0},
    };
    PowerOn();
    ScrollBar bar = Build(40, 50);
    dospc::MouseHostMoveTo(279, 290);
    toolkit::PollInput();
    for (const auto& e : events) {
        SCOPED_TRACE(e.what);
        if (e.press) dospc::MouseHostButton(0, true, dospc::ClockNowUs());
        if (e.release) dospc::MouseHostButton(0, false, dospc::ClockNowUs());
        if (e.polled) toolkit::PollInput();
        toolkit::MouseButtons = 1;
        int16_t step = 0;
        uint8_t dragged = 0, notMine = 0, outside = 0, inside = 0;
        toolkit::PollScrollBar(&bar, &step, &dragged, &notMine, &outside, &inside);
        EXPECT_EQ(step, e.step);
        // 30 ms between events, well inside the held-press delay.
        for (int i = 0; i < 30; ++i) toolkit::PollInput();
    }
    ExpectShowCountKept();
}

TEST_F(ScrollBarTest, DraggedThumbFollowsThePointerWithinTheTrough) {
    // Thumb of 40 percent at the top: 222 to 245, its centre row 233.
    PowerOn({"move 279 233", "press left", "move 279 470", "move 279 100", "move 279 476",
             "release left"});
    ScrollBar bar = Build(40, 0);
    for (int i = 0; i < 200 && toolkit::MouseButtons != 1; ++i) toolkit::PollInput();
    ASSERT_EQ(toolkit::MouseButtons, 1);
    int16_t step = 0;
    uint8_t dragged = 0, notMine = 0, outside = 0, inside = 0;
    toolkit::PollScrollBar(&bar, &step, &dragged, &notMine, &outside, &inside);
    EXPECT_EQ(dragged, 1);
    EXPECT_EQ(step, 0);
    // Dropped against the bottom: (257 - 222) * 100 / 58.
    EXPECT_EQ(bar.thumbPosition, 60);
    EXPECT_EQ(bar.thumb.top, 257);
    EXPECT_EQ(bar.thumb.bottom, 280);
    EXPECT_EQ(dospc::getpixel(279, 268), 10);
    // The pointer was put back at the lowest place the thumb's centre may
    // take, 5 pixels inside the trough's left edge.
    EXPECT_EQ(dospc::MouseDriverX(), 274);
    EXPECT_EQ(dospc::MouseDriverY(), 268);
    ExpectShowCountKept();
}

TEST_F(ScrollBarTest, ColourSetsByColourCount) {
    PowerOn();
    toolkit::SetScrollBarColours(2);
    EXPECT_EQ(toolkit::ArrowBoxColour, 15);
    EXPECT_EQ(toolkit::ArrowColour, 0);
    EXPECT_EQ(toolkit::ThumbEndColour, 15);
    EXPECT_EQ(toolkit::DragColour ^ toolkit::DragXorBase, 15);
    toolkit::SetScrollBarColours(3);  // no such mode: nothing changes
    EXPECT_EQ(toolkit::ArrowColour, 0);
    toolkit::SetScrollBarColours(0);  // the screen's 16
    EXPECT_EQ(toolkit::ArrowBoxColour, 9);
    EXPECT_EQ(toolkit::ThumbColour, 15);
    EXPECT_EQ(toolkit::ThumbEndColour, 10);
    EXPECT_EQ(toolkit::DragColour ^ toolkit::DragXorBase, 7);
}

// A highlight taken off just before leaves the write mode at XOR; the
// trough and the thumb are drawn in copy mode all the same, so drawing one
// again over itself changes nothing.
TEST_F(ScrollBarTest, TroughAndThumbAreDrawnInCopyModeWhateverModeWasLeft) {
    struct Case {
        const char* what;
        void (*draw)(ScrollBar* bar);
    };
    const Case cases[] = {
        {"the trough", [](ScrollBar* bar) { toolkit::DrawTrough(&bar->trough); }},
        {"the thumb",
         [](ScrollBar* bar) {
             toolkit::PlaceThumb(&bar->trough, &bar->thumb, bar->thumbPosition, bar->thumbSize);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PowerOn();
        ScrollBar bar = Build(40, 30);
        dospc::setwritemode(dospc::COPY_PUT);
        c.draw(&bar);
        const auto once = filesel_test::Snapshot();
        dospc::setwritemode(dospc::XOR_PUT);
        c.draw(&bar);
        const auto again = filesel_test::Snapshot();
        EXPECT_TRUE(SameScreen(once, again));
        ExpectShowCountKept();
        toolkit::GM_close();
    }
}

}  // namespace
