/*
 * Runs shell commands with piped input and output under a deadline, and supplies the file helpers
 * that tests use around such runs. RunProcess forks a shell in its own process group and serves
 * its three pipes from one poll loop until both outputs close. A folder's state can be taken with
 * FingerprintOf before and after a run and the two compared with Differences. AsUnprivileged wraps
 * a command so that a test started as root can still run it without root's rights.
 */
#include "support/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <thread>

namespace test_support {

namespace fs = std::filesystem;

namespace {

// Reads the flags first, so that those already set are kept.
void SetNonBlocking(int fd) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

}  // namespace

// Output is collected until every holder of the pipes has closed them, not just until the shell
// ends, so a background child that keeps stdout open holds the loop until the deadline. SIGPIPE
// stays ignored in the calling process afterwards.
RunResult RunProcess(const std::string& dir, const std::string& command, const std::string& input,
                     std::chrono::seconds deadline,
                     const std::function<void(int pid)>& while_running) {
    // A child that stops reading must not end the test.
    signal(SIGPIPE, SIG_IGN);
    int in_pipe[2], out_pipe[2], err_pipe[2];
    if (pipe(in_pipe) != 0 || pipe(out_pipe) != 0 || pipe(err_pipe) != 0) std::abort();
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        setpgid(0, 0);             // its own group, so that a kill reaches the shell's children too
        signal(SIGPIPE, SIG_DFL);  // as a shell would start it
        dup2(in_pipe[0], 0);
        dup2(out_pipe[1], 1);
        dup2(err_pipe[1], 2);
        // The child must drop the originals too: if it kept in_pipe[1], its own standard input
        // would never reach end of file.
        for (int fd :
             {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]}) {
            close(fd);
        }
        // 126 means the folder couldn't be entered, 127 below that the shell couldn't be started.
        // _exit leaves the stdio buffers copied from the parent unflushed, so nothing is printed
        // twice.
        if (chdir(dir.c_str()) != 0) _exit(126);
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    // Set in both processes because either may run first after the fork; the group then exists
    // before the parent could kill it.
    setpgid(pid, pid);
    // The parent gives up the child's ends: while it held a write end itself, reading the outputs
    // would never give end of file.
    close(in_pipe[0]);
    close(out_pipe[1]);
    close(err_pipe[1]);
    // Without this, a write of a large input could block while the child is itself blocked on a
    // full output pipe, and neither would move.
    SetNonBlocking(in_pipe[1]);
    SetNonBlocking(out_pipe[0]);
    SetNonBlocking(err_pipe[0]);

    std::thread helper;
    // Runs alongside the poll loop and is joined before the result is returned, so the callback
    // has to end by itself.
    if (while_running) helper = std::thread(while_running, static_cast<int>(pid));

    RunResult result;
    size_t written = 0;
    int to_child = in_pipe[1];
    // With no input the pipe is closed at once, and the child reads end of file.
    if (input.empty()) {
        close(to_child);
        to_child = -1;
    }
    bool out_open = true;
    bool err_open = true;
    char buffer[65536];
    while (out_open || err_open) {
        const auto left = deadline - (std::chrono::steady_clock::now() - start);
        if (left <= std::chrono::steady_clock::duration::zero()) {
            result.timed_out = true;
            // A negative pid addresses the whole process group, so the shell's children die with
            // it.
            kill(-pid, SIGKILL);
            break;
        }
        // poll skips entries with a negative descriptor and sets their revents to 0, so closed
        // streams need no separate handling.
        pollfd fds[3] = {{out_open ? out_pipe[0] : -1, POLLIN, 0},
                         {err_open ? err_pipe[0] : -1, POLLIN, 0},
                         {to_child, POLLOUT, 0}};
        // The cast cuts fractions off, so 0.4 ms left would become 0 and the loop would spin;
        // adding 1 makes it wait past the deadline instead.
        const int wait_ms = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(left).count() + 1);
        if (poll(fds, 3, wait_ms) < 0 && errno != EINTR) break;
        if (fds[2].revents != 0 && to_child >= 0) {
            const ssize_t n = write(to_child, input.data() + written, input.size() - written);
            if (n > 0) written += static_cast<size_t>(n);
            // Counting the rest as written lets the test below close the pipe, and the unread
            // input is dropped.
            if (n < 0 && errno != EAGAIN) written = input.size();  // the child closed its end
            if (written >= input.size()) {
                close(to_child);
                to_child = -1;
            }
        }
        // Entry 0 is stdout and entry 1 stderr. A hang-up also sets revents, and the read then
        // returns 0, which marks that stream closed.
        for (int i = 0; i < 2; ++i) {
            if (fds[i].revents == 0) continue;
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                (i == 0 ? result.out : result.err).append(buffer, static_cast<size_t>(n));
            } else if (n == 0 || errno != EAGAIN) {
                (i == 0 ? out_open : err_open) = false;
            }
        }
    }
    if (to_child >= 0) close(to_child);
    close(out_pipe[0]);
    close(err_pipe[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (result.timed_out) kill(-pid, SIGKILL);  // anything the shell left behind
    result.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // A shell ended by a signal, such as the deadline's SIGKILL, has no exit status and gives -1.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (helper.joinable()) helper.join();
    return result;
}

std::string Describe(const RunResult& run) {
    return "status " + std::to_string(run.status) + (run.timed_out ? " (timed out)" : "") +
           " after " + std::to_string(run.seconds) + " s\nstdout: " + run.out +
           "\nstderr: " + run.err;
}

// Inside single quotes the shell takes all but the quote itself literally, so each one closes the
// string, adds an escaped quote and reopens it: it's becomes 'it'\''s'. Empty text becomes '',
// still one argument.
std::string Quote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::vector<uint8_t> bytes;
    char buffer[65536];
    // The last, short block makes read fail but leaves its length in gcount: 70000 bytes come as
    // 65536 and then 4464. A file that can't be opened gives an empty vector.
    while (file.read(buffer, sizeof buffer) || file.gcount() > 0) {
        bytes.insert(bytes.end(), buffer, buffer + file.gcount());
    }
    return bytes;
}

