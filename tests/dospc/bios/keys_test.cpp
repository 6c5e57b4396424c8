/*
 * Checks three conversions around BIOS keystrokes: from a key name to a character and scan pair,
 * from a host scan code with character and modifiers to such a pair, and from a single character
 * to the scan code of its key. The tests walk tables and compare the result with the row, so a new
 * rule is usually one more row. Nothing is set up beforehand and no state passes from one test to
 * the next, so rows and tests may stand in any order.
 */
#include "dospc/bios/keys.h"

#include <gtest/gtest.h>

#include <string_view>

namespace dospc {
namespace {

// A character of 0 marks a key that stores no character, so the scan code alone identifies it. Tab
// gives {9, 0x0F} while Shift+Tab gives {0, 0x0F}, and a modifier may also change the scan code,
// as with F1 at 0x3B and Shift+F1 at 0x54.
struct NamedCase {
    std::string_view name;
    uint8_t character;
    uint8_t scan;
};

// What the BIOS stores for each key name of the script language.
constexpr NamedCase kNamedCases[] = {
    {"a", 'a', 0x1E},        {"A", 'A', 0x1E},         {"Shift+a", 'A', 0x1E},
    {"z", 'z', 0x2C},        {"5", '5', 0x06},         {"0", '0', 0x0B},
    {"!", '!', 0x02},        {"Shift+1", '!', 0x02},   {"?", '?', 0x35},
    {"+", '+', 0x0D},        {"#", '#', 0x04},         {"~", '~', 0x29},
    {"Enter", 13, 0x1C},     {"Ctrl+Enter", 10, 0x1C}, {"Esc", 27, 0x01},
    {"Tab", 9, 0x0F},        {"Shift+Tab", 0, 0x0F},   {"Backspace", 8, 0x0E},
    {"Space", ' ', 0x39},    {"Up", 0, 0x48},          {"Down", 0, 0x50},
    {"Left", 0, 0x4B},       {"Right", 0, 0x4D},       {"PgUp", 0, 0x49},
    {"PgDn", 0, 0x51},       {"Home", 0, 0x47},        {"End", 0, 0x4F},
    {"Ins", 0, 0x52},        {"Del", 0, 0x53},         {"F1", 0, 0x3B},
    {"F10", 0, 0x44},        {"Shift+F1", 0, 0x54},    {"Ctrl+F2", 0, 0x5F},
    {"Alt+F10", 0, 0x71},    {"Ctrl+a", 1, 0x1E},      {"Ctrl+C", 3, 0x2E},
    {"Ctrl+z", 26, 0x2C},    {"Alt+o", 0, 0x18},       {"Alt+O", 0, 0x18},
    {"Alt+x", 0, 0x2D},      {"Alt+1", 0, 0x78},       {"Ctrl+Left", 0, 0x73},
    {"Ctrl+Right", 0, 0x74}, {"Ctrl++", 0x2B, 0x0D},   {"Ctrl+Alt+a", 0, 0x1E},
    {"enter", 13, 0x1C},     {"ctrl+pgdn", 0, 0x76},
};

TEST(KeyStrokeForName, GivesThePairTheBiosStores) {
    for (const NamedCase& c : kNamedCases) {
        SCOPED_TRACE(c.name);
        // No row expects 0xEE, so a byte that the call leaves unwritten fails the comparison even
        // where 0 is expected.
        KeyStroke key{.character = 0xEE, .scan = 0xEE};
        ASSERT_TRUE(KeyStrokeForName(c.name, &key));
        EXPECT_EQ(key.character, c.character);
        EXPECT_EQ(key.scan, c.scan);
    }
}

TEST(KeyStrokeForName, RejectsUnknownNames) {
    // The near misses matter most here: F0 and F11 lie just outside F1 to F10, and "Ctrl+" has a
    // modifier but no key, whereas "Ctrl++" in the table above is valid. "\x80" is negative where
    // char is signed, so it must not be used unchecked as a table index.
    for (const std::string_view name :
         {"", "Foo", "F11", "F0", "Ctrl+", "Alt+Foo", "ab", "Hyper+a", "\x80", "\t"}) {
        SCOPED_TRACE(name);
        KeyStroke key{};
        EXPECT_FALSE(KeyStrokeForName(name, &key));
    }
}

TEST(TranslateKey, HostCharacterAndModifiers) {
    struct Case {
        const char* name;
        uint8_t scan, character, mods;
        KeyStroke expected;
    };
    // Ctrl with a letter gives its place in the alphabet. At scan 0x15 a typed 'z' gives 26, but
    // with character 0 the US letter of that key, 'y', is used and gives 25.
    const Case cases[] = {
        // A non-US layout types 'z' on the Y key: the character wins, the scan stays.
        {"layout character on a plain key", 0x15, 'z', 0, {'z', 0x15}},
        {"US layout fills in a missing character", 0x10, 0, kModShift, {'Q', 0x10}},
        {"grey Del never carries a character", scancode::kDel, 0x7F, 0, {0, scancode::kDel}},
        {"keypad 7 with Num Lock types the digit", scancode::kHome, '7', 0, {'7', scancode::kHome}},
        {"keypad point with Num Lock", scancode::kDel, '.', 0, {'.', scancode::kDel}},
        {"keypad 7 without Num Lock is Home", scancode::kHome, 0, 0, {0, scancode::kHome}},
        {"Ctrl with the layout's letter", 0x15, 'z', kModCtrl, {26, 0x15}},
        {"Ctrl with the US letter when none typed", 0x15, 0, kModCtrl, {25, 0x15}},
        {"Ctrl+Enter", scancode::kEnter, 13, kModCtrl, {10, scancode::kEnter}},
        {"Alt+O", 0x18, 'o', kModAlt, {0, 0x18}},
        // F11 and F12 have their own codes, never those of Shift+F4 and Shift+F5.
        {"F11", scancode::kF11, 0, 0, {0, 133}},
        {"F12", scancode::kF12, 0, 0, {0, 134}},
        {"Shift+F11", scancode::kF11, 0, kModShift, {0, 0x87}},
        {"Ctrl+F12", scancode::kF12, 0, kModCtrl, {0, 0x8A}},
        {"Alt+F11", scancode::kF11, 0, kModAlt, {0, 0x8B}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const KeyStroke key = TranslateKey(c.scan, c.character, c.mods);
        EXPECT_EQ(key.character, c.expected.character);
        EXPECT_EQ(key.scan, c.expected.scan);
    }
}

TEST(ScanCodeForChar, FindsTheKeyOfEachCharacter) {
    struct Case {
        char c;
        uint8_t scan;
    };
    // Both characters of one key share its scan code, as '-' and '_' do with 0x0C, and letters
    // match in either case. A scan of 0 means that no key is found for the character.
    constexpr Case kCases[] = {
        {'a', 0x1E},  {'M', 0x32},    {'1', 0x02}, {'0', 0x0B}, {'-', 0x0C},
        {'_', 0x0C},  {' ', 0x39},    {'/', 0x35}, {'"', 0x28}, {'\\', 0x2B},
        {'\r', 0x1C}, {'\x1b', 0x01}, {'\x7f', 0}, {'\x01', 0},
    };
    for (const Case& c : kCases) {
        // Traced as a number because the table holds control characters, which would be unreadable
        // in a failure message.
        SCOPED_TRACE(static_cast<int>(c.c));
        EXPECT_EQ(ScanCodeForChar(c.c), c.scan);
    }
}

}  // namespace
}  // namespace dospc
