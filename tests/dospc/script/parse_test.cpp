/*
 * Runs script text through ParseScript and checks both outcomes against tables. For accepted text,
 * Describe turns the parsed actions into one string, so a single comparison covers their order,
 * source lines and values. For rejected text, the exact error message is compared, and a marker
 * set in the script beforehand must survive. A last test asks LoadScript for a path that does not
 * exist and checks its message.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "dospc/script/script.h"

namespace dospc {
namespace {

// One action per line of a compact description, to compare whole scripts.
std::string Describe(const Script& script) {
    // The source line leads each entry because one line can expand into several actions that share
    // it: "click 639 0" gives three entries, all starting with "1:". Every entry ends in a line
    // break, the last one too, so the expected strings do as well.
    std::string text;
    for (const ScriptAction& a : script.actions) {
        text += std::to_string(a.line) + ":";
        // Worked out for every action but used only by press, release and tap; anything other than
        // kLeft reads as "right".
        const std::string button = a.button == ScriptButton::kLeft ? "left" : "right";
        switch (a.kind) {
            case ScriptActionKind::kMove:
                text += "move " + std::to_string(a.x) + "," + std::to_string(a.y);
                break;
            case ScriptActionKind::kPress:
                text += "press " + button;
                break;
            case ScriptActionKind::kRelease:
                text += "release " + button;
                break;
            case ScriptActionKind::kTap:
                text += "tap " + button;
                break;
            case ScriptActionKind::kKey:
                // Both halves are written as decimal numbers, so a key without a character still
                // shows: Alt+O is 0/24, Enter 13/28.
                text += "key " + std::to_string(a.key.character) + "/" + std::to_string(a.key.scan);
                break;
            case ScriptActionKind::kWait:
                text += "wait " + std::to_string(a.wait_ms);
                break;
            case ScriptActionKind::kScreenshot:
                // The brackets make blanks left at either end of the path visible in a comparison.
                text += "screenshot [" + a.path + "]";
                break;
            case ScriptActionKind::kExpectPixel:
                text += "expect " + std::to_string(a.x) + "," + std::to_string(a.y) + "=" +
                        std::to_string(a.colour);
                break;
            case ScriptActionKind::kClose:
                text += "close";
                break;
        }
        text += "\n";
    }
    return text;
}

// The actions text is what Describe must return for the parsed text, character for character.
struct GoodCase {
    std::string_view name;
    std::string_view text;
    std::string_view actions;
};

// In the type cases only the first blank separates: "type a  B" still types two blanks, each
// 32/57. A hex escape takes in every hex digit that follows, so a letter from a to f or a digit
// right after one would change the byte; the '!' after \x9c ends it.
const GoodCase kGoodCases[] = {
    {"comments and blank lines", "# start\n\n   \n  # indented comment\nclose\n", "5:close\n"},
    {"move and buttons", "move 0 479\npress left\nrelease right\n",
     "1:move 0,479\n2:press left\n3:release right\n"},
    {"click is three steps", "click 639 0", "1:move 639,0\n1:press left\n1:release left\n"},
    {"right click", "click 10 20 right\n", "1:move 10,20\n1:press right\n1:release right\n"},
    {"tap is a move and one instant", "tap 5 6", "1:move 5,6\n1:tap left\n"},
    {"right tap", "tap 5 6 right", "1:move 5,6\n1:tap right\n"},
    {"keys", "key Enter\nkey Alt+O\nkey #\n", "1:key 13/28\n2:key 0/24\n3:key 35/4\n"},
    {"type keeps blanks after the first", "type a  B\n",
     "1:key 97/30\n1:key 32/57\n1:key 32/57\n1:key 66/48\n"},
    {"type keeps a trailing blank and a hash", "type #1 \n",
     "1:key 35/4\n1:key 49/2\n1:key 32/57\n"},
    {"type gives UTF-8 letters as their code page 437 byte, with no key",
     "type \xc3\xa9\xc3\x9c!\n", "1:key 130/0\n1:key 154/0\n1:key 33/2\n"},
    {"wait", "wait 0\nwait 250\n", "1:wait 0\n2:wait 250\n"},
    {"screenshot path with blanks", "screenshot  out dir/shot 1.png  \n",
     "1:screenshot [out dir/shot 1.png]\n"},
    {"expect-pixel", "expect-pixel 5 6 15\n", "1:expect 5,6=15\n"},
    {"crlf line ends and tabs", "move\t3\t4\r\nclose\r\n", "1:move 3,4\n2:close\n"},
    {"no final line break", "wait 5", "1:wait 5\n"},
};

TEST(ParseScript, AcceptsEveryActionForm) {
    for (const GoodCase& c : kGoodCases) {
        SCOPED_TRACE(c.name);
        Script script;
        std::string error;
        // A failed parse ends the whole test here, since there would be no actions to describe;
        // the parser's message is printed with the failure.
        ASSERT_TRUE(ParseScript(c.text, "t.txt", &script, &error)) << error;
        EXPECT_EQ(Describe(script), c.actions);
        EXPECT_EQ(script.file, "t.txt");
    }
}

struct BadCase {
    std::string_view text;
    std::string_view error;
};

const BadCase kBadCases[] = {
    {"jump 1 2", "s.txt:1: unknown action 'jump'"},
    {"Move 1 2", "s.txt:1: unknown action 'Move'"},
    {"close\n\n# x\nmove 1", "s.txt:4: 'move' needs X Y"},
    {"move 1 2 3", "s.txt:1: 'move' needs X Y"},
    {"move a 2", "s.txt:1: X 'a' is not a number"},
    {"move 1 -2", "s.txt:1: Y '-2' is not a number"},
    {"move 640 0", "s.txt:1: point 640 0 is off the 640 x 480 screen"},
    {"click 0 480", "s.txt:1: point 0 480 is off the 640 x 480 screen"},
    {"click 1", "s.txt:1: 'click' needs X Y and optionally left or right"},
    {"tap 1", "s.txt:1: 'tap' needs X Y and optionally left or right"},
    {"click 1 2 middle", "s.txt:1: unknown button 'middle' (left or right)"},
    {"press", "s.txt:1: 'press' needs left or right"},
    {"release left right", "s.txt:1: 'release' needs left or right"},
    {"press Left", "s.txt:1: unknown button 'Left' (left or right)"},
    {"key", "s.txt:1: 'key' needs one key name"},
    {"key Ctrl+ Enter", "s.txt:1: 'key' needs one key name"},
    {"key F11", "s.txt:1: unknown key 'F11'"},
    {"type", "s.txt:1: 'type' needs text"},
    {"type ", "s.txt:1: 'type' needs text"},
    {"type 5\xe2\x82\xac", "s.txt:1: cannot type the character \\xe2"},
    {"type caf\xe9", "s.txt:1: cannot type the character \\xe9"},
    {"wait", "s.txt:1: 'wait' needs milliseconds"},
    {"wait 1.5", "s.txt:1: '1.5' is not a number of milliseconds"},
    {"wait 99999999999", "s.txt:1: '99999999999' is not a number of milliseconds"},
    {"screenshot   ", "s.txt:1: 'screenshot' needs a file name"},
    {"expect-pixel 1 2", "s.txt:1: 'expect-pixel' needs X Y COLOUR"},
    {"expect-pixel 1 2 16", "s.txt:1: colour '16' is not 0 to 15"},
    {"expect-pixel 1 2 red", "s.txt:1: colour 'red' is not 0 to 15"},
    {"close now", "s.txt:1: 'close' takes nothing after it"},
};

TEST(ParseScript, RejectsMalformedLinesWithFileLineAndReason) {
    for (const BadCase& c : kBadCases) {
        SCOPED_TRACE(c.text);
        Script script;
        // Set before the call so that a parse which stored its file name and then failed would
        // show.
        script.file = "untouched";
        std::string error;
        EXPECT_FALSE(ParseScript(c.text, "s.txt", &script, &error));
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(script.file, "untouched") << "a failed parse leaves the script alone";
    }
}

TEST(LoadScript, NamesAFileThatCannotBeRead) {
    Script script;
    std::string error;
    // The directory is missing as well as the file, so opening fails whatever the user's rights.
    // The message carries no line number, unlike the parse errors.
    EXPECT_FALSE(LoadScript("/nonexistent/dir/s.txt", &script, &error));
    EXPECT_EQ(error, "/nonexistent/dir/s.txt: cannot read the script");
}

}  // namespace
}  // namespace dospc
