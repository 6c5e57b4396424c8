/*
 * Runs the demo program as a real child process and judges it from outside by its exit status, its
 * output and the files it leaves. RunDemo prepares a directory and an environment, forks, and
 * points the child's streams at files there, which are read back once the child has ended.
 * Relative names in scripts and variables therefore resolve inside that directory, and messages
 * come out the same wherever the scratch folder lies. The tests cover repeatable pictures, the
 * status and message of each kind of stop, and which script sources are accepted.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/scratch.h"

namespace {

// What a run left behind. A status of -1 means that the program did not exit by itself, for
// example because a signal killed it, or that it was never started.
struct DemoRun {
    int status = -1;
    std::string out;
    std::string err;
};

// A file that cannot be opened reads as an empty string. Two missing files would compare equal, so
// check that they exist before comparing contents.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool Exists(const std::string& path) {
    return access(path.c_str(), F_OK) == 0;
}

// A fresh directory to run the program in, inside the process's scratch folder.
std::string NewRunDirectory(const std::string& name) {
    const std::string dir = test_support::ProcessScratch() / ("script_run_" + name);
    // Names are reused, for instance by every case of a table, so files of an earlier run must go
    // first or they could pass for output of this one.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// Runs the demo program in `dir` with `script` (when not empty) as
// script.txt, headless, with `variables` set on top. A `piped` script comes
// through a pipe named /dev/fd/N, as a shell's <(...) gives it.
DemoRun RunDemo(const std::string& dir, const std::string& script,
                const std::vector<std::pair<std::string, std::string>>& variables = {},
                const std::string& piped = {}) {
    // With an empty script no file is written and DOSPC_SCRIPT stays unset, unless `variables` or
    // `piped` supplies it.
    if (!script.empty()) {
        test_support::WriteFileOrThrow(dir + "/script.txt", script);
    }
    // -1 marks that there is no pipe; both the child and the parent test for it below.
    int pipe_ends[2] = {-1, -1};
    if (!piped.empty()) {
        // Small enough to sit whole in the pipe before the program reads it.
        if (pipe(pipe_ends) != 0 ||
            write(pipe_ends[1], piped.data(), piped.size()) != static_cast<ssize_t>(piped.size())) {
            ADD_FAILURE() << "no pipe for the script";
            return {};
        }
        // Closed before the fork so that the child inherits no write end. With one still open, the
        // reader would never see the end of the script and would wait for more.
        close(pipe_ends[1]);
    }
    const pid_t child = fork();
    if (child == 0) {
        // Comes before the streams are reopened, because their file names are relative to the run
        // directory.
        if (chdir(dir.c_str()) != 0) {
            // 120 here and 121 below differ from the statuses the tests expect of the demo, so a
            // failed launch is not mistaken for a result. _exit skips the exit handlers and
            // buffered output copied from the test process.
            _exit(120);
        }
        // Keeps standard input from being a terminal, however the tests were started, so that a
        // run without a script ends instead of waiting for keys.
        std::freopen("/dev/null", "r", stdin);
        std::freopen("stdout.txt", "w", stdout);
        std::freopen("stderr.txt", "w", stderr);
        // Clears what the tests' own environment may hold before anything is set, so that a run
        // depends only on the arguments.
        for (const char* name : {"DOSPC_SCRIPT", "DOSPC_SCREENSHOT", "DOSPC_ADAPTER", "DOSPC_MOUSE",
                                 "DOSPC_EMS_KB", "DOSPC_MUTE"}) {
            unsetenv(name);
        }
        setenv("DOSPC_HEADLESS", "1", 1);
        if (!script.empty()) {
            setenv("DOSPC_SCRIPT", "script.txt", 1);
        }
        // Applied after the defaults, so a caller can replace them, DOSPC_SCRIPT included.
        for (const auto& [name, value] : variables) {
            setenv(name.c_str(), value.c_str(), 1);
        }
        // The read end stays open across execl, so its number is still valid in the new program:
        // descriptor 5 is read as /dev/fd/5.
        if (pipe_ends[0] >= 0) {
            setenv("DOSPC_SCRIPT", ("/dev/fd/" + std::to_string(pipe_ends[0])).c_str(), 1);
        }
        // Returns only on failure. The cast gives the argument list a null of pointer type, which
        // a variadic call needs.
        execl(SCRIPT_DEMO_PATH, SCRIPT_DEMO_PATH, static_cast<char*>(nullptr));
        _exit(121);
    }
    if (pipe_ends[0] >= 0) close(pipe_ends[0]);
    int wait_status = 0;
    // The output files are complete only once the child has ended, so the wait has to come before
    // they are read.
    waitpid(child, &wait_status, 0);
    DemoRun run;
    run.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
    run.out = ReadAll(dir + "/stdout.txt");
    run.err = ReadAll(dir + "/stderr.txt");
    return run;
}

// The demo starts with red (4) on a blue (1) screen. Key 2 picks colour 2 and Up steps it to 3,
// which gives the three stamps their colours. The bar is drawn from x = 0 to the tick count, so
// the two checks on it hold for 19 to 39 ticks. After the screenshot, Enter only beeps and Esc
// ends, so the final picture must equal mid.png.
constexpr const char* kFullScript = R"(# Stamp three squares in three colours.
click 100 100
key 2
click 200 150
key Up
click 300 200 left
type hi
wait 1000
key w
screenshot mid.png
expect-pixel 100 100 4
expect-pixel 200 150 2
expect-pixel 300 200 3
expect-pixel 50 50 1
# The tick bar: 1 s is 18 ticks, plus the polls before it.
expect-pixel 19 475 3
expect-pixel 40 475 1
key Enter
key Esc
)";

TEST(ScriptRun, DrivesTheProgramAndRepeatsByteForByte) {
    std::vector<std::string> dirs;
    for (const char* name : {"first", "second"}) {
        const std::string dir = NewRunDirectory(name);
        const DemoRun run = RunDemo(dir, kFullScript, {{"DOSPC_SCREENSHOT", "final.png"}});
        SCOPED_TRACE(name);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.out, "demo started\ndemo ended\n");
        // Asserted, not just expected, because missing files would read as empty strings and the
        // comparisons below would mean nothing.
        ASSERT_TRUE(Exists(dir + "/mid.png"));
        ASSERT_TRUE(Exists(dir + "/final.png"));
        dirs.push_back(dir);
    }
    const std::string mid = ReadAll(dirs[0] + "/mid.png");
    EXPECT_EQ(mid.substr(1, 3), "PNG");
    // Compared inside EXPECT_TRUE so that a difference does not print two whole binary files.
    EXPECT_TRUE(mid == ReadAll(dirs[1] + "/mid.png")) << "screenshots differ between runs";
    EXPECT_TRUE(ReadAll(dirs[0] + "/final.png") == ReadAll(dirs[1] + "/final.png"));
    EXPECT_TRUE(mid == ReadAll(dirs[0] + "/final.png")) << "nothing drawn after mid.png";
}

TEST(ScriptRun, EndsWithTheStatusAndMessageOfEachStop) {
    struct Case {
        const char* name;
        const char* script;
        std::vector<std::pair<std::string, std::string>> variables;
        int status;
        const char* out;
        const char* err;
    };
    // Four statuses appear: 99 for a failed pixel check, 2 for a bad setup or a picture that
    // cannot be written, 3 when input runs out, and 0 for a close request. Setup errors leave the
    // output empty because power-on comes before the demo's first line. In the last case the pixel
    // check fails first, so its 99 outlives the failed save that follows, though both messages are
    // printed.
    const Case kCases[] = {
        {"pixel differs",
         "click 100 100\nexpect-pixel 100 100 5\n",
         {},
         99,
         "demo started\n",
         "script.txt:2: pixel 100 100 has colour 4, expected 5\n"},
        {"malformed line",
         "click 1 1\n\nkey Foo\n",
         {},
         2,
         "",
         "script.txt:3: unknown key 'Foo'\n"},
        {"script used up",
         "click 5 5\n",
         {},
         3,
         "demo started\n",
         "script ended while the program waits for input\n"},
        {"no script at all, standard input /dev/null",
         "",
         {},
         3,
         "demo started\n",
         "no input can come: standard input is not a terminal and no script was given "
         "(DOSPC_SCRIPT)\n"},
        {"close request", "key 3\nclose\n", {}, 0, "demo started\nclosed by request\n", ""},
        {"bad variable",
         "key Esc\n",
         {{"DOSPC_MOUSE", "2"}},
         2,
         "",
         "DOSPC_MOUSE: unknown value '2' (0 or 1)\n"},
        {"unwritable screenshot",
         "screenshot no/such/dir/a.png\n",
         {},
         2,
         "demo started\n",
         "script.txt:1: screenshot no/such/dir/a.png: No such file or directory\n"},
        {"unwritable screenshot at close",
         "key Esc\n",
         {{"DOSPC_SCREENSHOT", "/nonexistent/x.png"}},
         2,
         "demo started\ndemo ended\n",
         "DOSPC_SCREENSHOT: /nonexistent/x.png: No such file or directory\n"},
        {"an earlier failure keeps its status",
         "expect-pixel 0 0 5\n",
         {{"DOSPC_SCREENSHOT", "/nonexistent/x.png"}},
         99,
         "demo started\n",
         "script.txt:1: pixel 0 0 has colour 1, expected 5\n"
         "DOSPC_SCREENSHOT: /nonexistent/x.png: No such file or directory\n"},
    };
    // A stop ends the run inside the program's loop: "demo ended" is never
    // printed, but what the program wrote before is all there. A screenshot
    // failing at close stops nothing: the program goes on to its own end.
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const DemoRun run = RunDemo(NewRunDirectory("stop"), c.script, c.variables);
        EXPECT_EQ(run.status, c.status);
        // Standard output is a file here, so stdio holds the lines back in a buffer. They show up
        // only if the stop flushes it.
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, c.err);
    }
}

TEST(ScriptRun, ReadsAScriptOnlyFromAFileOrAPipeOfAtMostOneMebibyte) {
    // Holds only the script sources. The runs use directories of their own, because
    // NewRunDirectory would otherwise wipe the sources between cases.
    const std::string dir = NewRunDirectory("source");
    const std::string folder = dir + "/folder";
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    // Valid lines throughout, so that only the length can refuse it.
    const std::string big = dir + "/big.txt";
    {
        std::ofstream out(big, std::ios::binary);
        const std::string line = "wait 1\n";
        // Stops at the first whole line that reaches 2 MiB: 299594 lines of 7 bytes make 2097158
        // bytes.
        for (std::size_t written = 0; written < 2 * 1024 * 1024; written += line.size())
            out << line;
    }
    const std::string at_bound = dir + "/at-bound.txt";
    {
        std::string text = "key Esc\n";
        // Pads with one long comment line. The 8 bytes of the key line, 1048567 hash signs and the
        // final newline make exactly 1048576 bytes, the largest size accepted.
        text.resize(1024 * 1024, '#');
        text.back() = '\n';
        std::ofstream(at_bound, std::ios::binary) << text;
    }
    struct Case {
        const char* name;
        std::string script_path;  // empty: the script comes through a pipe
        int status;
        const char* out;
        std::string err;
    };
    // /dev/zero never ends, so it has to be refused for its kind and not after reading it. The
    // refused sources leave the output empty, which shows that the demo never got past power-on.
    const Case kCases[] = {
        {"a directory", folder, 2, "", folder + ": the script is not an ordinary file or a pipe\n"},
        {"a device", "/dev/zero", 2, "",
         "/dev/zero: the script is not an ordinary file or a pipe\n"},
        {"a 2 MiB file", big, 2, "", big + ": the script is larger than 1 MiB\n"},
        {"a file of exactly 1 MiB", at_bound, 0, "demo started\ndemo ended\n", ""},
        {"a pipe, as <(printf 'key Esc\\n')", "", 0, "demo started\ndemo ended\n", ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // The script argument is empty in both branches, so no script.txt is written and the path
        // or the pipe is the only source.
        const DemoRun run =
            c.script_path.empty()
                ? RunDemo(NewRunDirectory("piped"), "", {}, "key Esc\n")
                : RunDemo(NewRunDirectory("refused"), "", {{"DOSPC_SCRIPT", c.script_path}});
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, c.err);
    }
    std::system(("rm -rf '" + dir + "'").c_str());
}

TEST(ScriptRun, ScreenshotAtCloseIsWrittenOnEveryEnd) {
    const std::string dir = NewRunDirectory("ended");
    // The script has no Esc, so the demo never leaves its loop and never reaches its own
    // closegraph. The picture can only come from the stop itself.
    const DemoRun run = RunDemo(dir, "click 320 240\n", {{"DOSPC_SCREENSHOT", "final.png"}});
    EXPECT_EQ(run.status, 3);
    EXPECT_TRUE(Exists(dir + "/final.png")) << "the stop closes graphics mode first";
}

}  // namespace
