/*
 * Runs the line editor and the prompt box built on it from scripted keys and clicks, then checks
 * the text, the key left behind and the screen. The usual path is to scribble a ground, copy in an
 * entry text, queue a script with Play and call the editor through Returns. The expected picture
 * is then painted by hand with the same fill, pen and font position. Painting it destroys the
 * screen the editor left. Whatever must be seen during an edit, such as the blinking caret or the
 * open prompt, is caught by a function hung on PostPollHook, which passes its findings through
 * globals.
 */
#include "toolkit/widgets/lineedit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/toolkit/widgets/widget_fixture.h"
#include "toolkit/core/input.h"

namespace toolkit {
namespace {

using namespace testing_support;

constexpr int16_t kFieldX = 100;
constexpr int16_t kFieldY = 200;
// The fill is also the ground for the caret check, which looks for this colour XORed with
// CaretColour.
constexpr int16_t kFill = 1;
constexpr int16_t kPen = 14;

class LineEditTest : public ::testing::Test {
   protected:
    void SetUp() override {
        OpenToolkit(kFarMemory.ems_kb);
        original_ = Snapshot();
    }

    // The ASSERT leaves only this helper, not the calling test, so a caller's own checks still run
    // after a failure here. The entry text must fit text_, 99 characters and the terminator.
    void Edit(const char* initial, int16_t maxLen, bool insert, const std::string& script) {
        std::strcpy(text_, initial);
        Play(script);
        ASSERT_TRUE(Returns(
            [&] { EditLine(kFieldX, kFieldY, 2, 0, maxLen, insert, text_, kFill, kPen, false); }));
        EXPECT_EQ(CaretOn, 0);
        EXPECT_EQ(CaretShown, 0);
        EXPECT_EQ(MouseShowCount, 1);
    }

    // The screen the editor should leave: the field filled, the text on it.
    Screen Expected(int16_t maxLen, const char* text) {
        // The same scribble the editor drew over, so pixels outside the field are compared as well
        // as those in it.
        Scribble();
        dospc::setfillstyle(dospc::SOLID_FILL, kFill);
        dospc::bar(kFieldX - 2, kFieldY, kFieldX + 2 + maxLen * CharWidth, kFieldY + LineHeight);
        dospc::settextjustify(dospc::LEFT_TEXT, dospc::BOTTOM_TEXT);
        dospc::setcolor(kPen);
        dospc::moveto(kFieldX, kFieldY + LineHeight);
        dospc::outtext(text);
        return Snapshot();
    }

