// Key translation from SDL key and text events, as the window sees them.
#include "dospc/host/private/keyboard.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "dospc/bios/keys.h"

namespace dospc {

// GoogleTest finds this by the type of its argument, so it has to be in PcKey's namespace.
// std::hex stays in force on the stream, hence std::dec before the modifiers.
void PrintTo(const PcKey& key, std::ostream* os) {
    *os << "{scan 0x" << std::hex << int{key.scan} << ", char 0x" << int{key.character} << ", mods "
        << std::dec << int{key.mods} << "}";
}

namespace {

// kFlush stands for the end of one window pump, and kReset for the window losing the focus.
enum class Kind { kDown, kUp, kText, kFlush, kReset };

// One struct serves every kind of event: a key press uses the scan code, key code and modifiers, a
// text event just `text`, and the others carry nothing but their kind.
struct Event {
    Kind kind = Kind::kFlush;
    SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN;
    SDL_Keycode sym = 0;
    uint16_t mod = 0;
    std::string text;
};

Event Down(SDL_Scancode scancode, SDL_Keycode sym, uint16_t mod = KMOD_NONE) {
    return Event{.kind = Kind::kDown, .scancode = scancode, .sym = sym, .mod = mod, .text = {}};
}
Event Text(std::string text) {
    Event event;
    event.kind = Kind::kText;
    event.text = std::move(text);
    return event;
}
Event Marker(Kind kind) {
    Event event;
    event.kind = kind;
    return event;
}
// KeyUp is not told which key was released, so one shared marker does for every release. The
// markers must be defined above kKeyCases, which copies them while the file's globals are
// initialised in order.
const Event kUp = Marker(Kind::kUp);
const Event kFlush = Marker(Kind::kFlush);
const Event kReset = Marker(Kind::kReset);

// Holds what one run produced: the keys in the order they came out, and whether any key press
// asked for full screen.
struct Translation {
    std::vector<PcKey> keys;
    bool toggled_full_screen = false;
};

// Feeds the events as one window pump would, flushing at the end.
Translation Translate(const std::vector<Event>& events) {
    // A new translator for each run keeps a key still waiting for its text from leaking into the
    // next case.
    KeyTranslator translator;
    Translation run;
    for (const Event& event : events) {
        switch (event.kind) {
            case Kind::kDown: {
                SDL_Keysym keysym{};
                keysym.scancode = event.scancode;
                keysym.sym = event.sym;
                keysym.mod = event.mod;
                // The full-screen request comes back as the return value, not as a key, so it can
                // be told apart from what the program would read.
                if (translator.KeyDown(keysym, &run.keys) == HostAction::kToggleFullScreen) {
                    run.toggled_full_screen = true;
                }
                break;
            }
            case Kind::kUp:
                translator.KeyUp(&run.keys);
                break;
            case Kind::kText:
                translator.Text(event.text, &run.keys);
                break;
            case Kind::kFlush:
                translator.Flush(&run.keys);
                break;
            case Kind::kReset:
                translator.Reset();
                break;
        }
    }
    // A key held back for its text comes out here if no text came. Right Alt+F without text
    // depends on this: the focus-loss case, which resets first, shows that the press alone yields
    // nothing.
    translator.Flush(&run.keys);
    return run;
}

// `expected` is the complete list in order, so a key that comes out twice fails just as a missing
// one does.
struct KeyCase {
    const char* name;
    std::vector<Event> events;
    std::vector<PcKey> expected;
    bool toggles_full_screen = false;
};

constexpr uint8_t kNone = 0;

// Keys are written scan code, character, modifiers. The scan code follows the key's position, the
// character its text: the key at US Y with text z gives 0x15 and 'z'. With Ctrl or left Alt the
// press itself gives the key, and text that follows is dropped. Right Alt is decided by the text:
// F with text f, or with none, is Alt+F, while Q with text @ is a plain @ without the Alt
// modifier. Text without a code page 437 character gives no key at all.
const std::vector<KeyCase> kKeyCases = {
    {"plain letter from its text", {Down(SDL_SCANCODE_A, 'a'), Text("a")}, {{0x1E, 'a', kNone}}},
    {"shifted letter",
     {Down(SDL_SCANCODE_A, 'a', KMOD_LSHIFT), Text("A")},
     {{0x1E, 'A', kModShift}}},
    {"key repeat gives each repeat once",
     {Down(SDL_SCANCODE_A, 'a'), Text("a"), Down(SDL_SCANCODE_A, 'a'), Text("a")},
     {{0x1E, 'a', kNone}, {0x1E, 'a', kNone}}},
    {"Enter types CR without a text event",
     {Down(SDL_SCANCODE_RETURN, SDLK_RETURN)},
     {{0x1C, 13, kNone}}},
    {"keypad Enter is Enter", {Down(SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER)}, {{0x1C, 13, kNone}}},
    {"Esc, Tab, Backspace",
     {Down(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE), kUp, Down(SDL_SCANCODE_TAB, SDLK_TAB), kUp,
      Down(SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE)},
     {{0x01, 27, kNone}, {0x0F, 9, kNone}, {0x0E, 8, kNone}}},
    {"arrow and function keys have no character",
     {Down(SDL_SCANCODE_UP, SDLK_UP), Down(SDL_SCANCODE_F10, SDLK_F10),
      Down(SDL_SCANCODE_F12, SDLK_F12)},
     {{0x48, 0, kNone}, {0x44, 0, kNone}, {0x58, 0, kNone}}},
    {"Ctrl+letter goes at once", {Down(SDL_SCANCODE_C, 'c', KMOD_LCTRL)}, {{0x2E, 'c', kModCtrl}}},
    {"Ctrl+digit once though the layout also sends its text",
     {Down(SDL_SCANCODE_1, '1', KMOD_RCTRL), Text("1")},
     {{0x02, '1', kModCtrl}}},
    {"Alt+letter once though the layout also sends its text",
     {Down(SDL_SCANCODE_X, 'x', KMOD_LALT), Text("x")},
     {{0x2D, 'x', kModAlt}}},
    {"Ctrl+Alt+Del",
     {Down(SDL_SCANCODE_DELETE, SDLK_DELETE, KMOD_LCTRL | KMOD_LALT)},
     {{0x53, 0, kModCtrl | kModAlt}}},
    {"Alt+Enter toggles full screen and never reaches the program",
     {Down(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT), kUp},
     {},
     true},
    {"Right Alt on a layout without AltGr is Alt",
     {Down(SDL_SCANCODE_F, 'f', KMOD_RALT), Text("f")},
     {{0x21, 'f', kModAlt}}},
    {"Right Alt with no text at all is Alt",
     {Down(SDL_SCANCODE_F, 'f', KMOD_RALT)},
     {{0x21, 'f', kModAlt}}},
    {"modifier keys alone give nothing",
     {Down(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT),
      Down(SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_LCTRL),
      Down(SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK, KMOD_CAPS)},
     {}},
    {"keypad digit with Num Lock types the digit",
     {Down(SDL_SCANCODE_KP_1, SDLK_KP_1, KMOD_NUM), Text("1")},
     {{0x4F, '1', kNone}}},
    {"keypad digit without Num Lock is End",
     {Down(SDL_SCANCODE_KP_1, SDLK_KP_1)},
     {{0x4F, 0, kNone}}},
    {"pasted text takes US scan codes", {Text("hi")}, {{0x23, 'h', kNone}, {0x17, 'i', kNone}}},
    {"text of an input method arriving after the pump",
     {Down(SDL_SCANCODE_S, 's'), kFlush, kUp, Text("s")},
     {{0x1F, 's', kNone}}},
    {"focus loss forgets a key waiting for its text",
     {Down(SDL_SCANCODE_F, 'f', KMOD_RALT), kReset},
     {}},

    // German layout (QWERTZ): SDL scan codes are positions, key codes and
    // text follow the layout.
    {"German: the key at US Y types z",
     {Down(SDL_SCANCODE_Y, 'z'), Text("z")},
     {{0x15, 'z', kNone}}},
    {"German: a-umlaut in code page 437",
     {Down(SDL_SCANCODE_APOSTROPHE, 0xE4), Text("ä")},
     {{0x28, 0x84, kNone}}},
    {"German: AltGr+Q as Mode types @",
     {Down(SDL_SCANCODE_Q, 'q', KMOD_MODE), Text("@")},
     {{0x10, '@', kNone}}},
    {"German: AltGr+Q as Right Alt types @",
     {Down(SDL_SCANCODE_Q, 'q', KMOD_RALT), Text("@")},
     {{0x10, '@', kNone}}},
    {"German: AltGr+Shift+7 keeps Shift with the character",
     {Down(SDL_SCANCODE_7, '7', KMOD_RALT | KMOD_LSHIFT), Text("{")},
     {{0x08, '{', kModShift}}},
    {"German: the euro sign has no code page 437 character",
     {Down(SDL_SCANCODE_E, 'e', KMOD_RALT), Text("\u20AC")},
     {}},
    {"German: dead circumflex then e gives e-circumflex on the e key",
     {Down(SDL_SCANCODE_GRAVE, '^'), kFlush, kUp, Down(SDL_SCANCODE_E, 'e'), Text("ê")},
     {{0x12, 0x88, kNone}}},
};

TEST(KeyTranslatorTest, EventsBecomeEachKeyOnce) {
    for (const KeyCase& c : kKeyCases) {
        SCOPED_TRACE(c.name);
        const Translation run = Translate(c.events);
        EXPECT_EQ(run.keys, c.expected);
        EXPECT_EQ(run.toggled_full_screen, c.toggles_full_screen);
    }
}

// What the program finally reads, through the BIOS's translation.
TEST(KeyTranslatorTest, ProgramReadsBiosPairs) {
    // KeyStroke is written character first and scan code second, the reverse of PcKey in the table
    // above: Alt+F is {0, 0x21} here and {0x21, 'f', kModAlt} there.
    struct Case {
        const char* name;
        std::vector<Event> events;
        KeyStroke expected;
    };
    const std::vector<Case> cases = {
        {"Alt+letter is 0 and the letter's scan code",
         {Down(SDL_SCANCODE_F, 'f', KMOD_LALT), Text("f")},
         {0, 0x21}},
        {"Ctrl+C is its control code", {Down(SDL_SCANCODE_C, 'c', KMOD_LCTRL)}, {3, 0x2E}},
        {"Enter", {Down(SDL_SCANCODE_RETURN, SDLK_RETURN)}, {13, 0x1C}},
        {"Down arrow is extended", {Down(SDL_SCANCODE_DOWN, SDLK_DOWN)}, {0, 0x50}},
        {"German z", {Down(SDL_SCANCODE_Y, 'z'), Text("z")}, {'z', 0x15}},
        {"German a-umlaut", {Down(SDL_SCANCODE_APOSTROPHE, 0xE4), Text("ä")}, {0x84, 0x28}},
        {"German AltGr @", {Down(SDL_SCANCODE_Q, 'q', KMOD_MODE), Text("@")}, {'@', 0x10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Translation run = Translate(c.events);
        // Calling front() on an empty vector is undefined, so a case that yields no key has to
        // stop here.
        ASSERT_EQ(run.keys.size(), 1u);
        const PcKey& key = run.keys.front();
        // The translator passes on the plain letter with its modifiers, and this step turns them
        // into what a program reads: 'c' with Ctrl becomes 3, 'f' with Alt becomes 0.
        const KeyStroke stroke = TranslateKey(key.scan, key.character, key.mods);
        EXPECT_EQ(stroke.character, c.expected.character);
        EXPECT_EQ(stroke.scan, c.expected.scan);
    }
}

TEST(PcScanCodeTest, KeysByPosition) {
    struct Case {
        SDL_Scancode host;
        uint8_t pc;
    };
    // Two host keys may share a PC code, as Up and keypad 8 do with 0x48. A result of 0 means that
    // the key has no code to deliver, which holds for the modifiers and Num Lock too.
    const Case cases[] = {
        {SDL_SCANCODE_ESCAPE, 0x01},    {SDL_SCANCODE_RETURN, 0x1C},
        {SDL_SCANCODE_KP_ENTER, 0x1C},  {SDL_SCANCODE_SPACE, 0x39},
        {SDL_SCANCODE_UP, 0x48},        {SDL_SCANCODE_KP_8, 0x48},
        {SDL_SCANCODE_PAGEDOWN, 0x51},  {SDL_SCANCODE_DELETE, 0x53},
        {SDL_SCANCODE_F1, 0x3B},        {SDL_SCANCODE_F11, 0x57},
        {SDL_SCANCODE_NONUSHASH, 0x2B}, {SDL_SCANCODE_NONUSBACKSLASH, 0x56},
        {SDL_SCANCODE_LSHIFT, 0},       {SDL_SCANCODE_RALT, 0},
        {SDL_SCANCODE_NUMLOCKCLEAR, 0}, {SDL_SCANCODE_APPLICATION, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(SDL_GetScancodeName(c.host));
        EXPECT_EQ(PcScanCode(c.host), c.pc);
    }
}

// Letters and digits agree with the BIOS's own US keyboard.
TEST(PcScanCodeTest, LettersAndDigitsMatchTheUsKeyboard) {
    for (char c = 'a'; c <= 'z'; ++c) {
        SCOPED_TRACE(std::string(1, c));
        // SDL numbers the letter keys in alphabetical order without gaps, so 'c' is two past
        // SDL_SCANCODE_A.
        const auto host = static_cast<SDL_Scancode>(SDL_SCANCODE_A + (c - 'a'));
        EXPECT_EQ(PcScanCode(host), ScanCodeForChar(c));
    }
    for (char c = '1'; c <= '9'; ++c) {
        SCOPED_TRACE(std::string(1, c));
        const auto host = static_cast<SDL_Scancode>(SDL_SCANCODE_1 + (c - '1'));
        EXPECT_EQ(PcScanCode(host), ScanCodeForChar(c));
    }
    // SDL puts 0 after 9, whereas the character '0' comes before '1'. The offset used in the loop
    // would not reach it.
    EXPECT_EQ(PcScanCode(SDL_SCANCODE_0), ScanCodeForChar('0'));
}

TEST(Cp437Test, CodePoints) {
    struct Case {
        char32_t code_point;
        uint8_t expected;
    };
    // A result of 0 means no character. Control codes such as 0x07 and 0x7F get it as well as code
    // points outside the code page, while the no-break space maps to 0xFF.
    const Case cases[] = {
        {U'A', 'A'},    {U'~', '~'},    {U' ', ' '},    {0x00C7, 0x80},
        {0x00E4, 0x84}, {0x00DF, 0xE1}, {0x00B5, 0xE6}, {0x2591, 0xB0},
        {0x2580, 0xDF}, {0x03B1, 0xE0}, {0x25A0, 0xFE}, {0x00A0, 0xFF},
        {0x20AC, 0},    {0x0007, 0},    {0x007F, 0},    {0x1F600, 0},
    };
    for (const Case& c : cases) {
        // The cast makes the code point print as a hexadecimal number, which a char32_t would not
        // do reliably on a narrow stream.
        SCOPED_TRACE(testing::Message() << "U+" << std::hex << static_cast<uint32_t>(c.code_point));
        EXPECT_EQ(Cp437ForCodePoint(c.code_point), c.expected);
    }
}

TEST(Cp437Test, Utf8Text) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<uint8_t> expected;
    };
    // Valid sequences are decoded first and then mapped: C3 BC is U+00FC and gives 0x81. A broken
    // sequence is dropped without taking the next character along, so C3 followed by c still gives
    // c. Those literals are split because b and c are hexadecimal digits and would otherwise be
    // read as part of the escape.
    const std::vector<Case> cases = {
        {"ASCII", "ok", {'o', 'k'}},
        {"two- and three-byte sequences", "\xC3\xBC\xE2\x96\x91", {0x81, 0xB0}},
        {"four-byte sequence has no character", "\xF0\x9F\x98\x80x", {'x'}},
        {"cut-off sequence at the end", "a\xC3", {'a'}},
        {"stray continuation byte",
         "\x80"
         "b",
         {'b'}},
        {"lead byte followed by ASCII",
         "\xC3"
         "c",
         {'c'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Cp437ForUtf8(c.text), c.expected);
    }
}

}  // namespace
}  // namespace dospc
