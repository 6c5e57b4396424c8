// The mouse driver as a program sees it through int 0x33, and the pointer as
// the host lays it over the picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "dospc/graphics/graphics.h"
#include "dospc/memory/interrupts.h"
#include "dospc/memory/memory.h"
#include "dospc/mouse/mouse.h"
#include "tests/support/pc.h"

namespace dospc {
namespace {

constexpr uint16_t kShapeSegment = 0x2000;
constexpr uint16_t kShapeOffset = 0x0010;
constexpr uint8_t kBackground = 7;  // 0111: black, white and inversion all differ from it

Regs Call(uint16_t function, Regs in = {}) {
    in.ax = function;
    int86(kMouseVector, &in);
    return in;
}

Regs CallWith(uint16_t function, uint16_t bx, uint16_t cx, uint16_t dx) {
    Regs in;
    in.bx = bx;
    in.cx = cx;
    in.dx = dx;
    return Call(function, in);
}

// The machine's time as the driver's poll gives it: each read takes a
// millisecond, as a headless poll does.
uint64_t now_us = 0;
constexpr uint64_t kReadStepUs = 1000;
uint64_t TestPoll() {
    return now_us += kReadStepUs;
}

void HostButton(int button, bool down) {
    MouseHostButton(button, down, now_us);
}

uint16_t Unsigned(int value) {
    return static_cast<uint16_t>(value);
}

// Masks go to emulated memory the way a program lays them out: 16 screen-mask
// words, then 16 cursor-mask words, little-endian.
void SetShape(int hot_x, int hot_y, const std::array<uint16_t, 16>& screen_mask,
              const std::array<uint16_t, 16>& cursor_mask) {
    for (int row = 0; row < 16; ++row) {
        PokeWord(kShapeSegment, static_cast<uint16_t>(kShapeOffset + 2 * row), screen_mask[row]);
        PokeWord(kShapeSegment, static_cast<uint16_t>(kShapeOffset + 32 + 2 * row),
                 cursor_mask[row]);
    }
    Regs in;
    in.bx = Unsigned(hot_x);
    in.cx = Unsigned(hot_y);
    in.es = kShapeSegment;
    in.dx = kShapeOffset;
    Call(0x09, in);
}

std::array<uint16_t, 16> Filled(uint16_t word) {
    std::array<uint16_t, 16> rows;
    rows.fill(word);
    return rows;
}

std::vector<uint8_t> Composed(uint8_t background = kBackground) {
    std::vector<uint8_t> picture(kScreenWidth * kScreenHeight, background);
    MouseComposePointer(picture.data());
    return picture;
}

class MouseDriverTest : public ::testing::Test {
   protected:
    void SetUp() override {
        MemoryReset();
        RemoveAllServices();
        now_us = 0;
        SetMousePollHook(&TestPoll);
        MouseDriverInstall(true);
        const Regs reset = Call(0x00);
        ASSERT_EQ(reset.ax, 0xFFFF);
    }
    void TearDown() override {
        SetMousePollHook(nullptr);
        SetMouseMoveHook(nullptr);
    }
};

TEST_F(MouseDriverTest, ResetsAnswerInstalledWithTwoButtonsAndRestoreDefaults) {
    for (const uint16_t function : {0x00, 0x21}) {
        SCOPED_TRACE("function " + std::to_string(function));
        // Leave every setting away from its default first.
        CallWith(0x07, 100, 200, 0);
        CallWith(0x08, 50, 60, 0);
        CallWith(0x04, 150, 55, 0);
        Call(0x01);
        SetShape(0, 0, Filled(0), Filled(0));

        const Regs reset = Call(function);
        EXPECT_EQ(reset.ax, 0xFFFF);
        EXPECT_EQ(reset.bx, 2);
        EXPECT_FALSE(MousePointerShown());
        const Regs where = Call(0x03);
        EXPECT_EQ(where.cx, 320);
        EXPECT_EQ(where.dx, 240);

        // Full-screen ranges again.
        MouseHostMoveTo(0, 0);
        EXPECT_EQ(MouseDriverX(), 0);
        EXPECT_EQ(MouseDriverY(), 0);
        MouseHostMoveTo(kScreenWidth - 1, kScreenHeight - 1);
        EXPECT_EQ(MouseDriverX(), kScreenWidth - 1);
        EXPECT_EQ(MouseDriverY(), kScreenHeight - 1);

        // The all-black shape is gone: the default arrow lets the screen show
        // through beside its tip.
        MouseHostMoveTo(100, 100);
        Call(0x01);
        const std::vector<uint8_t> picture = Composed();
        EXPECT_EQ(picture[100 * kScreenWidth + 115], kBackground);
        Call(0x00);
    }
}

TEST_F(MouseDriverTest, DriverInformationNamesVersionTypeAndInterruptLine) {
    const Regs info = Call(0x24);
    EXPECT_EQ(info.bx, 0x0800);
    EXPECT_EQ(HighByte(info.cx), 4);  // PS/2
    EXPECT_EQ(LowByte(info.cx), 12);
}

TEST_F(MouseDriverTest, ShowHideCounterShowsOnlyAtZeroAndNeverRisesAboveIt) {
    struct Case {
        const char* calls;  // after a reset: S show, H hide
        bool shown;
    };
    const Case cases[] = {
        {"", false},     {"S", true},     {"SS", true},      {"SSH", false},    {"SHH", false},
        {"SHHS", false}, {"SHHSS", true}, {"HHHSSS", false}, {"HHHSSSS", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("calls \"") + c.calls + "\"");
        Call(0x00);
        for (const char* call = c.calls; *call != '\0'; ++call) {
            Call(*call == 'S' ? 0x01 : 0x02);
        }
        EXPECT_EQ(MousePointerShown(), c.shown);
    }
}

TEST_F(MouseDriverTest, DisabledDriverHidesThePointerAndIgnoresTheHost) {
    Call(0x01);
    MouseHostMoveTo(10, 10);
    EXPECT_EQ(Call(0x1F).ax, 0x001F);
    EXPECT_FALSE(MousePointerShown());
    MouseHostMoveTo(200, 200);
    HostButton(0, true);
    const Regs while_disabled = Call(0x03);
    EXPECT_EQ(while_disabled.cx, 10);
    EXPECT_EQ(while_disabled.bx, 0);

    Call(0x20);
    EXPECT_TRUE(MousePointerShown());
    MouseHostMoveTo(200, 200);
    EXPECT_EQ(Call(0x03).cx, 200);
}

TEST_F(MouseDriverTest, RangesClampHostMovesSetPositionAndTheCurrentPosition) {
    struct Case {
        const char* name;
        int x_min, x_max, y_min, y_max;  // passed as CX, DX of functions 7 and 8
        int start_x, start_y;            // where the pointer was before the ranges
        int move_x, move_y;              // host move afterwards
        int after_range_x, after_range_y, after_move_x, after_move_y;
    };
    const Case cases[] = {
        {"inside stays", 100, 200, 50, 150, 120, 60, 150, 100, 120, 60, 150, 100},
        {"current clamped at once", 100, 200, 50, 150, 10, 300, 150, 100, 100, 150, 150, 100},
        {"host beyond the low edges", 100, 200, 50, 150, 120, 60, 3, 4, 120, 60, 100, 50},
        {"host beyond the high edges", 100, 200, 50, 150, 120, 60, 639, 479, 120, 60, 200, 150},
        {"minimum above maximum swaps", 200, 100, 150, 50, 639, 0, 0, 479, 200, 50, 100, 150},
        {"single pixel", 33, 33, 44, 44, 0, 0, 500, 400, 33, 44, 33, 44},
        {"negative minimum", -20, 10, -5, 5, 0, 0, -100, -100, 0, 0, -20, -5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Call(0x00);
        MouseHostMoveTo(c.start_x, c.start_y);
        CallWith(0x07, 0, Unsigned(c.x_min), Unsigned(c.x_max));
        CallWith(0x08, 0, Unsigned(c.y_min), Unsigned(c.y_max));
        EXPECT_EQ(MouseDriverX(), c.after_range_x);
        EXPECT_EQ(MouseDriverY(), c.after_range_y);
        MouseHostMoveTo(c.move_x, c.move_y);
        const Regs where = Call(0x03);
        EXPECT_EQ(static_cast<int16_t>(where.cx), c.after_move_x);
        EXPECT_EQ(static_cast<int16_t>(where.dx), c.after_move_y);
        // Setting the position is clamped the same way.
        CallWith(0x04, 0, Unsigned(c.move_x), Unsigned(c.move_y));
        EXPECT_EQ(MouseDriverX(), c.after_move_x);
        EXPECT_EQ(MouseDriverY(), c.after_move_y);
    }
}

// A program that polls the status between the hand's changes.
void ButtonThenPoll(int button, bool down) {
    HostButton(button, down);
    Call(0x03);
}

TEST_F(MouseDriverTest, PressAndReleaseDataCountPerButtonAndKeepTheLastPosition) {
    MouseHostMoveTo(10, 20);
    ButtonThenPoll(0, true);
    MouseHostMoveTo(30, 40);
    ButtonThenPoll(0, false);
    MouseHostMoveTo(50, 60);
    ButtonThenPoll(0, true);
    ButtonThenPoll(0, true);  // already down: no second press
    MouseHostMoveTo(70, 80);
    ButtonThenPoll(1, true);
    ButtonThenPoll(1, false);
    MouseHostMoveTo(90, 100);
    ButtonThenPoll(1, true);
    ButtonThenPoll(2, true);  // no third button

    EXPECT_EQ(Call(0x03).bx, 0b11);

    struct Case {
        const char* name;
        uint16_t function, button, count, x, y;
    };
    const Case cases[] = {
        {"left presses", 0x05, 0, 2, 50, 60},   {"left presses again", 0x05, 0, 0, 50, 60},
        {"left releases", 0x06, 0, 1, 30, 40},  {"right presses", 0x05, 1, 2, 90, 100},
        {"right releases", 0x06, 1, 1, 70, 80}, {"right releases again", 0x06, 1, 0, 70, 80},
        {"unknown button", 0x05, 2, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Regs out = CallWith(c.function, c.button, 0xAAAA, 0xAAAA);
        EXPECT_EQ(out.ax, 0b11);  // both buttons down now
        EXPECT_EQ(out.bx, c.count);
        EXPECT_EQ(out.cx, c.x);
        EXPECT_EQ(out.dx, c.y);
    }

    // A reset forgets the counts but not which buttons are held.
    Call(0x00);
    EXPECT_EQ(CallWith(0x06, 0, 0, 0).bx, 0);
    EXPECT_EQ(Call(0x03).bx, 0b11);
    HostButton(0, false);
    EXPECT_EQ(Call(0x03).bx, 0b10);
}

// The rules of the hand's button changes, as a program sees them. Steps:
// 'd' 'u' left down and up, 'D' 'U' the right button, at the machine's time;
// 'm' and 'n' the hand moves the pointer to (50, 60) and (70, 80); 'P' the
// program sets it to (200, 100); '~' the time passes the shortest press;
// reads: '3' status, '5' left press data, '6' left release data, '7' right
// press data, each taking a millisecond. Answers: buttons@x,y for a status
// read, buttons/count@x,y of the last change for the others. The hand starts
// at (10, 20), the buttons up.
TEST_F(MouseDriverTest, ButtonChangeRules) {
    struct Case {
        const char* name;
        const char* steps;
        const char* answers;
    };
    const Case cases[] = {
        // A press and its release that come together (one batch of window
        // events, a tap) are both reported, the press for as long as the
        // shortest press from the read that showed it.
        {"quick click, status", "du33~3", "1@10,20 1@10,20 0@10,20 "},
        {"quick click, counts", "du5~6", "1/1@10,20 0/1@10,20 "},
        {"quick click held from the read that shows it", "du~33~3",
         "1@10,20 1@10,20 0@10,20 "},
        {"separate steps are not held", "d3u3", "1@10,20 0@10,20 "},
        {"a long press", "d3~u3", "1@10,20 0@10,20 "},
        // Moves wait behind a waiting change: a read never pairs a button
        // with where the pointer went after it changed.
        {"move at once after a quick click", "dum3~3", "1@10,20 0@50,60 "},
        {"moves in a row keep where they ended", "dumn3~36", "1@10,20 0@70,80 0/1@10,20 "},
        {"a move behind a release waiting for its report", "d3um3", "1@10,20 0@50,60 "},
        {"a move with nothing waiting", "dm35", "1@50,60 1/1@10,20 "},
        // A second press of a held button is none; a new press after a
        // quick click lets its held release go first.
        {"second press of a held button", "dd3u3", "1@10,20 0@10,20 "},
        {"double click in one batch", "dudu3333~3", "1@10,20 0@10,20 1@10,20 1@10,20 0@10,20 "},
        {"both buttons in one batch", "dDuU3~3", "3@10,20 0@10,20 "},
        {"a change of the other button waits behind", "duD33~3", "1@10,20 1@10,20 2@10,20 "},
        {"right click read by the left count", "DU557~3", "2/0@0,0 2/0@0,0 2/1@10,20 0@10,20 "},
        // A press the program moved the pointer from: the press data keep
        // where it went down; hand motion made before the program's move is
        // overtaken by it.
        {"program moves a held press", "d3P35", "1@10,20 1@200,100 1/1@10,20 "},
        {"program move overtakes waiting motion", "dum3P~36",
         "1@10,20 0@200,100 0/1@200,100 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ": " + c.steps);
        Call(0x00);
        HostButton(0, false);
        HostButton(1, false);
        now_us += kShortestPressUs;
        MouseHostMoveTo(10, 20);
        Call(0x03);
        CallWith(0x05, 0, 0, 0);
        CallWith(0x06, 0, 0, 0);
        CallWith(0x05, 1, 0, 0);
        std::string answers;
        for (const char* step = c.steps; *step != '\0'; ++step) {
            switch (*step) {
                case 'd':
                case 'u':
                    HostButton(0, *step == 'd');
                    break;
                case 'D':
                case 'U':
                    HostButton(1, *step == 'D');
                    break;
                case 'm':
                    MouseHostMoveTo(50, 60);
                    break;
                case 'n':
                    MouseHostMoveTo(70, 80);
                    break;
                case 'P':
                    CallWith(0x04, 0, 200, 100);
                    break;
                case '~':
                    now_us += kShortestPressUs;
                    break;
                case '3': {
                    const Regs out = Call(0x03);
                    answers += std::to_string(out.bx) + "@" + std::to_string(out.cx) + "," +
                               std::to_string(out.dx) + " ";
                    break;
                }
                default: {
                    const uint16_t function = *step == '6' ? 0x06 : 0x05;
                    const uint16_t button = *step == '7' ? 1 : 0;
                    const Regs out = CallWith(function, button, 0, 0);
                    answers += std::to_string(out.ax) + "/" + std::to_string(out.bx) + "@" +
                               std::to_string(out.cx) + "," + std::to_string(out.dx) + " ";
                    break;
                }
            }
        }
        EXPECT_EQ(answers, c.answers);
    }
}

// The motion counters get the whole of the hand's motion once the moves
// that waited are taken.
TEST_F(MouseDriverTest, MovesBehindAWaitingChangeStillCountTheirMotion) {
    MouseHostMoveTo(10, 20);
    Call(0x0B);
    HostButton(0, true);
    HostButton(0, false);
    MouseHostMoveTo(50, 60);
    MouseHostMoveTo(90, 100);
    Call(0x03);
    now_us += kShortestPressUs;
    const Regs motion = Call(0x0B);
    EXPECT_EQ(static_cast<int16_t>(motion.cx), 80);
    EXPECT_EQ(static_cast<int16_t>(motion.dx), 160);
}

// A host that sleeps while the program idles is told when a held release
// will go.
TEST_F(MouseDriverTest, HeldReleaseDueTimeIsKnownOnceThePressIsShown) {
    EXPECT_EQ(MouseHeldReleaseDueUs(), 0u);
    HostButton(0, true);
    HostButton(0, false);
    EXPECT_EQ(MouseHeldReleaseDueUs(), 0u) << "not before a read has shown the press";
    Call(0x03);
    const uint64_t shown_us = now_us;
    EXPECT_EQ(MouseHeldReleaseDueUs(), shown_us + kShortestPressUs);
    now_us += kShortestPressUs;
    EXPECT_EQ(Call(0x03).bx, 0);
    EXPECT_EQ(MouseHeldReleaseDueUs(), 0u);
}

// A program that never reads the buttons does not hold the hand's changes
// for ever: past a bound the oldest are taken unseen, and the state read
// at last is where the hand left the buttons.
TEST_F(MouseDriverTest, UnreadButtonChangesAreBounded) {
    for (int i = 0; i < 1000; ++i) {
        HostButton(0, true);
        HostButton(0, false);
    }
    HostButton(0, true);
    int reads = 0;
    uint16_t last = 0xFFFF;
    uint16_t presses = 0;
    for (; reads < 100; ++reads) {
        const Regs out = CallWith(0x05, 0, 0, 0);
        presses = static_cast<uint16_t>(presses + out.bx);
        if (out.ax == last && out.bx == 0) {
            break;
        }
        last = out.ax;
    }
    EXPECT_LT(reads, 100);
    EXPECT_EQ(Call(0x03).bx, 1);
    EXPECT_EQ(presses, 1001);
}

TEST_F(MouseDriverTest, MotionCountersFollowTheMickeyRatioAndClearOnRead) {
    struct Case {
        const char* name;
        uint16_t horizontal_ratio, vertical_ratio;  // 0: leave the defaults
        int to_x, to_y;                             // host move from (320, 240)
        int16_t mickeys_x, mickeys_y;
    };
    const Case cases[] = {
        {"defaults: 8 and 16 per 8 pixels", 0, 0, 336, 248, 16, 16},
        {"leftwards and upwards", 0, 0, 300, 230, -20, -20},
        {"set ratio", 4, 32, 336, 248, 8, 32},
        {"fraction carried", 3, 8, 325, 240, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Call(0x00);
        MouseHostMoveTo(320, 240);
        Call(0x0B);
        if (c.horizontal_ratio != 0) {
            CallWith(0x0F, 0, c.horizontal_ratio, c.vertical_ratio);
        }
        MouseHostMoveTo(c.to_x, c.to_y);
        const Regs first = Call(0x0B);
        EXPECT_EQ(static_cast<int16_t>(first.cx), c.mickeys_x);
        EXPECT_EQ(static_cast<int16_t>(first.dx), c.mickeys_y);
        const Regs second = Call(0x0B);
        EXPECT_EQ(second.cx, 0);
        EXPECT_EQ(second.dx, 0);
    }

    // 5 pixels at 3 per 8 are 15/8 mickeys: 1 at once, the 7/8 left over
    // make a whole one with the next pixel.
    MouseHostMoveTo(326, 240);
    EXPECT_EQ(Call(0x0B).cx, 1);

    // The hand's motion counts even where the pointer stops at a range edge.
    Call(0x00);
    MouseHostMoveTo(320, 240);
    CallWith(0x07, 0, 0, 330);
    Call(0x0B);
    MouseHostMoveTo(400, 240);
    EXPECT_EQ(MouseDriverX(), 330);
    EXPECT_EQ(Call(0x0B).cx, 80);
}

TEST_F(MouseDriverTest, ReadsPollTheHostFirst) {
    static int polls = 0;
    polls = 0;
    SetMousePollHook([] {
        ++polls;
        MouseHostMoveTo(11, 22);
        return TestPoll();
    });
    struct Case {
        uint16_t function;
        bool polls;
    };
    const Case cases[] = {{0x01, false}, {0x02, false}, {0x03, true}, {0x04, false},
                          {0x05, true},  {0x06, true},  {0x0B, true}, {0x24, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("function " + std::to_string(c.function));
        polls = 0;
        Call(c.function);
        EXPECT_EQ(polls, c.polls ? 1 : 0);
    }
    MouseHostMoveTo(300, 300);
    const Regs where = Call(0x03);
    EXPECT_EQ(where.cx, 11);
    EXPECT_EQ(where.dx, 22);
}

// A window brings the host pointer to where a program put the driver's, and
// the jump it makes there is no motion of the hand.
TEST_F(MouseDriverTest, ProgramMovesReachTheHostAndItsWarpCountsNoMotion) {
    static std::vector<std::pair<int, int>> moves;
    moves.clear();
    SetMouseMoveHook([](int x, int y) { moves.emplace_back(x, y); });
    CallWith(0x07, 0, 10, 600);
    CallWith(0x04, 0, 700, 100);  // beyond the range: the hook hears the clamped place
    CallWith(0x03, 0, 0, 0);
    CallWith(0x01, 0, 0, 0);  // neither a read nor a show moves the pointer
    ASSERT_EQ(moves, (std::vector<std::pair<int, int>>{{600, 100}}));

    MouseHostMoveTo(50, 50);
    Call(0x0B);
    CallWith(0x04, 0, 400, 300);
    MouseHostWarpedTo(400, 300);
    MouseHostMoveTo(400, 300);  // the warp's own motion event
    const Regs still = Call(0x0B);
    EXPECT_EQ(still.cx, 0);
    EXPECT_EQ(still.dx, 0);
    MouseHostMoveTo(408, 300);  // the hand goes on from there
    EXPECT_EQ(MouseDriverX(), 408);
    EXPECT_EQ(static_cast<int16_t>(Call(0x0B).cx), 8);
}

// One row of four cells, one per combination of the two masks; the rest of
// the shape lets the screen through.
TEST_F(MouseDriverTest, PointerCombinesScreenAndCursorMasksAtTheHotSpot) {
    std::array<uint16_t, 16> screen_mask = Filled(0xFFFF);
    std::array<uint16_t, 16> cursor_mask = Filled(0x0000);
    // Row 3, columns 5..8:  keep, black, white, invert.
    screen_mask[3] = static_cast<uint16_t>(~((0x8000 >> 6) | (0x8000 >> 7)));
    cursor_mask[3] = static_cast<uint16_t>((0x8000 >> 7) | (0x8000 >> 8));
    SetShape(2, 1, screen_mask, cursor_mask);
    CallWith(0x04, 0, 100, 50);
    Call(0x01);

    std::vector<uint8_t> picture(kScreenWidth * kScreenHeight);
    for (int i = 0; i < kScreenWidth * kScreenHeight; ++i) {
        picture[i] = static_cast<uint8_t>((i * 7 + i / kScreenWidth) % 16);
    }
    const std::vector<uint8_t> before = picture;
    MouseComposePointer(picture.data());

    // The shape's top left is at (100 - 2, 50 - 1); row 3 is screen row 52.
    const int row_start = 52 * kScreenWidth + 98;
    struct Case {
        const char* name;
        int column;
        uint8_t expected;
    };
    const Case cases[] = {
        {"screen 1 cursor 0 keeps", 5, before[row_start + 5]},
        {"screen 0 cursor 0 is black", 6, 0},
        {"screen 0 cursor 1 is white", 7, 15},
        {"screen 1 cursor 1 inverts", 8, static_cast<uint8_t>(before[row_start + 8] ^ 15)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(picture[row_start + c.column], c.expected);
    }
    for (int i = 0; i < kScreenWidth * kScreenHeight; ++i) {
        if (i < row_start + 6 || i > row_start + 8) {
            ASSERT_EQ(picture[i], before[i])
                << "pixel (" << i % kScreenWidth << ", " << i / kScreenWidth << ")";
        }
    }
}

TEST_F(MouseDriverTest, PointerIsClippedAtTheScreenEdges) {
    struct Case {
        const char* name;
        int x, y, hot_x, hot_y;
        int left, top, right, bottom;  // the black pixels expected
    };
    const Case cases[] = {
        {"inside", 300, 200, 0, 0, 300, 200, 315, 215},
        {"top left with hot spot inside", 0, 0, 2, 1, 0, 0, 13, 14},
        {"bottom right corner", 639, 479, 0, 0, 639, 479, 639, 479},
        {"hot spot beyond the shape", 639, 479, -10, -12, -1, -1, -1, -1},
        {"hot spot past bottom right", 0, 0, 20, 20, -1, -1, -1, -1},
        {"hot spot at bottom right of the shape", 5, 3, 15, 15, 0, 0, 5, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Call(0x00);
        SetShape(c.hot_x, c.hot_y, Filled(0x0000), Filled(0x0000));
        Call(0x01);
        CallWith(0x04, 0, Unsigned(c.x), Unsigned(c.y));

        constexpr size_t kGuard = 64;
        std::vector<uint8_t> memory(kGuard + kScreenWidth * kScreenHeight + kGuard, kBackground);
        MouseComposePointer(memory.data() + kGuard);
        for (size_t i = 0; i < kGuard; ++i) {
            ASSERT_EQ(memory[i], kBackground) << "written before the picture";
            ASSERT_EQ(memory[memory.size() - 1 - i], kBackground) << "written after it";
        }
        int black = 0;
        for (int y = 0; y < kScreenHeight; ++y) {
            for (int x = 0; x < kScreenWidth; ++x) {
                const bool inside = x >= c.left && x <= c.right && y >= c.top && y <= c.bottom;
                const uint8_t pixel = memory[kGuard + y * kScreenWidth + x];
                black += pixel == 0 ? 1 : 0;
                if (inside != (pixel == 0)) {
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << int{pixel};
                    y = kScreenHeight;
                    break;
                }
            }
        }
        const int expected = c.left < 0 ? 0 : (c.right - c.left + 1) * (c.bottom - c.top + 1);
        EXPECT_EQ(black, expected);
    }
}

TEST_F(MouseDriverTest, DefaultArrowHasItsTipAtTheHotSpotInBlackAndWhite) {
    CallWith(0x04, 0, 200, 100);
    Call(0x01);
    const std::vector<uint8_t> picture = Composed();
    int black = 0;
    int white = 0;
    for (int y = 0; y < kScreenHeight; ++y) {
        for (int x = 0; x < kScreenWidth; ++x) {
            const uint8_t pixel = picture[y * kScreenWidth + x];
            if (pixel == kBackground) {
                continue;
            }
            SCOPED_TRACE("pixel (" + std::to_string(x) + ", " + std::to_string(y) + ")");
            EXPECT_TRUE(x >= 200 && x < 216 && y >= 100 && y < 116);
            EXPECT_TRUE(pixel == 0 || pixel == 15);
            black += pixel == 0 ? 1 : 0;
            white += pixel == 15 ? 1 : 0;
        }
    }
    EXPECT_EQ(picture[100 * kScreenWidth + 200], 0);
    EXPECT_GT(black, 0);
    EXPECT_GT(white, 0);
}

TEST_F(MouseDriverTest, ShapeGenerationRisesWhenTheShapeMayHaveChanged) {
    struct Case {
        const char* name;
        void (*call)();
        bool rises;
    };
    const Case cases[] = {
        {"shape set", [] { SetShape(0, 0, Filled(0), Filled(0)); }, true},
        {"reset brings the arrow back", [] { Call(0x00); }, true},
        {"software reset", [] { Call(0x21); }, true},
        {"show", [] { Call(0x01); }, false},
        {"read position", [] { Call(0x03); }, false},
        {"host move", [] { MouseHostMoveTo(3, 4); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const uint64_t before = MousePointerShapeGeneration();
        c.call();
        EXPECT_EQ(MousePointerShapeGeneration() != before, c.rises);
    }
}

TEST_F(MouseDriverTest, HiddenPointerLeavesThePictureAlone) {
    SetShape(0, 0, Filled(0x0000), Filled(0xFFFF));
    const std::vector<uint8_t> untouched(kScreenWidth * kScreenHeight, kBackground);
    EXPECT_EQ(Composed(), untouched);
    Call(0x01);
    EXPECT_NE(Composed(), untouched);
    Call(0x02);
    EXPECT_EQ(Composed(), untouched);
}

TEST_F(MouseDriverTest, PointerNeverReachesScreenMemory) {
    ResetGraphics();
    SetInstalledAdapter(VGA);
    registerbgidriver(&EGAVGA_driver);
    test_support::OpenVga();
    ASSERT_EQ(graphresult(), grOk);
    setfillstyle(SOLID_FILL, kBackground);
    bar(0, 0, kScreenWidth - 1, kScreenHeight - 1);
    const std::vector<uint8_t> screen(ScreenPixels(),
                                      ScreenPixels() + kScreenWidth * kScreenHeight);

    SetShape(0, 0, Filled(0x0000), Filled(0xFFFF));  // solid white
    Call(0x01);
    CallWith(0x04, 0, 40, 30);
    MouseHostMoveTo(41, 31);
    std::vector<uint8_t> shown = screen;
    MouseComposePointer(shown.data());

    EXPECT_EQ(shown[31 * kScreenWidth + 41], 15);
    EXPECT_EQ(getpixel(41, 31), kBackground);
    EXPECT_TRUE(std::equal(screen.begin(), screen.end(), ScreenPixels()));
    closegraph();
}

TEST_F(MouseDriverTest, ConditionalHideAreaHidesUntilTheNextShow) {
    struct Case {
        const char* name;
        int left, top, right, bottom;  // CX, DX, SI, DI; pointer box is 100..115
        bool hidden_at_once;
    };
    const Case cases[] = {
        {"far away", 300, 300, 310, 310, false},
        {"touching the right edge", 115, 0, 200, 200, true},
        {"one pixel beyond the right edge", 116, 0, 200, 200, false},
        {"touching the bottom edge", 0, 115, 200, 200, true},
        {"edges given backwards", 200, 200, 110, 110, true},
        {"one pixel before the left edge", 0, 0, 99, 99, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Call(0x00);
        SetShape(0, 0, Filled(0x0000), Filled(0xFFFF));
        Call(0x01);
        CallWith(0x04, 0, 100, 100);
        Regs area;
        area.cx = Unsigned(c.left);
        area.dx = Unsigned(c.top);
        area.si = Unsigned(c.right);
        area.di = Unsigned(c.bottom);
        Call(0x10, area);
        EXPECT_EQ(MousePointerShown(), !c.hidden_at_once);
    }

    // Entering the area hides the pointer, leaving it does not bring it back;
    // a show does, without counting as a show beyond zero.
    Call(0x00);
    Call(0x01);
    MouseHostMoveTo(10, 10);
    Regs area;
    area.cx = 300;
    area.dx = 300;
    area.si = 310;
    area.di = 310;
    Call(0x10, area);
    EXPECT_TRUE(MousePointerShown());
    MouseHostMoveTo(305, 305);
    EXPECT_FALSE(MousePointerShown());
    MouseHostMoveTo(10, 10);
    EXPECT_FALSE(MousePointerShown());
    Call(0x01);
    EXPECT_TRUE(MousePointerShown());
    MouseHostMoveTo(305, 305);
    EXPECT_TRUE(MousePointerShown()) << "the show call removed the area";
    Call(0x02);
    EXPECT_FALSE(MousePointerShown());
}

TEST(MouseNoDriverTest, ResetAnswersZeroAndReadsOnlyPoll) {
    MemoryReset();
    RemoveAllServices();
    MouseDriverInstall(false);
    static int polls = 0;
    SetMousePollHook([] {
        ++polls;
        return TestPoll();
    });

    EXPECT_EQ(Call(0x00).ax, 0);
    struct Case {
        uint16_t function;
        bool polls;
    };
    // A program waiting on the buttons must still let the machine run: every
    // read polls, although nothing answers it.
    const Case cases[] = {{0x01, false}, {0x03, true},  {0x05, true},  {0x06, true},
                          {0x0B, true},  {0x1F, false}, {0x21, false}, {0x24, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("function " + std::to_string(c.function));
        polls = 0;
        Regs in;
        in.bx = 0x1111;
        in.cx = 0x2222;
        in.dx = 0x3333;
        const Regs out = Call(c.function, in);
        EXPECT_EQ(out.ax, c.function);
        EXPECT_EQ(out.bx, 0x1111);
        EXPECT_EQ(out.cx, 0x2222);
        EXPECT_EQ(out.dx, 0x3333);
        EXPECT_EQ(polls, c.polls ? 1 : 0);
    }
    SetMousePollHook(nullptr);
    MouseHostMoveTo(5, 5);
    HostButton(0, true);
    EXPECT_FALSE(MousePointerShown());
    EXPECT_EQ(getvect(kMouseVector).segment, kMouseDriverSegment);

    // Installing with a mouse afterwards gives a working driver again.
    MouseDriverInstall(true);
    EXPECT_EQ(Call(0x00).ax, 0xFFFF);
}

}  // namespace
}  // namespace dospc