std::string ReadText(const std::string& path) {
    const std::vector<uint8_t> bytes = ReadBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    WriteFileOrThrow(path, bytes);
}

void WriteText(const std::string& path, const std::string& text) {
    WriteFileOrThrow(path, text);
}

// Follows symbolic links, so a dangling link counts as absent here but as present in EntryExists.
bool Exists(const std::string& path) {
    return fs::exists(path);
}

bool EntryExists(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
}

constexpr off_t kHashedBytes = off_t{16} << 20;

// Looks at the folder's direct entries only: a change inside a subfolder doesn't show. A folder
// that can't be opened gives an empty fingerprint.
Fingerprint FingerprintOf(const std::string& dir) {
    Fingerprint print;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir, error)) {
        const std::string name = entry.path().filename().string();
        struct stat info {};
        if (lstat(entry.path().c_str(), &info) != 0) {
            // The entry went away between the listing and the lstat.
            print[name] = "vanished";
            continue;
        }
        std::ostringstream what;
        // The permission bits in octal, with set-id and sticky bits, so a chmod alone counts as a
        // change.
        what << std::oct << (info.st_mode & 07777) << std::dec << " ";
        if (S_ISREG(info.st_mode) && info.st_size > kHashedBytes) {
            // Too big to read every time: its size and last change stand for it.
            what << "file " << info.st_size << " changed " << info.st_mtim.tv_sec << "."
                 << info.st_mtim.tv_nsec;
        } else if (S_ISREG(info.st_mode)) {
            // Each byte is mixed in before the multiplication, so the order of bytes counts; the
            // unsigned product wraps at 64 bits.
            uint64_t hash = 1469598103934665603ull;
            for (uint8_t byte : ReadBytes(entry.path())) hash = (hash ^ byte) * 1099511628211ull;
            what << "file " << info.st_size << " " << std::hex << hash;
        } else if (S_ISDIR(info.st_mode)) {
            what << "folder";
        } else if (S_ISLNK(info.st_mode)) {
            what << "link -> " << fs::read_symlink(entry.path(), error).string();
        } else if (S_ISFIFO(info.st_mode)) {
            what << "fifo";
        } else if (S_ISSOCK(info.st_mode)) {
            what << "socket";
        } else {
            what << "other";
        }
        print[name] = what.str();
    }
    return print;
}

// The first pass finds lost and changed names, the second new ones, so a renamed file appears as
// lost and new. An empty result means no difference.
std::string Differences(const Fingerprint& before, const Fingerprint& after) {
    std::string account;
    for (const auto& [name, what] : before) {
        const auto found = after.find(name);
        if (found == after.end()) {
            account += "lost: " + name + "\n";
        } else if (found->second != what) {
            account += "changed: " + name + " (" + what + " -> " + found->second + ")\n";
        }
    }
    for (const auto& [name, what] : after) {
        if (before.find(name) == before.end()) account += "new: " + name + " (" + what + ")\n";
    }
    return account;
}

// Returns the command unchanged when not root, and an empty string when the rights can't be
// dropped or the program can't be made runnable; callers must check for that before running it.
std::string AsUnprivileged(const std::string& command, const std::string& program) {
    if (geteuid() != 0) return command;
    if (access("/usr/bin/setpriv", X_OK) != 0) return {};
    const std::string as_nobody = "/usr/bin/setpriv --reuid=65534 --regid=65534 --clear-groups ";
    // Asks as the unprivileged user, since root's own check would not show what that user may
    // reach.
    auto nobody_runs = [&](const std::string& path) {
        return std::system((as_nobody + "/usr/bin/test -x " + Quote(path)).c_str()) == 0;
    };
    std::string runnable = command;
    if (!nobody_runs(program)) {
        // A clone in a folder only root may enter (as mktemp -d makes one, or
        // /root): the program is copied into the process's scratch folder,
        // opened for others to enter, and started from there.
        const ScratchDir& scratch = ProcessScratch();
        const std::string copy = scratch / fs::path(program).filename().string();
        std::error_code error;
        fs::permissions(scratch.path(), fs::perms::owner_all | fs::perms::group_read |
                                            fs::perms::group_exec | fs::perms::others_read |
                                            fs::perms::others_exec, error);
        if (!fs::exists(copy)) fs::copy_file(program, copy, error);
        if (error || !nobody_runs(copy)) return {};
        // The search resumes behind the inserted copy, whose path may contain the program's name:
        // replacing x by /tmp/s/x would otherwise never end.
        for (size_t at = runnable.find(program); at != std::string::npos;
             at = runnable.find(program, at + copy.size())) {
            runnable.replace(at, program.size(), copy);
        }
    }
    // Quoted as a whole, the command reaches the inner shell as one argument with its own quotes
    // intact.
    return as_nobody + "/bin/sh -c " + Quote(runnable);
}

}  // namespace test_support