    char text_[100] = {};
    Screen original_;
};

struct EditCase {
    const char* name;
    const char* initial;
    int16_t maxLen;
    bool insert;
    std::string script;
    const char* result;
    // Enter gives 13 and Tab 9, while the arrow and page keys give 0 and are told apart by
    // keyKind.
    uint8_t keyChar;  // of the key that ended the edit
    uint16_t keyKind;
};

TEST_F(LineEditTest, KeysEditTheTextInPlace) {
    // The first key decides what happens to the entry text: a character replaces it all, a caret
    // key keeps it for editing. In "abZ" the three typed letters fill the field and the caret
    // stays on the c; Ins turns to overwrite, so Z replaces the c where an insert would have been
    // refused.
    const EditCase cases[] = {
        {"the first key typed replaces the text", "hello", 10, true, "key X\nkey Enter\n", "X", 13,
         kKeyOther},
        {"Right first, then typing inserts", "hello", 10, true, "key Right\nkey X\nkey Enter\n",
         "hXello", 13, kKeyOther},
        {"End first, then typing appends", "hello", 10, true, "key End\nkey X\nkey Enter\n",
         "helloX", 13, kKeyOther},
        {"Home first, then typing inserts in front", "hello", 10, true,
         "key Home\nkey X\nkey Enter\n", "Xhello", 13, kKeyOther},
        {"Left moves back", "hello", 10, true, "key End\nkey Left\nkey X\nkey Enter\n", "hellXo",
         13, kKeyOther},
        {"a full field takes no more characters", "hello", 5, true, "key End\nkey X\nkey Enter\n",
         "hello", 13, kKeyOther},
        {"typing fills the field, then stops", "", 3, true, "type abcdef\nkey Enter\n", "abc", 13,
         kKeyOther},
        {"the caret stops at the field's end, the last character can be replaced", "", 3, true,
         "type abc\nkey Ins\nkey Z\nkey Enter\n", "abZ", 13, kKeyOther},
        {"overwrite replaces under the caret", "hello", 10, true,
         "key Right\nkey Right\nkey Ins\nkey X\nkey Enter\n", "heXlo", 13, kKeyOther},
        {"overwrite at the end appends", "hello", 10, false, "key End\nkey X\nkey Enter\n",
         "helloX", 13, kKeyOther},
        {"overwrite as the first key still replaces the text", "hello", 10, false,
         "key X\nkey Enter\n", "X", 13, kKeyOther},
        {"Backspace removes left of the caret", "hello", 10, true,
         "key End\nkey Backspace\nkey Enter\n", "hell", 13, kKeyOther},
        {"Backspace at the start does nothing", "hello", 10, true, "key Backspace\nkey Enter\n",
         "hello", 13, kKeyOther},
        {"Del removes under the caret", "hello", 10, true, "key Right\nkey Del\nkey Enter\n",
         "hllo", 13, kKeyOther},
        {"Del past the end does nothing", "hello", 10, true, "key End\nkey Del\nkey Enter\n",
         "hello", 13, kKeyOther},
        {"Tab ends and keeps the text", "hello", 10, true, "key End\nkey X\nkey Tab\n", "helloX", 9,
         kKeyOther},
        {"Up ends", "hello", 10, true, "key X\nkey Up\n", "X", 0, kKeyUp},
        {"Down ends", "hello", 10, true, "key X\nkey Down\n", "X", 0, kKeyDown},
        {"PgUp ends", "hello", 10, true, "key X\nkey PgUp\n", "X", 0, kKeyPgUp},
        {"PgDn ends", "hello", 10, true, "key X\nkey PgDn\n", "X", 0, kKeyPgDn},
        {"F1 ends", "hello", 10, true, "key F1\n", "hello", 0, kKeyOther},
        {"Ctrl-B ends", "hello", 10, true, "key Ctrl+B\n", "hello", 2, kKeyOther},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        Scribble();
        // The previous case left this at 1, so without the reset the check below could pass on a
        // stale value.
        KeyHit = 0;
        Edit(c.initial, c.maxLen, c.insert, c.script);
        EXPECT_STREQ(text_, c.result);
        EXPECT_EQ(KeyHit, 1);  // the ending key stays for the caller
        EXPECT_EQ(KeyChar, c.keyChar);
        EXPECT_EQ(KeyKind, c.keyKind);
        // Taken before Expected is called, since that paints over the screen being judged.
        const Screen edited = Snapshot();
        EXPECT_TRUE(SameScreen(Expected(c.maxLen, c.result), edited));
    }
}

TEST_F(LineEditTest, EscBringsBackTheEntryTextAfterAPause) {
    uint64_t escAt = 0;
    uint64_t end = 0;
    std::strcpy(text_, "hello");
    Play("key X\nkey Y\nkey Esc\n");
    ASSERT_TRUE(Returns([&] {
        // The clock is read inside the lambda, straight after the editor returns, so the pause
        // measured is the editor's own.
        EditLine(kFieldX, kFieldY, 2, 0, 10, true, text_, kFill, kPen, false);
        end = NowMs();
    }));
    // The script's time is in microseconds and NowMs in milliseconds, hence the division. Esc is
    // the last scripted action, so this is the moment it was given.
    escAt = dospc::ScriptLastActionUs() / 1000;
    EXPECT_STREQ(text_, "hello");
    EXPECT_EQ(KeyHit, 1);
    EXPECT_EQ(KeyKind, kKeyEsc);
    EXPECT_GE(end - escAt, 375u);
    EXPECT_LT(end - escAt, 400u);
    EXPECT_TRUE(SameScreen(Expected(10, "hello"), Snapshot()));
}

TEST_F(LineEditTest, LeftPressEndsRightPressAloneDoesNot) {
    // The point (500, 400) is outside the field, so a left press ends the edit wherever it lands,
    // keeping the text typed so far.
    Edit("hello", 10, true, "key X\nclick 500 400\n");
    EXPECT_STREQ(text_, "X");
    EXPECT_EQ(MouseButtons, 1);

    // Puts the left button up so that the second edit meets the right button alone. The Y typed
    // after that click shows that the edit went on.
    dospc::MouseHostButton(0, false, dospc::ClockNowUs());
    Scribble();
    Edit("hello", 10, true, "key X\nclick 500 400 right\nkey Y\nkey Enter\n");
    EXPECT_STREQ(text_, "XY");
    EXPECT_EQ(KeyChar, 13);
}

// CaretVertical is read after the edit has returned, so it must keep the last shape even though
// Edit has already checked that the caret is off.
TEST_F(LineEditTest, InsAndTheCaretShape) {
    struct Case {
        const char* name;
        bool insert;  // the mode the edit starts in
        const char* script;
        uint8_t vertical;  // CaretVertical when the edit ends
    };
    // In order, each case ends with a shape other than the one before it
    // left, so a shape kept from an earlier edit shows.
    const Case cases[] = {
        {"insert mode, then Ins: the underline", true, "key Ins\nkey Enter\n", 0},
        {"insert mode: the bar", true, "key Enter\n", 1},
        {"overwrite mode: the underline", false, "key Enter\n", 0},
        {"overwrite mode, then Ins: the bar", false, "key Ins\nkey Enter\n", 1},
        {"insert mode, Ins twice: the bar again", true, "key Ins\nkey Ins\nkey Enter\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Edit("hello", 10, c.insert, c.script);
        EXPECT_EQ(CaretVertical, c.vertical);
        EXPECT_STREQ(text_, "hello") << "Ins changes no text";
    }
}

// Polls that found the pixel under watch in the caret's colour over the fill.
int watchX = 0;
// WatchCaretPixel takes no arguments, so the pixel to watch and the count travel through these
// globals.
int watchY = 0;
int litPolls = 0;

void WatchCaretPixel() {
    // The caret is XORed onto the field, so the test holds only where the pixel beneath is plain
    // fill and not part of a letter.
    if (dospc::getpixel(watchX, watchY) == static_cast<unsigned>(kFill ^ CaretColour)) {
        ++litPolls;
    }
}

TEST_F(LineEditTest, CaretBlinksAtTheColumnWhileEditing) {
    // In insert mode the caret is a bar one pixel left of the column, from the
    // base line up; after End on "hello" the column is 6.
    watchX = kFieldX + 5 * CharWidth - 1;
    // Three pixels above the base line, which is at kFieldY + LineHeight, so within the bar. The x
    // above uses five character widths because columns count from 1 and column 6 starts after five
    // letters.
    watchY = kFieldY + LineHeight - 3;
    litPolls = 0;
    PostPollHook = &WatchCaretPixel;
    std::strcpy(text_, "hello");
    Play("key End\nwait 1000\nkey Enter\n");
    EXPECT_TRUE(
        Returns([&] { EditLine(kFieldX, kFieldY, 2, 0, 10, true, text_, kFill, kPen, false); }));
    // Unhooked before the counts are judged, so that no later poll can add to them.
    PostPollHook = nullptr;
    // The lower limit rules out a caret that stays dark or lights for only a moment.
    EXPECT_GT(litPolls, 100);
    EXPECT_LT(litPolls, 900);  // it blinks rather than stays
    EXPECT_TRUE(SameScreen(Expected(10, "hello"), Snapshot()));
}

TEST_F(LineEditTest, LongTextsAreCutToTheWorkingLength) {
    // A Linux path's 4,095 bytes, however long the field or the text.
    std::string longText(kEditTextMax + 10, 'a');
    // End as the first key keeps the entry text for editing, so its length is what gets tested.
    Play("key End\nkey Enter\n");
    ASSERT_TRUE(Returns(
        [&] { EditLine(kFieldX, 300, 0, 0, 5000, true, longText.data(), kFill, kPen, false); }));
    // Measured up to the terminator the editor wrote; longText.size() would still give the
    // original kEditTextMax + 10.
    EXPECT_EQ(std::strlen(longText.c_str()), 4095u);
}

class PromptTest : public ::testing::TestWithParam<MemoryMode> {
   protected:
    void SetUp() override {
        // The prompt saves the screen beneath it, so its tests run with saved areas in far memory
        // and in expanded memory.
        OpenToolkit(GetParam().ems_kb);
        original_ = Snapshot();
    }
    Screen original_;
};

Screen promptShown;
// Each test must clear this before hooking CapturePrompt, or promptShown keeps the picture of an
// earlier prompt.
bool promptCaptured = false;

void CapturePrompt() {
    // Only the first poll is kept; otherwise later polls would replace the picture with later
    // stages of the edit.
    if (!promptCaptured) {
        promptShown = Snapshot();
        promptCaptured = true;
    }
}

TEST_P(PromptTest, PaddedPromptAllowsA34CharacterAnswer) {
    // Ten spaces, 14 characters and ten spaces make 34, and with no length passed to PromptBox
    // that width is also the limit on the answer. Of the 40 typed letters the last six are
    // refused.
    const char* prompt = "          Enter New path          ";
    char text[80] = {};
    promptCaptured = false;
    PostPollHook = &CapturePrompt;
    Play("type " + std::string(40, 'q') + "\nkey Enter\n");
    ASSERT_TRUE(Returns([&] { PromptBox(prompt, text, "C:\\TILES"); }));
    EXPECT_EQ(std::string(text), std::string(34, 'q'));
    // Unlike EditLine, which leaves its ending key for the caller, the prompt uses up the Enter. A
    // SaveDepth of 1 means no saved area is still held.
    EXPECT_EQ(KeyHit, 0);
    EXPECT_EQ(SaveDepth, 1);
    EXPECT_EQ(MouseShowCount, 1);
    EXPECT_TRUE(SameScreen(original_, Snapshot()));

    // The box at a third of the screen: 213 - 10 to 213 + the prompt's width + 20.
    ASSERT_TRUE(promptCaptured);
    // The box starts one inset left of the text at 213, a third of 639; its top, 159, is 479 / 3
    // rounded down.
    const int left = 213 - TextInsetX;
    const int right = 213 + 34 * CharWidth + 2 * TextInsetX;
    const int top = 159;
    const int bottom = top + 2 * LineHeight + 2 * TextInsetY;
    EXPECT_EQ(PixelOf(promptShown, left, top + 10), FrameColour);
    EXPECT_EQ(PixelOf(promptShown, right, top + 10), FrameColour);
    EXPECT_EQ(PixelOf(promptShown, left + 30, bottom), FrameColour);
    EXPECT_EQ(PixelOf(promptShown, right + ShadowDX, bottom + ShadowDY), ShadowColour);
    // One pixel outside the frame the ground must be untouched, and two pixels above the bottom
    // line the window colour must already show, which limits how thick the frame may be.
    EXPECT_EQ(PixelOf(promptShown, left - 1, top + 10), PixelOf(original_, left - 1, top + 10));
    EXPECT_EQ(PixelOf(promptShown, left + 30, bottom - 2), WindowColour);
}

TEST_P(PromptTest, EscGivesTheInitialTextBackAndLongerInitialWidensTheBox) {
    char text[80] = {};
    promptCaptured = false;
    PostPollHook = &CapturePrompt;
    Play("type xyz\nkey Esc\n");
    ASSERT_TRUE(Returns([&] { PromptBox("Filter", text, "*.tis and more"); }));
    EXPECT_STREQ(text, "*.tis and more");
    EXPECT_EQ(KeyKind, kKeyEsc);
    EXPECT_TRUE(SameScreen(original_, Snapshot()));
    ASSERT_TRUE(promptCaptured);
    // The 14 characters of the initial text set the width here, with one inset after them.
    // "Filter" has only six, and even with its two insets it would end further left.
    const int right = 213 + 14 * CharWidth + TextInsetX;
    EXPECT_EQ(PixelOf(promptShown, right, 170), FrameColour);
    // Row 162 is just below the box's top at 159, where the shadow, set lower than the box, has
    // not begun.
    EXPECT_EQ(PixelOf(promptShown, right + 1, 162), PixelOf(original_, right + 1, 162));
}

INSTANTIATE_TEST_SUITE_P(BothMemories, PromptTest, test_support::BothMemoryModes(), MemoryModeName);

// Texts longer than their field: the field shows `columns` characters and
// scrolls sideways so the caret always shows.
std::string Repeated(const std::string& line, int times) {
    std::string lines;
    for (int i = 0; i < times; ++i) lines += line;
    return lines;
}

class ScrollingEditTest : public ::testing::Test {
   protected:
    void SetUp() override { OpenToolkit(kFarMemory.ems_kb); }

    // The field filled over the scribble, `shown` drawn on it.
    static Screen Expected(int columns, const std::string& shown) {
        Scribble();
        dospc::setfillstyle(dospc::SOLID_FILL, kFill);
        // The width follows the columns shown and not the longest text allowed, so a limit of
        // kEditTextMax in ten columns still fills ten.
        dospc::bar(kFieldX - 2, kFieldY, kFieldX + 2 + columns * CharWidth, kFieldY + LineHeight);
        dospc::settextjustify(dospc::LEFT_TEXT, dospc::BOTTOM_TEXT);
        dospc::setcolor(kPen);
        dospc::moveto(kFieldX, kFieldY + LineHeight);
        dospc::outtext(shown.c_str());
        return Snapshot();
    }
};

TEST_F(ScrollingEditTest, ALongTextScrollsInItsField) {
    const std::string thirty = "abcdefghijklmnopqrstuvwxyz0123";
    const std::string fifty = std::string(40, 'a') + "0123456789";
    // x 100 leaves room for (639 - 2 - 100) / 8 = 67 columns.
    const std::string eighty = std::string(70, 'b') + "0123456789";
    struct Case {
        const char* name;
        std::string initial;
        int16_t maxLen;
        int16_t columns;  // as asked
        std::string script;
        std::string result;
        int shownColumns;  // the field's width
        std::string shown;
    };
    // The caret needs a column of its own after the text. Thirty letters put it in column 31, so
    // ten columns show 22 to 31: nine letters from index 21 and an empty cell. With fifty, End
    // shows from index 41; ten Lefts take the caret from column 51 to 41, one before the first
    // shown, so the view moves to index 40. Asking for 0 columns gives a field as long as maxLen,
    // cut at the screen's edge.
    const Case cases[] = {
        {"typing past the field scrolls it, the caret in its last column", "", kEditTextMax, 10,
         "type " + thirty + "\nkey Enter\n", thirty, 10, thirty.substr(21)},
        {"Home shows the start again", "", kEditTextMax, 10,
         "type " + thirty + "\nkey Home\nkey Enter\n", thirty, 10, thirty.substr(0, 10)},
        {"End on a long entry text shows its end", fifty, kEditTextMax, 10, "key End\nkey Enter\n",
         fifty, 10, fifty.substr(41)},
        {"Left past the first shown character scrolls back one", fifty, kEditTextMax, 10,
         "key End\n" + Repeated("key Left\n", 10) + "key Enter\n", fifty, 10, fifty.substr(40, 10)},
        {"Backspace at the end keeps the field full", fifty, kEditTextMax, 10,
         "key End\nkey Backspace\nkey Enter\n", fifty.substr(0, 49), 10, fifty.substr(40, 9)},
        {"a field as long as its text never scrolls", "", 5, 0, "type abcdefg\nkey Enter\n",
         "abcde", 5, "abcde"},
        {"the screen's edge narrows the field", "", kEditTextMax, 0,
         "type " + eighty + "\nkey Enter\n", eighty, 67, eighty.substr(14)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scribble();
        std::string text = c.initial;
        // Room for the longest text and its terminator, as the editor writes straight into this
        // buffer.
        text.resize(kEditTextMax + 1, '\0');
        Play(c.script);
        ASSERT_TRUE(Returns([&] {
            EditLine(kFieldX, kFieldY, 2, 0, c.maxLen, true, text.data(), kFill, kPen, false,
                     c.columns);
        }));
        EXPECT_EQ(std::string(text.c_str()), c.result);
        EXPECT_EQ(KeyChar, 13);
        const Screen edited = Snapshot();
        EXPECT_TRUE(SameScreen(Expected(c.shownColumns, c.shown), edited));
    }
}

TEST_F(ScrollingEditTest, CodePage437LettersAreTypedNotTakenAsEnter) {
    // The window gives \u00e9 as byte 130 with no key of its own.
    std::string text(20, '\0');
    // The two UTF-8 bytes of the letter must arrive as the single byte 130, written \x82 below.
    // The s that follows is no hex digit, so it ends the escape; a letter from a to f would be
    // read as part of it.
    Play("type caf\xc3\xa9s\nkey Enter\n");
    ASSERT_TRUE(Returns(
        [&] { EditLine(kFieldX, kFieldY, 2, 0, 10, true, text.data(), kFill, kPen, false); }));
    EXPECT_EQ(std::string(text.c_str()), "caf\x82s");
    EXPECT_EQ(KeyChar, 13) << "Enter ended it, not the \u00e9";
    EXPECT_TRUE(SameScreen(Expected(10, "caf\x82s"), Snapshot()));
}

TEST_F(ScrollingEditTest, AFullTextOf4095CharactersTakesNoMore) {
    std::string text(kEditTextMax, 'q');
    text.resize(kEditTextMax + 1, '\0');
    // The editor is in insert mode, so Z would need one more place than kEditTextMax allows and is
    // dropped.
    Play("key End\nkey Z\nkey Enter\n");
    ASSERT_TRUE(Returns([&] {
        EditLine(kFieldX, kFieldY, 2, 0, kEditTextMax, true, text.data(), kFill, kPen, false, 10);
    }));
    EXPECT_EQ(std::string(text.c_str()), std::string(kEditTextMax, 'q'));
    // The caret stands on the last character, which shows in the last column.
    EXPECT_TRUE(SameScreen(Expected(10, std::string(10, 'q')), Snapshot()));
}

TEST_F(ScrollingEditTest, APromptTakesA200CharacterAnswer) {
    // Far longer than the 34 characters the prompt is wide: passing kEditTextMax lifts the limit
    // that the prompt's width sets otherwise. The change from d to e at 150 would show characters
    // lost on either side of it.
    const std::string answer = std::string(150, 'd') + std::string(50, 'e');
    std::string text(kEditTextMax + 1, '\0');
    Play("type " + answer + "\nkey Enter\n");
    ASSERT_TRUE(Returns(
        [&] { PromptBox("          Enter New path          ", text.data(), "", kEditTextMax); }));
    EXPECT_EQ(std::string(text.c_str()), answer);
}

}  // namespace
}  // namespace toolkit
