/*
 * Turns the text of an input script into the list of actions that the player fires. LoadScript
 * checks and reads a file or pipe and hands its text to ParseScript, which cuts it into lines and
 * gives each line that is neither blank nor a comment to a fresh LineParser. The parser picks a
 * method by the line's first word, and that method checks the arguments and appends to one list
 * shared by all lines. The first fault ends the parse, and the caller's Script is written only
 * after the last line has passed.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>

#include "dospc/bios/cp437.h"
#include "dospc/bios/keys.h"
#include "dospc/graphics/graphics.h"
#include "dospc/script/script.h"

namespace dospc {
namespace {

constexpr int kColourCount = 16;

// Space and tab alone separate words. ParseScript has already cut at '\n', and a '\r' inside a
// line counts as part of a word.
bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// The words are views into `text`, so they hold only while its characters do. Runs of blanks count
// as one separator: "  10\t20 " gives "10" and "20", never an empty word.
std::vector<std::string_view> SplitWords(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && IsBlank(text[at])) {
            ++at;
        }
        const std::size_t start = at;
        while (at < text.size() && !IsBlank(text[at])) {
            ++at;
        }
        // Blanks at the end of the text leave `at` equal to `start`, and no word is added for
        // them.
        if (at > start) {
            words.push_back(text.substr(start, at - start));
        }
    }
    return words;
}

// Blanks inside the text stay, so " my shot.png " becomes "my shot.png".
std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// Takes plain decimal digits only: from_chars skips no blanks and, for an unsigned type, accepts
// no sign. An empty word or a number above 4294967295 fails, and "12x" fails because the scan
// stops before the end. After a failure `*value` may still have been written, as 12 is in that
// last case.
bool ParseUnsigned(std::string_view word, uint32_t* value) {
    const char* end = word.data() + word.size();
    const auto [stop, failure] = std::from_chars(word.data(), end, *value);
    return failure == std::errc{} && stop == end;
}

// Parsing of one line: `reason` is set on the first fault.
class LineParser {
   public:
    // `actions` is borrowed and must outlive the parser; ParseScript passes the list of the script
    // it is building.
    LineParser(int line, std::vector<ScriptAction>* actions) : line_(line), actions_(actions) {}

    bool Parse(std::string_view action, std::string_view rest);
    const std::string& reason() const { return reason_; }

   private:
    // Returns false so that a method can record its reason and leave in one statement. Callers
    // that get false pass it on at once, so no later reason overwrites this one.
    bool Fail(std::string reason) {
        reason_ = std::move(reason);
        return false;
    }
    // Fields other than the kind and line keep their defaults, so a caller fills in just what its
    // kind uses.
    ScriptAction Make(ScriptActionKind kind) const {
        ScriptAction made;
        made.kind = kind;
        made.line = line_;
        return made;
    }
    bool Point(std::string_view x_word, std::string_view y_word, ScriptAction* action);
    bool Button(std::string_view word, ScriptButton* button);

    bool Move(const std::vector<std::string_view>& words);
    bool PressOrRelease(ScriptActionKind kind, std::string_view name,
                        const std::vector<std::string_view>& words);
    bool Click(std::string_view name, const std::vector<std::string_view>& words);
    bool Key(const std::vector<std::string_view>& words);
    bool Type(std::string_view rest);
    bool Wait(const std::vector<std::string_view>& words);
    bool Screenshot(std::string_view rest);
    bool ExpectPixel(const std::vector<std::string_view>& words);
    bool Close(const std::vector<std::string_view>& words);

    int line_ = 0;
    std::vector<ScriptAction>* actions_ = nullptr;
    std::string reason_;
};

// Shared by each action that names a screen point. Fire indexes the pixel array with these values
// unchecked, so the range test here is what keeps that index inside the screen.
bool LineParser::Point(std::string_view x_word, std::string_view y_word, ScriptAction* action) {
    uint32_t x = 0;
    uint32_t y = 0;
    if (!ParseUnsigned(x_word, &x)) {
        return Fail("X '" + std::string(x_word) + "' is not a number");
    }
    if (!ParseUnsigned(y_word, &y)) {
        return Fail("Y '" + std::string(y_word) + "' is not a number");
    }
    // Both values are already known not to be negative, so only the upper bounds need testing: 639
    // 479 passes, 640 0 does not.
    if (x >= static_cast<uint32_t>(kScreenWidth) || y >= static_cast<uint32_t>(kScreenHeight)) {
        return Fail("point " + std::to_string(x) + " " + std::to_string(y) +
                    " is off the 640 x 480 screen");
    }
    action->x = static_cast<int>(x);
    action->y = static_cast<int>(y);
    return true;
}

// `*button` is left alone when the word is unknown, and the names are case-sensitive.
bool LineParser::Button(std::string_view word, ScriptButton* button) {
    if (word == "left") {
        *button = ScriptButton::kLeft;
        return true;
    }
    if (word == "right") {
        *button = ScriptButton::kRight;
        return true;
    }
    return Fail("unknown button '" + std::string(word) + "' (left or right)");
}

bool LineParser::Move(const std::vector<std::string_view>& words) {
    if (words.size() != 2) {
        return Fail("'move' needs X Y");
    }
    ScriptAction move = Make(ScriptActionKind::kMove);
    if (!Point(words[0], words[1], &move)) {
        return false;
    }
    actions_->push_back(move);
    return true;
}

bool LineParser::PressOrRelease(ScriptActionKind kind, std::string_view name,
                                const std::vector<std::string_view>& words) {
    if (words.size() != 1) {
        return Fail("'" + std::string(name) + "' needs left or right");
    }
    ScriptAction action = Make(kind);
    if (!Button(words[0], &action.button)) {
        return false;
    }
    actions_->push_back(action);
    return true;
}

// `click` (three steps) and `tap` (a move, then press and release in one
// instant).
bool LineParser::Click(std::string_view name, const std::vector<std::string_view>& words) {
    if (words.size() != 2 && words.size() != 3) {
        return Fail("'" + std::string(name) + "' needs X Y and optionally left or right");
    }
    ScriptAction move = Make(ScriptActionKind::kMove);
    if (!Point(words[0], words[1], &move)) {
        return false;
    }
    // The left button stands unless a third word names another. That word is checked before
    // anything is appended, so a bad button leaves no stray move in the list.
    ScriptButton button = ScriptButton::kLeft;
    if (words.size() == 3 && !Button(words[2], &button)) {
        return false;
    }
    actions_->push_back(move);
    if (name == "tap") {
        ScriptAction tap = Make(ScriptActionKind::kTap);
        tap.button = button;
        actions_->push_back(tap);
        return true;
    }
    // Press and release are separate actions, so the player puts its usual number of polls between
    // them. With the move, "click 10 20" makes three entries that all carry the same line number.
    ScriptAction press = Make(ScriptActionKind::kPress);
    press.button = button;
    ScriptAction release = Make(ScriptActionKind::kRelease);
    release.button = button;
    actions_->push_back(press);
    actions_->push_back(release);
    return true;
}

bool LineParser::Key(const std::vector<std::string_view>& words) {
    if (words.size() != 1) {
        return Fail("'key' needs one key name");
    }
    ScriptAction key = Make(ScriptActionKind::kKey);
    if (!KeyStrokeForName(words[0], &key.key)) {
        return Fail("unknown key '" + std::string(words[0]) + "'");
    }
    actions_->push_back(key);
    return true;
}

// Works on the raw rest of the line, not on split words, so that blanks within and after the text
// reach the loop as characters to type.
bool LineParser::Type(std::string_view rest) {
    // Only the one blank that ends the word `type` is dropped; further blanks belong to the text.
    if (!rest.empty() && IsBlank(rest.front())) {
        rest.remove_prefix(1);
    }
    if (rest.empty()) {
        return Fail("'type' needs text");
    }
    // Each turn appends one key for one character, which may span several bytes. A fault midway
    // leaves the earlier keys in the list, which does no harm because ParseScript then gives up
    // the whole list.
    for (std::size_t at = 0; at < rest.size();) {
        const char c = rest[at];
        ScriptAction key = Make(ScriptActionKind::kKey);
        int length = 1;
        const char32_t typed = DecodeUtf8(reinterpret_cast<const unsigned char*>(rest.data()) + at,
                                          rest.size() - at, &length);
        // Only characters beyond ASCII are looked up in code page 437; 0 stands for "no such
        // glyph" and leads to the branches below.
        const uint8_t glyph = typed != kNotUtf8 && typed >= 0x80 ? Cp437ByteFor(typed) : 0;
        if (glyph != 0) {
            // As the window types a character with no key of its own.
            key.key = KeyStroke{glyph, 0};
        } else if (c == '\t') {
            key.key = TranslateKey(scancode::kTab, '\t', 0);
        } else if (typed >= 0x80 || !KeyStrokeForName(std::string_view(&c, 1), &key.key)) {
            // The text takes 30 characters and a terminator, within the 40. It shows the first
            // byte alone, even for a character of several bytes.
            char message[40];
            std::snprintf(message, sizeof message, "cannot type the character \\x%02x",
                          static_cast<unsigned>(static_cast<unsigned char>(c)));
            return Fail(message);
        }
        actions_->push_back(key);
        // Moves on by bytes, not characters: a two-byte character must advance by 2, or its second
        // byte would be decoded on its own.
        at += static_cast<std::size_t>(length);
    }
    return true;
}

bool LineParser::Wait(const std::vector<std::string_view>& words) {
    if (words.size() != 1) {
        return Fail("'wait' needs milliseconds");
    }
    ScriptAction wait = Make(ScriptActionKind::kWait);
    // Zero is accepted, and the upper limit is that of 32 bits, 4294967295 ms.
    if (!ParseUnsigned(words[0], &wait.wait_ms)) {
        return Fail("'" + std::string(words[0]) + "' is not a number of milliseconds");
    }
    actions_->push_back(wait);
    return true;
}

bool LineParser::Screenshot(std::string_view rest) {
    // Uses the raw rest of the line so that a file name may contain blanks; only those around it
    // are removed.
    const std::string_view path = TrimBlanks(rest);
    if (path.empty()) {
        return Fail("'screenshot' needs a file name");
    }
    ScriptAction shot = Make(ScriptActionKind::kScreenshot);
    shot.path = std::string(path);
    actions_->push_back(shot);
    return true;
}

bool LineParser::ExpectPixel(const std::vector<std::string_view>& words) {
    if (words.size() != 3) {
        return Fail("'expect-pixel' needs X Y COLOUR");
    }
    ScriptAction expect = Make(ScriptActionKind::kExpectPixel);
    if (!Point(words[0], words[1], &expect)) {
        return false;
    }
    uint32_t colour = 0;
    // The range is tested only once the word has parsed, so 15 passes while 16, -1 and "red" all
    // get the same message.
    if (!ParseUnsigned(words[2], &colour) || colour >= kColourCount) {
        return Fail("colour '" + std::string(words[2]) + "' is not 0 to 15");
    }
    expect.colour = static_cast<int>(colour);
    actions_->push_back(expect);
    return true;
}

bool LineParser::Close(const std::vector<std::string_view>& words) {
    if (!words.empty()) {
        return Fail("'close' takes nothing after it");
    }
    actions_->push_back(Make(ScriptActionKind::kClose));
    return true;
}

// `rest` still begins with the blank that ended the action word. Most actions take it split into
// words; `type` and `screenshot` need it whole because blanks matter to them.
bool LineParser::Parse(std::string_view action, std::string_view rest) {
    const std::vector<std::string_view> words = SplitWords(rest);
    if (action == "move") {
        return Move(words);
    }
    if (action == "press") {
        return PressOrRelease(ScriptActionKind::kPress, action, words);
    }
    if (action == "release") {
        return PressOrRelease(ScriptActionKind::kRelease, action, words);
    }
    if (action == "click" || action == "tap") {
        return Click(action, words);
    }
    if (action == "key") {
        return Key(words);
    }
    if (action == "type") {
        return Type(rest);
    }
    if (action == "wait") {
        return Wait(words);
    }
    if (action == "screenshot") {
        return Screenshot(rest);
    }
    if (action == "expect-pixel") {
        return ExpectPixel(words);
    }
    if (action == "close") {
        return Close(words);
    }
    return Fail("unknown action '" + std::string(action) + "'");
}

}  // namespace

// Builds into a local Script, so `*script` keeps its old content when a line is faulty. Empty text
// succeeds and gives a script without actions.
bool ParseScript(std::string_view text, std::string_view file, Script* script, std::string* error) {
    Script parsed;
    parsed.file = std::string(file);
    int line_number = 0;
    while (!text.empty()) {
        // Counted before blank and comment lines are skipped, so that messages match the line
        // numbers an editor shows.
        ++line_number;
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // With "a\nb", `end` is 1 and two characters go, leaving "b". The last line may lack a
        // newline, in which case everything is consumed and the loop ends.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // Drops the carriage return of a CR LF line end, which would otherwise become part of the
        // last word or of the typed text.
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        std::size_t start = 0;
        while (start < line.size() && IsBlank(line[start])) {
            ++start;
        }
        line.remove_prefix(start);
        // A '#' starts a comment only as the first character after the indent; later in the line
        // it is part of the arguments.
        if (line.empty() || line.front() == '#') {
            continue;
        }
        std::size_t word_end = 0;
        while (word_end < line.size() && !IsBlank(line[word_end])) {
            ++word_end;
        }
        // A new parser for each line carries that line's number, while the list it appends to runs
        // on through the script.
        LineParser parser(line_number, &parsed.actions);
        if (!parser.Parse(line.substr(0, word_end), line.substr(word_end))) {
            *error = std::string(file) + ":" + std::to_string(line_number) + ": " + parser.reason();
            return false;
        }
    }
    *script = std::move(parsed);
    return true;
}

bool LoadScript(const std::string& path, Script* script, std::string* error) {
    // Only a file or a pipe (a shell's process substitution is one) can hold
    // a script; a device such as /dev/zero would be read for ever.
    struct stat named {};
    // The kind is checked before opening, since merely opening some devices can block or have an
    // effect.
    if (stat(path.c_str(), &named) != 0) {
        *error = path + ": cannot read the script";
        return false;
    }
    if (!S_ISREG(named.st_mode) && !S_ISFIFO(named.st_mode)) {
        *error = path + ": the script is not an ordinary file or a pipe";
        return false;
    }
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat opened {};
    // The path may name something else by now, so the kind is checked again on the descriptor that
    // will be read.
    if (fd < 0 || fstat(fd, &opened) != 0 ||
        (!S_ISREG(opened.st_mode) && !S_ISFIFO(opened.st_mode))) {
        if (fd >= 0) close(fd);
        *error = path + ": cannot read the script";
        return false;
    }
    // One byte past the bound tells a script that is too long.
    std::string text(kMaxScriptBytes + 1, '\0');
    std::size_t length = 0;
    bool failed = false;
    // A pipe may deliver its data in pieces, so reading goes on until the end of input or a full
    // buffer.
    while (length < text.size()) {
        const ssize_t got = read(fd, text.data() + length, text.size() - length);
        // A signal interrupted the read before any data came; that is no fault, so it is tried
        // again.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            failed = true;
            break;
        }
        if (got == 0) break;
        length += static_cast<std::size_t>(got);
    }
    close(fd);
    if (failed) {
        *error = path + ": cannot read the script";
        return false;
    }
    if (length > kMaxScriptBytes) {
        *error = path + ": the script is larger than 1 MiB";
        return false;
    }
    // Cuts off the unused zero bytes, which would otherwise be parsed as a last line.
    text.resize(length);
    return ParseScript(text, path, script, error);
}

}  // namespace dospc
