// The mouse driver: the int 0x33 functions a DOS program calls, kept over the
// pointer position and buttons the host reports. The pointer is never drawn
// into screen memory; the host lays it over the shown picture.
#include "dospc/mouse/mouse.h"

#include <algorithm>
#include <array>
#include <deque>
#include <string_view>

#include "dospc/graphics/graphics.h"

namespace dospc {
namespace {

constexpr int kButtonCount = 2;
constexpr uint16_t kDriverInstalled = 0xFFFF;
constexpr uint16_t kNoDriver = 0x0000;

// Driver information (function 0x24): version 8.00 of a PS/2 mouse driver on
// the PS/2 auxiliary device's interrupt line.
constexpr uint16_t kDriverVersion = 0x0800;  // major in the high byte, minor in the low
constexpr uint8_t kMouseTypePs2 = 4;
constexpr uint8_t kMouseIrq = 12;

constexpr int kShapeSize_px = 16;
constexpr uint16_t kLeftmostPixelBit = 0x8000;  // mask words: MSB is the leftmost pixel
constexpr uint8_t kAllColourBits = 0x0F;

constexpr uint16_t kDefaultHorizontalMickeysPer8Pixels = 8;
constexpr uint16_t kDefaultVerticalMickeysPer8Pixels = 16;
constexpr uint16_t kDefaultDoubleSpeed_mickeys_per_s = 64;
// Button changes the program has not been shown yet. A program that never
// reads the buttons must not make the queue grow without end: past this the
// oldest change is taken without waiting.
constexpr std::size_t kMaxPendingButtonChanges = 32;

struct CursorShape {
    std::array<uint16_t, kShapeSize_px> screen_mask{};
    std::array<uint16_t, kShapeSize_px> cursor_mask{};
    int hot_x_px = 0;
    int hot_y_px = 0;
};

// The driver's own pointer until a program sets one: '#' black, 'o' white,
// '.' the screen shows through. Hot spot at the tip.
constexpr std::array<std::string_view, kShapeSize_px> kArrowPicture = {
    "##..............",  //
    "#o#.............",  //
    "#oo#............",  //
    "#ooo#...........",  //
    "#oooo#..........",  //
    "#ooooo#.........",  //
    "#oooooo#........",  //
    "#ooooooo#.......",  //
    "#oooooooo#......",  //
    "#ooooo#####.....",  //
    "#oo#oo#.........",  //
    "#o##ooo#........",  //
    "##..#oo#........",  //
    ".....#oo#.......",  //
    ".....#oo#.......",  //
    "......##........",  //
};

static_assert(std::all_of(kArrowPicture.begin(), kArrowPicture.end(),
                          [](std::string_view row) { return row.size() == kShapeSize_px; }));

constexpr CursorShape ShapeFromPicture(const std::array<std::string_view, kShapeSize_px>& rows) {
    CursorShape shape;
    for (int row = 0; row < kShapeSize_px; ++row) {
        for (int column = 0; column < kShapeSize_px; ++column) {
            const auto bit = static_cast<uint16_t>(kLeftmostPixelBit >> column);
            switch (rows[row][column]) {
                case '.':
                    shape.screen_mask[row] |= bit;
                    break;
                case 'o':
                    shape.cursor_mask[row] |= bit;
                    break;
                default:
                    break;  // '#': both masks clear give black
            }
        }
    }
    return shape;
}

constexpr CursorShape kDefaultArrow = ShapeFromPicture(kArrowPicture);

struct TextCursor {
    uint16_t type = 0;  // 0 software, 1 hardware
    uint16_t screen_mask_or_first_line = 0xFFFF;
    uint16_t cursor_mask_or_last_line = 0x7700;
};

// What function 5 or 6 reports for one button.
struct ButtonEvents {
    uint16_t count = 0;  // since the last report, wraps like a 16-bit counter
    int x_px = 0;        // position of the last one
    int y_px = 0;
};

struct ButtonHistory {
    ButtonEvents presses{};
    ButtonEvents releases{};
};

// What the hand did while the program had not yet seen an earlier button
// change: one button going down or up, or the pointer moved to (x, y).
struct HostEvent {
    enum class Kind { kButton, kMove } kind = Kind::kButton;
    int button = 0;
    bool down = false;
    // A release that came before the program was shown its press.
    bool quick = false;
    int x_px = 0;
    int y_px = 0;
};

struct PixelArea {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

struct DriverState {
    bool present = false;
    bool enabled = true;
    int visibility = -1;  // 0: shown; every hide lowers it, every show raises it up to 0
    int x_px = kScreenWidth / 2;
    int y_px = kScreenHeight / 2;
    PixelArea range{0, 0, kScreenWidth - 1, kScreenHeight - 1};
    uint16_t buttons_down = 0;         // bit 0 left, bit 1 right
    int host_x_px = kScreenWidth / 2;  // where the host last put the pointer, unclamped
    int host_y_px = kScreenHeight / 2;
    std::array<ButtonHistory, kButtonCount> button_history{};
    // The host's button changes wait here, in order, while the program has
    // not yet been shown the last change of the same button (by the status
    // or a press or release count): a press and its release that arrive
    // together would otherwise cancel out before a program that reads the
    // state could see them. Moves made meanwhile wait behind them, so that a
    // status read never pairs a button state with where the pointer went
    // after it changed.
    std::deque<HostEvent> pending_changes;
    std::array<bool, kButtonCount> change_unreported{};
    // When a report first showed the program each button's press.
    std::array<uint64_t, kButtonCount> press_shown_us{};
    uint64_t now_us = 0;  // the machine's time, as last given
    CursorShape shape = kDefaultArrow;
    TextCursor text_cursor{};
    // Motion since the last read of the counters, in eighths of a mickey so
    // that ratios that are not multiples of 8 lose nothing.
    int64_t motion_x_eighth_mickeys = 0;
    int64_t motion_y_eighth_mickeys = 0;
    uint16_t horizontal_mickeys_per_8px = kDefaultHorizontalMickeysPer8Pixels;
    uint16_t vertical_mickeys_per_8px = kDefaultVerticalMickeysPer8Pixels;
    uint16_t event_mask = 0;
    FarAddress event_handler{};  // stored only: this driver calls no handler
    bool light_pen_emulation = true;
    bool hide_area_active = false;
    PixelArea hide_area{};
    bool hidden_by_area = false;  // latched until the next show call
    uint16_t double_speed_mickeys_per_s = kDefaultDoubleSpeed_mickeys_per_s;
};

DriverState state{};
MousePollHook poll_hook = nullptr;
MouseMoveHook move_hook = nullptr;
uint64_t shape_generation = 0;  // outlives resets: the host compares it across them

void PollHost() {
    if (poll_hook != nullptr) {
        state.now_us = poll_hook();
    }
}

int16_t Signed(uint16_t word) {
    return static_cast<int16_t>(word);
}
uint16_t Word(int64_t value) {
    return static_cast<uint16_t>(value);
}

PixelArea Ordered(int left, int top, int right, int bottom) {
    return {std::min(left, right), std::min(top, bottom), std::max(left, right),
            std::max(top, bottom)};
}

// The pointer hides as soon as any pixel of its 16 x 16 box meets the area.
void CheckHideArea() {
    if (!state.hide_area_active || state.hidden_by_area) {
        return;
    }
    const int left = state.x_px - state.shape.hot_x_px;
    const int top = state.y_px - state.shape.hot_y_px;
    const int right = left + kShapeSize_px - 1;
    const int bottom = top + kShapeSize_px - 1;
    const PixelArea& area = state.hide_area;
    state.hidden_by_area =
        left <= area.right && right >= area.left && top <= area.bottom && bottom >= area.top;
}

void MoveClamped(int x_px, int y_px) {
    state.x_px = std::clamp(x_px, state.range.left, state.range.right);
    state.y_px = std::clamp(y_px, state.range.top, state.range.bottom);
    CheckHideArea();
}

// Functions 0 and 0x21. What the hand does (buttons held, where the host
// pointer is) survives, and a disabled driver stays disabled; everything a
// program set goes back to its default.
void ResetSoftware() {
    const DriverState before = state;
    state = DriverState{};
    state.present = true;
    state.enabled = before.enabled;
    state.buttons_down = before.buttons_down;
    state.pending_changes = before.pending_changes;
    state.change_unreported = before.change_unreported;
    state.press_shown_us = before.press_shown_us;
    state.now_us = before.now_us;
    state.host_x_px = before.host_x_px;
    state.host_y_px = before.host_y_px;
    ++shape_generation;
}

int64_t TakeWholeMickeys(int64_t* eighths) {
    const int64_t whole = *eighths / 8;  // truncates toward zero; the rest waits
    *eighths -= whole * 8;
    return whole;
}

void ApplyHostMove(int x, int y) {
    // Mickeys count the motion of the hand, so motion beyond a range edge counts.
    state.motion_x_eighth_mickeys +=
        int64_t{x - state.host_x_px} * state.horizontal_mickeys_per_8px;
    state.motion_y_eighth_mickeys += int64_t{y - state.host_y_px} * state.vertical_mickeys_per_8px;
    state.host_x_px = x;
    state.host_y_px = y;
    MoveClamped(x, y);
}

// Where the pointer is now is where the change happened: the moves before
// it in the queue have been taken.
void ApplyButtonChange(int button, bool down) {
    state.buttons_down ^= static_cast<uint16_t>(1u << button);
    ButtonHistory& history = state.button_history[button];
    ButtonEvents& events = down ? history.presses : history.releases;
    ++events.count;
    events.x_px = state.x_px;
    events.y_px = state.y_px;
    state.change_unreported[button] = true;
}

// A held release goes once its press has been shown this long.
uint64_t QuickReleaseDueUs(const HostEvent& release) {
    return state.press_shown_us[release.button] + kShortestPressUs;
}

bool ChangeWaits(const HostEvent& change) {
    if (state.pending_changes.size() > kMaxPendingButtonChanges) {
        return false;
    }
    return state.change_unreported[change.button] ||
           (change.quick && state.now_us < QuickReleaseDueUs(change));
}

// Events are taken in order, a button change once the program has seen the
// last one of its button and a quick release once its press has lasted.
void TakePendingButtonChanges() {
    while (!state.pending_changes.empty()) {
        const HostEvent& event = state.pending_changes.front();
        if (event.kind == HostEvent::Kind::kMove) {
            ApplyHostMove(event.x_px, event.y_px);
        } else if (ChangeWaits(event)) {
            return;
        } else {
            ApplyButtonChange(event.button, event.down);
        }
        state.pending_changes.pop_front();
    }
}

// The button state as the program is about to be told it.
uint16_t ReportedButtons() {
    for (int button = 0; button < kButtonCount; ++button) {
        if (state.change_unreported[button] && (state.buttons_down & (1u << button)) != 0) {
            state.press_shown_us[button] = state.now_us;
        }
    }
    state.change_unreported.fill(false);
    return state.buttons_down;
}

// The program has not yet been shown the button's last press.
bool PressUnshown(int button) {
    for (auto event = state.pending_changes.rbegin(); event != state.pending_changes.rend();
         ++event) {
        if (event->kind == HostEvent::Kind::kButton && event->button == button) {
            return event->down;
        }
    }
    return state.change_unreported[button] && (state.buttons_down & (1u << button)) != 0;
}

// Hand motion that came before a program's own move is overtaken by it, as
// with a driver that keeps no queue; its mickeys still count.
void DropWaitingMoves() {
    std::erase_if(state.pending_changes, [](const HostEvent& event) {
        if (event.kind != HostEvent::Kind::kMove) {
            return false;
        }
        state.motion_x_eighth_mickeys +=
            int64_t{event.x_px - state.host_x_px} * state.horizontal_mickeys_per_8px;
        state.motion_y_eighth_mickeys +=
            int64_t{event.y_px - state.host_y_px} * state.vertical_mickeys_per_8px;
        state.host_x_px = event.x_px;
        state.host_y_px = event.y_px;
        return true;
    });
}

// Where the buttons will stand once every pending change is taken.
uint16_t ButtonsAfterPendingChanges() {
    uint16_t buttons = state.buttons_down;
    for (const HostEvent& event : state.pending_changes) {
        if (event.kind == HostEvent::Kind::kButton) {
            buttons ^= static_cast<uint16_t>(1u << event.button);
        }
    }
    return buttons;
}

// Functions 5 and 6.
//   in   BX  button (0 left, 1 right)
//   out  AX  buttons down now (bit 0 left, bit 1 right)
//        BX  events of that button since the last call (then cleared)
//        CX  x, DX  y of the last one; 0 for an unknown button
void ReportButtonEvents(Regs* regs, ButtonEvents ButtonHistory::*which) {
    const uint16_t button = regs->bx;
    regs->ax = ReportedButtons();
    if (button >= kButtonCount) {
        regs->bx = regs->cx = regs->dx = 0;
        return;
    }
    ButtonEvents& events = state.button_history[button].*which;
    regs->bx = events.count;
    regs->cx = Word(events.x_px);
    regs->dx = Word(events.y_px);
    events.count = 0;
}

// Functions 7 and 8.
//   in   CX  minimum;  DX  maximum  (swapped when minimum > maximum)
// The pointer is clamped into the new range at once.
void SetRange(const Regs& regs, int* minimum, int* maximum) {
    *minimum = std::min(Signed(regs.cx), Signed(regs.dx));
    *maximum = std::max(Signed(regs.cx), Signed(regs.dx));
    MoveClamped(state.x_px, state.y_px);
}

void LoadShape(const Regs& regs) {
    CursorShape shape;
    shape.hot_x_px = Signed(regs.bx);
    shape.hot_y_px = Signed(regs.cx);
    for (int row = 0; row < kShapeSize_px; ++row) {
        // Offsets wrap within the segment, as the 8086 addresses them.
        shape.screen_mask[row] = PeekWord(regs.es, static_cast<uint16_t>(regs.dx + 2 * row));
        shape.cursor_mask[row] =
            PeekWord(regs.es, static_cast<uint16_t>(regs.dx + 2 * (kShapeSize_px + row)));
    }
    state.shape = shape;
    ++shape_generation;
    CheckHideArea();
}

// The functions that read what the hand does. Each one is an input poll,
// with or without a driver: a program waiting on the buttons of a machine
// without a mouse must still let time pass and the window live.
bool ReadsInput(uint16_t function) {
    switch (function) {
        case 0x03:  // position and buttons
        case 0x05:  // button press data
        case 0x06:  // button release data
        case 0x0B:  // motion counters
            return true;
        default:
            return false;
    }
}

// What stands at the vector when there is no mouse.
void AbsentService(Regs* regs) {
    switch (regs->ax) {
        case 0x00:  // reset
            // out  AX  0: no driver
            regs->ax = kNoDriver;
            break;
        default:  // nothing else answers
            break;
    }
}

}  // namespace

void MouseDriverInstall(bool present) {
    state = DriverState{};
    state.present = present;
    ++shape_generation;
    InstallService(kMouseVector, {kMouseDriverSegment, 0x0000}, MouseService);
}

void SetMousePollHook(MousePollHook hook) {
    poll_hook = hook;
}

void SetMouseMoveHook(MouseMoveHook hook) {
    move_hook = hook;
}

void MouseService(Regs* regs) {
    if (ReadsInput(regs->ax)) {
        PollHost();
        TakePendingButtonChanges();
    }
    if (!state.present) {
        AbsentService(regs);
        return;
    }
    switch (regs->ax) {
        case 0x00:  // reset
        case 0x21:  // software reset
            // out  AX  FFFFh installed;  BX  number of buttons
            ResetSoftware();
            regs->ax = kDriverInstalled;
            regs->bx = kButtonCount;
            break;
        case 0x01:  // show pointer
            state.hide_area_active = false;
            state.hidden_by_area = false;
            if (state.visibility < 0) {
                ++state.visibility;
            }
            break;
        case 0x02:  // hide pointer
            --state.visibility;
            break;
        case 0x03:  // position and buttons
            // out  BX  bit 0 left down, bit 1 right down;  CX  x;  DX  y
            regs->bx = ReportedButtons();
            regs->cx = Word(state.x_px);
            regs->dx = Word(state.y_px);
            break;
        case 0x04:  // set position
            // in   CX  x;  DX  y  (clamped to the ranges)
            DropWaitingMoves();
            MoveClamped(Signed(regs->cx), Signed(regs->dx));
            if (move_hook != nullptr) {
                move_hook(state.x_px, state.y_px);
            }
            break;
        case 0x05:  // button press data
            ReportButtonEvents(regs, &ButtonHistory::presses);
            break;
        case 0x06:  // button release data
            ReportButtonEvents(regs, &ButtonHistory::releases);
            break;
        case 0x07:  // horizontal range
            SetRange(*regs, &state.range.left, &state.range.right);
            break;
        case 0x08:  // vertical range
            SetRange(*regs, &state.range.top, &state.range.bottom);
            break;
        case 0x09:  // graphics cursor shape
            // in   BX  hot spot x;  CX  hot spot y  (signed)
            //      ES:DX  16 screen-mask words, then 16 cursor-mask words
            LoadShape(*regs);
            break;
        case 0x0A:  // text cursor
            // in   BX  0 software, 1 hardware
            //      CX  screen mask or first scan line;  DX  cursor mask or last
            state.text_cursor = {regs->bx, regs->cx, regs->dx};
            break;
        case 0x0B:  // motion counters
            // out  CX  horizontal, DX  vertical mickeys since the last call
            regs->cx = Word(TakeWholeMickeys(&state.motion_x_eighth_mickeys));
            regs->dx = Word(TakeWholeMickeys(&state.motion_y_eighth_mickeys));
            break;
        case 0x0C:  // event handler
            // in   CX  event mask;  ES:DX  handler
            state.event_mask = regs->cx;
            state.event_handler = {regs->es, regs->dx};
            break;
        case 0x0D:  // light-pen emulation on
            state.light_pen_emulation = true;
            break;
        case 0x0E:  // light-pen emulation off
            state.light_pen_emulation = false;
            break;
        case 0x0F:  // mickey to pixel ratio
            // in   CX  horizontal, DX  vertical mickeys per 8 pixels
            state.horizontal_mickeys_per_8px = regs->cx;
            state.vertical_mickeys_per_8px = regs->dx;
            break;
        case 0x10:  // conditional hide area
            // in   CX  left;  DX  top;  SI  right;  DI  bottom
            state.hide_area =
                Ordered(Signed(regs->cx), Signed(regs->dx), Signed(regs->si), Signed(regs->di));
            state.hide_area_active = true;
            CheckHideArea();
            break;
        case 0x13:  // double-speed threshold
            // in   DX  mickeys per second; 0 restores the default
            state.double_speed_mickeys_per_s =
                regs->dx == 0 ? kDefaultDoubleSpeed_mickeys_per_s : regs->dx;
            break;
        case 0x1F:  // disable driver
            // out  AX  001Fh done
            state.enabled = false;
            regs->ax = 0x001F;
            break;
        case 0x20:  // enable driver
            state.enabled = true;
            break;
        case 0x24:  // driver information
            // out  BH  major, BL  minor version;  CH  mouse type;  CL  IRQ
            regs->bx = kDriverVersion;
            regs->cx = MakeWord(kMouseTypePs2, kMouseIrq);
            break;
        default:  // functions this driver does not offer: nothing changes
            break;
    }
}

void MouseHostMoveTo(int x, int y) {
    if (!state.present || !state.enabled) {
        return;
    }
    if (state.pending_changes.empty()) {
        ApplyHostMove(x, y);
        return;
    }
    // Behind a waiting change; moves in a row keep only where they ended,
    // which loses neither the position nor the mickeys.
    if (state.pending_changes.back().kind == HostEvent::Kind::kMove) {
        state.pending_changes.back().x_px = x;
        state.pending_changes.back().y_px = y;
        return;
    }
    state.pending_changes.push_back({HostEvent::Kind::kMove, 0, false, false, x, y});
}

void MouseHostWarpedTo(int x, int y) {
    state.host_x_px = x;
    state.host_y_px = y;
}

void MouseHostButton(int button, bool down, uint64_t now_us) {
    state.now_us = now_us;
    if (!state.present || !state.enabled || button < 0 || button >= kButtonCount) {
        return;
    }
    const auto bit = static_cast<uint16_t>(1u << button);
    if (((ButtonsAfterPendingChanges() & bit) != 0) == down) {
        return;
    }
    if (down) {
        for (HostEvent& event : state.pending_changes) {
            if (event.kind == HostEvent::Kind::kButton && event.button == button) {
                event.quick = false;
            }
        }
    }
    const bool quick = !down && PressUnshown(button);
    state.pending_changes.push_back({HostEvent::Kind::kButton, button, down, quick, 0, 0});
    TakePendingButtonChanges();
}

uint64_t MouseHeldReleaseDueUs() {
    for (const HostEvent& event : state.pending_changes) {
        if (event.kind == HostEvent::Kind::kButton) {
            return event.quick && !state.change_unreported[event.button] ? QuickReleaseDueUs(event)
                                                                         : 0;
        }
    }
    return 0;
}

bool MousePointerShown() {
    return state.present && state.enabled && state.visibility == 0 && !state.hidden_by_area;
}

void MouseComposePointer(uint8_t* indices) {
    if (!MousePointerShown()) {
        return;
    }
    const CursorShape& shape = state.shape;
    const int left = state.x_px - shape.hot_x_px;
    const int top = state.y_px - shape.hot_y_px;
    for (int row = 0; row < kShapeSize_px; ++row) {
        const int y = top + row;
        if (y < 0 || y >= kScreenHeight) {
            continue;
        }
        for (int column = 0; column < kShapeSize_px; ++column) {
            const int x = left + column;
            if (x < 0 || x >= kScreenWidth) {
                continue;
            }
            const auto bit = static_cast<uint16_t>(kLeftmostPixelBit >> column);
            const uint8_t keep = (shape.screen_mask[row] & bit) != 0 ? kAllColourBits : 0;
            const uint8_t flip = (shape.cursor_mask[row] & bit) != 0 ? kAllColourBits : 0;
            uint8_t& pixel = indices[y * kScreenWidth + x];
            pixel = static_cast<uint8_t>((pixel & keep) ^ flip);
        }
    }
}

uint64_t MousePointerShapeGeneration() {
    return shape_generation;
}

int MouseDriverX() {
    return state.x_px;
}

int MouseDriverY() {
    return state.y_px;
}

uint16_t MouseDriverButtons() {
    return state.buttons_down;
}

}  // namespace dospc
