/*
 * Tests the DOS console calls on an emulated machine: keys come out of getch byte by byte, tones
 * are recorded with their times, and gets reads lines from a redirected stdin. SetUp powers on a
 * headless machine; keys then enter through KeyboardInput or a script, and times are read from the
 * emulated clock, so they can be compared exactly. Stdin and the exit interceptor outlast a single
 * test, which is why the fixture resets both. The last test needs no machine and passes terminal
 * bytes straight to the translator.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "dospc/bios/keys.h"
#include "dospc/clock/clock.h"
#include "dospc/dos/dos.h"
#include "dospc/machine/machine.h"
#include "dospc/machine/terminal.h"
#include "dospc/script/script.h"
#include "dospc/speaker/speaker.h"
#include "machine_test_support.h"

namespace dospc {
namespace {

using testing_support::Headless;
using testing_support::WriteTempFile;

class ConsoleTest : public ::testing::Test {
   protected:
    void SetUp() override {
        testing_support::DetachStdin();
        SetExitInterceptor(&testing_support::ThrowOnExit);
        PowerOnWith(Headless(), "t");
    }
    void TearDown() override {
        testing_support::DetachStdin();
        SetExitInterceptor(nullptr);
    }
};

// A plain key gives one byte. An extended key gives two, a 0 and then its scan code, so Up is read
// as 0, 72.
struct GetchCase {
    std::string_view key;
    std::vector<int> bytes;
};

// What a DOS program reads with getch for each key.
const GetchCase kGetchCases[] = {
    {"a", {'a'}},       {"Shift+a", {'A'}},   {"7", {'7'}},      {"Space", {' '}},
    {"Enter", {13}},    {"Ctrl+Enter", {10}}, {"Esc", {27}},     {"Backspace", {8}},
    {"Tab", {9}},       {"Ctrl+a", {1}},      {"Ctrl+c", {3}},   {"Ctrl+Z", {26}},
    {"Alt+O", {0, 24}}, {"Alt+a", {0, 30}},   {"Up", {0, 72}},   {"Down", {0, 80}},
    {"Left", {0, 75}},  {"Right", {0, 77}},   {"PgUp", {0, 73}}, {"PgDn", {0, 81}},
    {"Home", {0, 71}},  {"End", {0, 79}},     {"Ins", {0, 82}},  {"Del", {0, 83}},
    {"F1", {0, 59}},    {"F5", {0, 63}},      {"F10", {0, 68}},  {"Shift+Tab", {0, 15}},
};

TEST_F(ConsoleTest, KeysReadByGetch) {
    for (const GetchCase& c : kGetchCases) {
        SCOPED_TRACE(c.key);
        KeyStroke key;
        ASSERT_TRUE(KeyStrokeForName(c.key, &key));
        KeyboardInput(key, ClockNowUs());
        std::vector<int> read;
        for (std::size_t i = 0; i < c.bytes.size(); ++i) {
            // This must hold before the second byte too: once the 0 of an extended key is read,
            // its scan code still counts as waiting input.
            EXPECT_EQ(kbhit(), 1) << "byte " << i << " is waiting";
            read.push_back(getch());
        }
        EXPECT_EQ(read, c.bytes);
        EXPECT_EQ(kbhit(), 0) << "nothing more";
    }
}

// The scan code left over from one extended key must come out before the next key starts. With Up,
// F2 and q queued, the bytes are 0, 72, 0, 60 and 'q'; q has a character, so its scan code 0x10 is
// not seen.
TEST_F(ConsoleTest, TwoExtendedKeysInARowKeepTheirOrder) {
    KeyStroke up;
    KeyStroke f2;
    ASSERT_TRUE(KeyStrokeForName("Up", &up));
    ASSERT_TRUE(KeyStrokeForName("F2", &f2));
    KeyboardInput(up, 0);
    KeyboardInput(f2, 0);
    KeyboardInput(KeyStroke{.character = 'q', .scan = 0x10}, 0);
    std::vector<int> read;
    while (kbhit() != 0) {
        read.push_back(getch());
    }
    EXPECT_EQ(read, (std::vector<int>{0, 72, 0, 60, 'q'}));
}

TEST_F(ConsoleTest, GetchWaitsByPollingUntilTheScriptTypes) {
    // Powers on a second time, now with a script, as the machine from SetUp has none. The times
    // below count from zero at this power-on.
    PowerOnWith(Headless(WriteTempFile("typed.txt", "type hi\n")), "t");
    EXPECT_EQ(getch(), 'h');
    // Nothing but the polling inside getch moves the clock here. Each typed character takes
    // kPollsPerAction polls of kPollStepUs, so the second one arrives at twice the time of the
    // first.
    EXPECT_EQ(ClockNowUs(), kPollsPerAction * kPollStepUs);
    EXPECT_EQ(getch(), 'i');
    EXPECT_EQ(ClockNowUs(), 2 * kPollsPerAction * kPollStepUs);
}

TEST_F(ConsoleTest, SoundAndDelayRecordTonesInEmulatedTime) {
    MachineDelay(7);
    sound(500);
    delay(150);
    // A new sound ends the one before it. The first tone starts at 7 ms and lasts 150 ms, so the
    // second starts at 157 ms; 200 ms later nosound ends it at 357 ms.
    sound(100);
    delay(200);
    nosound();
    ASSERT_EQ(RecordedTones().size(), 2u);
    EXPECT_EQ(RecordedTones()[0].frequency_hz, 500u);
    EXPECT_EQ(RecordedTones()[0].start_us, 7'000u);
    EXPECT_EQ(RecordedTones()[0].length_us, 150'000u);
    EXPECT_EQ(RecordedTones()[1].frequency_hz, 100u);
    EXPECT_EQ(RecordedTones()[1].start_us, 157'000u);
    EXPECT_EQ(RecordedTones()[1].length_us, 200'000u);
    EXPECT_EQ(ClockNowUs(), 357'000u);
}

TEST_F(ConsoleTest, GetsReadsBoundedLinesWithoutTheLineBreak) {
    const std::string input =
        "Granite\r\n"
        "\n"
        "0123456789abcdefXYZ\n"
        "exact\r\n"
        "12345678\r\n"
        "last";
    // Replaces stdin for the whole process; TearDown detaches it again.
    ASSERT_NE(std::freopen(WriteTempFile("lines.txt", input).c_str(), "r", stdin), nullptr);
    struct Expected {
        std::size_t size;
        const char* line;
    };
    // The size includes the closing zero. Size 11 keeps ten characters of the long line, and the
    // next call must start at "exact", not at the leftover "abcdefXYZ". Size 10 holds "12345678",
    // the \r and the zero, so the \r has to be removed although the \n was not yet read.
    constexpr Expected kLines[] = {
        {41, "Granite"},  {41, ""}, {11, "0123456789"},  // the rest of the long line is dropped
        {6, "exact"},                                    // fits with the \r\n just past the buffer
        {10, "12345678"},                                // the \r fits, the \n does not
        {41, "last"},                                    // no line break at the end of input
    };
    for (const Expected& e : kLines) {
        SCOPED_TRACE(e.line);
        // One extra byte past the size given to gets holds a '#', which shows a write beyond the
        // end.
        std::vector<char> buf(e.size + 1, '#');
        ASSERT_EQ(gets(buf.data(), e.size), buf.data());
        EXPECT_STREQ(buf.data(), e.line);
        EXPECT_EQ(buf[e.size], '#') << "nothing written past the buffer";
    }
    char buf[8] = "unused";
    EXPECT_EQ(gets(buf, sizeof buf), nullptr) << "end of input";
}

// One input may hold several keys, listed in the order they must come out. A character of 0 marks
// an extended key, known by its scan code alone.
struct TerminalCase {
    std::string_view name;
    std::string_view bytes;
    std::vector<std::pair<int, int>> keys;  // character, scan
};

const TerminalCase kTerminalCases[] = {
    {"letters", "aZ", {{'a', 0x1E}, {'Z', 0x2C}}},
    {"enter is CR", "\r", {{13, 0x1C}}},
    {"ctrl+enter is LF", "\n", {{10, 0x1C}}},
    {"delete key byte is backspace", "\x7f", {{8, 0x0E}}},
    {"ctrl letters", "\x01\x03\x1a", {{1, 0x1E}, {3, 0x2E}, {26, 0x2C}}},
    {"lone esc", "\x1b", {{27, 0x01}}},
    {"esc esc", "\x1b\x1b", {{27, 0x01}, {27, 0x01}}},
    {"arrows", "\x1b[A\x1b[B\x1b[C\x1b[D", {{0, 0x48}, {0, 0x50}, {0, 0x4D}, {0, 0x4B}}},
    {"application arrows", "\x1bOA", {{0, 0x48}}},
    {"home end both forms",
     "\x1b[H\x1b[F\x1b[1~\x1b[4~\x1bOH",
     {{0, 0x47}, {0, 0x4F}, {0, 0x47}, {0, 0x4F}, {0, 0x47}}},
    {"ins del pgup pgdn",
     "\x1b[2~\x1b[3~\x1b[5~\x1b[6~",
     {{0, 0x52}, {0, 0x53}, {0, 0x49}, {0, 0x51}}},
    {"f1 f4 f5 f10", "\x1bOP\x1bOS\x1b[15~\x1b[21~", {{0, 0x3B}, {0, 0x3E}, {0, 0x3F}, {0, 0x44}}},
    {"f11 f12 and shift+f11", "\x1b[23~\x1b[24~\x1b[23;2~", {{0, 133}, {0, 134}, {0, 0x87}}},
    {"linux console f1", "\x1b[[A", {{0, 0x3B}}},
    {"ctrl+right", "\x1b[1;5C", {{0, 0x74}}},
    {"alt letter", "\x1bo", {{0, 0x18}}},
    {"unknown sequence is dropped", "\x1b[99~x", {{'x', 0x2D}}},
    {"utf-8 is dropped", "\xc3\xa9!", {{'!', 0x02}}},
};

TEST(TerminalBytes, BecomePcKeyStrokes) {
    for (const TerminalCase& c : kTerminalCases) {
        SCOPED_TRACE(c.name);
        std::vector<KeyStroke> keys;
        // The whole input goes in with one call, so what follows an Esc decides its meaning: alone
        // it is the Esc key, before "o" it makes Alt+O, and before "[A" it is Up. An unknown
        // sequence must vanish as a whole, so "\x1b[99~x" leaves only the x.
        TranslateTerminalBytes(c.bytes, &keys);
        std::vector<std::pair<int, int>> got;
        for (const KeyStroke& key : keys) {
            got.emplace_back(key.character, key.scan);
        }
        EXPECT_EQ(got, c.keys);
    }
}

}  // namespace
}  // namespace dospc
