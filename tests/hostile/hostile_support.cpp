#include "hostile_support.h"

#include <fcntl.h>
#include <png.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>
#include <thread>

#include "tileset/tileset.h"

namespace hostile {

namespace fs = std::filesystem;

ScratchDir::ScratchDir() {
    std::string pattern = (fs::temp_directory_path() / "hostile-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
}

ScratchDir::~ScratchDir() {
    // HOSTILE_KEEP=1 leaves the folders behind, for looking into a failure.
    if (std::getenv("HOSTILE_KEEP") != nullptr) return;
    // Give every folder back its permissions first, so that nothing stays behind.
    std::error_code error;
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, error);
    for (auto it = fs::recursive_directory_iterator(path_, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        if (it->is_directory(error) && !it->is_symlink(error)) {
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, error);
        }
    }
    fs::remove_all(path_, error);
}

namespace {

void SetNonBlocking(int fd) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

}  // namespace

RunResult RunProcess(const std::string& dir, const std::string& command, const std::string& input,
                     std::chrono::seconds deadline,
                     const std::function<void(int pid)>& while_running) {
    signal(SIGPIPE, SIG_IGN);
    int in_pipe[2], out_pipe[2], err_pipe[2];
    if (pipe(in_pipe) != 0 || pipe(out_pipe) != 0 || pipe(err_pipe) != 0) std::abort();
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        setpgid(0, 0);  // its own group, so that a kill reaches the shell's children too
        dup2(in_pipe[0], 0);
        dup2(out_pipe[1], 1);
        dup2(err_pipe[1], 2);
        for (int fd :
             {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]}) {
            close(fd);
        }
        if (chdir(dir.c_str()) != 0) _exit(126);
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    setpgid(pid, pid);
    close(in_pipe[0]);
    close(out_pipe[1]);
    close(err_pipe[1]);
    SetNonBlocking(in_pipe[1]);
    SetNonBlocking(out_pipe[0]);
    SetNonBlocking(err_pipe[0]);

    std::thread helper;
    if (while_running) helper = std::thread(while_running, static_cast<int>(pid));

    RunResult result;
    size_t written = 0;
    int to_child = in_pipe[1];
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
            kill(-pid, SIGKILL);
            break;
        }
        pollfd fds[3] = {{out_open ? out_pipe[0] : -1, POLLIN, 0},
                         {err_open ? err_pipe[0] : -1, POLLIN, 0},
                         {to_child, POLLOUT, 0}};
        const int wait_ms = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(left).count() + 1);
        if (poll(fds, 3, wait_ms) < 0 && errno != EINTR) break;
        if (fds[2].revents != 0 && to_child >= 0) {
            const ssize_t n = write(to_child, input.data() + written, input.size() - written);
            if (n > 0) written += static_cast<size_t>(n);
            if (n < 0 && errno != EAGAIN) written = input.size();  // the child closed its end
            if (written >= input.size()) {
                close(to_child);
                to_child = -1;
            }
        }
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
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (helper.joinable()) helper.join();
    return result;
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file) return {};
    std::vector<uint8_t> bytes(static_cast<size_t>(file.tellg()));
    file.seekg(0);
    file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

void WriteText(const std::string& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary);
    file << text;
}

bool Exists(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
}

std::string Quote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

constexpr off_t kHashedBytes = off_t{16} << 20;

Fingerprint FingerprintOf(const std::string& dir) {
    Fingerprint print;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir, error)) {
        const std::string name = entry.path().filename().string();
        struct stat info {};
        if (lstat(entry.path().c_str(), &info) != 0) {
            print[name] = "vanished";
            continue;
        }
        std::ostringstream what;
        what << std::oct << (info.st_mode & 07777) << std::dec << " ";
        if (S_ISREG(info.st_mode) && info.st_size > kHashedBytes) {
            // Too big to read every time: its size and last change stand for it.
            what << "file " << info.st_size << " changed " << info.st_mtim.tv_sec << "."
                 << info.st_mtim.tv_nsec;
        } else if (S_ISREG(info.st_mode)) {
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

std::string AsUnprivileged(const std::string& command) {
    if (geteuid() != 0) return command;
    if (access("/usr/bin/setpriv", X_OK) != 0) return {};
    return "/usr/bin/setpriv --reuid=65534 --regid=65534 --clear-groups /bin/sh -c " +
           Quote(command);
}

Rgb6 SetColour(int j) {
    return {static_cast<uint8_t>(3 + 4 * j), static_cast<uint8_t>(62 - 3 * j),
            static_cast<uint8_t>((7 + 11 * j) % 64)};
}

namespace {

std::vector<uint8_t> TileImageOfColour(int colour) {
    std::vector<uint8_t> image(tileset::kImageBytes, 0);
    image[0] = tileset::kTileWidth - 1;
    image[2] = tileset::kTileHeight - 1;
    for (int y = 0; y < tileset::kTileHeight; ++y) {
        for (int plane = 0; plane < 4; ++plane) {
            if (((colour >> plane) & 1) == 0) continue;
            uint8_t* slice =
                &image[4 + tileset::kBytesPerRow * y + tileset::kBytesPerPlaneRow * (3 - plane)];
            for (int b = 0; b < tileset::kBytesPerPlaneRow; ++b) slice[b] = b == 5 ? 0xF0 : 0xFF;
        }
    }
    return image;
}

void PutWord(std::vector<uint8_t>* bytes, int word) {
    bytes->push_back(static_cast<uint8_t>(word & 0xFF));
    bytes->push_back(static_cast<uint8_t>((word >> 8) & 0xFF));
}

}  // namespace

std::vector<uint8_t> TileSetBytes(const std::string& name, int length_of_tile_0) {
    std::vector<uint8_t> bytes(tileset::kHeaderBytes, 0);
    std::memcpy(bytes.data(), name.data(), std::min<size_t>(name.size(), tileset::kNameBytes));
    for (int k = 0; k < tileset::kTileCount; ++k) {
        const std::vector<uint8_t> image = TileImageOfColour(1 + k % 15);
        const int length = k == 0 ? length_of_tile_0 : tileset::kImageBytes;
        PutWord(&bytes, length);
        for (int i = 0; i < length; ++i)
            bytes.push_back(i < tileset::kImageBytes ? image[i] : 0x5A);
    }
    for (int j = 0; j < tileset::kColourCount; ++j) {
        const Rgb6 c = SetColour(j);
        const std::string line =
            std::to_string(c.r) + " " + std::to_string(c.g) + " " + std::to_string(c.b) + "\n";
        bytes.insert(bytes.end(), line.begin(), line.end());
    }
    return bytes;
}

std::vector<Rgb6> ScreenshotPalette6(const std::string& path) {
    std::vector<Rgb6> palette;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return palette;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_read_info(png, info);
        png_colorp entries = nullptr;
        int count = 0;
        if (png_get_PLTE(png, info, &entries, &count) != 0) {
            auto level = [](png_byte l8) { return static_cast<uint8_t>((l8 * 63 + 127) / 255); };
            for (int i = 0; i < count && i < 16; ++i) {
                palette.push_back(
                    {level(entries[i].red), level(entries[i].green), level(entries[i].blue)});
            }
        }
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return palette;
}

}  // namespace hostile
