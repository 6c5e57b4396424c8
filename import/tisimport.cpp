#include "import/tisimport.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "import/png_reader.h"
#include "import/set_maker.h"
#include "picture/pcx.h"

namespace tisimport {

namespace {

constexpr const char* kUsage = "usage: tisimport [--name TEXT] PICTURE SET.TIS\n";
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

std::string Named(const std::string& file, const std::string& reason) {
    return "tisimport: " + file + ": " + reason + "\n";
}

std::string Reason(int error) {
    return std::strerror(error != 0 ? error : EIO);
}

// A stop: the line on standard error and the status to end with.
struct Outcome {
    int status;
    std::string message;
};

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Opens the picture without blocking on a FIFO or a device and never reads
// one: null with errno set when it is not an ordinary file.
File OpenPicture(const char* name) {
    const int fd = ::open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat info {};
    const bool known = fstat(fd, &info) == 0;
    if (!known || !S_ISREG(info.st_mode)) {
        const int error = !known ? errno : S_ISDIR(info.st_mode) ? EISDIR : EACCES;
        ::close(fd);
        errno = error;
        return nullptr;
    }
    std::FILE* file = fdopen(fd, "rb");
    if (file == nullptr) {
        const int error = errno;
        ::close(fd);
        errno = error;
    }
    return File(file);
}

// The output file while it exists but is not complete: a run ended by
// Ctrl-C, kill or a closed terminal takes it along.
const char* UnfinishedName = nullptr;
volatile std::sig_atomic_t OutputUnfinished = 0;

// Reset on entry; the signal, raised again, then ends the program as it would have.
extern "C" void RemoveUnfinishedAndEnd(int signal_number) {
    if (OutputUnfinished != 0) unlink(UnfinishedName);
    raise(signal_number);
}

void RemoveUnfinishedOnEndingSignals() {
    for (const int signal_number : kEndingSignals) {
        struct sigaction previous {};
        sigaction(signal_number, nullptr, &previous);
        // A signal the caller ignores (a background job's Ctrl-C) stays ignored.
        if (previous.sa_handler == SIG_IGN) continue;
        struct sigaction action {};
        action.sa_handler = &RemoveUnfinishedAndEnd;
        sigemptyset(&action.sa_mask);
        for (const int other : kEndingSignals) sigaddset(&action.sa_mask, other);
        action.sa_flags = SA_RESETHAND;
        sigaction(signal_number, &action, nullptr);
    }
}

// Writes the set to a file created for it alone: a name that is taken, a
// link to nothing included, is never opened, and a file that could not be
// written whole is removed. The ending signals wait while the file is
// created, so that none comes between its creation and OutputUnfinished.
Outcome WriteNewSet(const std::string& name, const std::vector<uint8_t>& bytes) {
    UnfinishedName = name.c_str();
    RemoveUnfinishedOnEndingSignals();
    sigset_t ending;
    sigemptyset(&ending);
    for (const int signal_number : kEndingSignals) sigaddset(&ending, signal_number);
    sigset_t previous;
    sigprocmask(SIG_BLOCK, &ending, &previous);
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    const int open_error = errno;
    if (fd >= 0) OutputUnfinished = 1;
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    if (fd < 0) {
        if (open_error == EEXIST) {
            return {kErrorStatus, Named(name, "already exists; it is never overwritten")};
        }
        return {kErrorStatus,
                Named(name, "cannot be created (" + Reason(open_error) + "); nothing written")};
    }
    size_t done = 0;
    int error = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = n < 0 ? errno : ENOSPC;
            break;
        }
        done += static_cast<size_t>(n);
    }
    // On a file system that reports a full disk only when the data goes out.
    if (error == 0 && ::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    if (done < bytes.size() || error != 0) {
        ::unlink(name.c_str());
        OutputUnfinished = 0;
        return {kErrorStatus,
                Named(name, "cannot be written (" + Reason(error) + "); nothing written")};
    }
    OutputUnfinished = 0;
    return {0, ""};
}

// The set from a PNG picture, or the reason there is none.
Outcome SetFromPng(std::FILE* file, const std::string& picture_name, const std::string& set_name,
                   MadeSet* made) {
    PngPicture picture;
    std::string error;
    switch (ReadPng(file, &picture, &error)) {
        case PngResult::kBroken:
            return {kErrorStatus, Named(picture_name, "not a PNG picture libpng can read (" + error +
                                                          "); nothing written")};
        case PngResult::kOtherSize:
            return {kErrorStatus,
                    Named(picture_name, std::to_string(picture.width) + " x " +
                                            std::to_string(picture.height) +
                                            " pixels, not 640 x 480; nothing written")};
        case PngResult::kRead:
            break;
    }
    *made = picture.indexed
                ? MakeSetFromIndexed(picture.indices.data(), picture.palette.data(),
                                     static_cast<int>(picture.palette.size()), set_name)
                : MakeSetFromRgb(picture.pixels.data(), set_name);
    if (made->status == kMadeReduced) {
        return {kInexactStatus, Named(picture_name, std::to_string(made->picture_colours) +
                                                        " colours in the tiles, reduced to 16")};
    }
    return {0, ""};
}

// The set from a PCX picture, decoded as slabrix decodes it: a picture it
// cannot read right still gives a set, with the reason slabrix gives.
Outcome SetFromPcx(std::FILE* file, const std::string& picture_name, const std::string& set_name,
                   MadeSet* made) {
    pcx::Header header{};
    auto pixels = std::make_unique<uint8_t[]>(kPicturePixels);
    const pcx::Check check = pcx::DecodePicture(file, &header, pixels.get());
    Rgb8 palette[pcx::kColours];
    for (int i = 0; i < pcx::kColours; ++i) {
        const pcx::Colour colour = pcx::PaletteColour(header, i);
        palette[i] = {colour.red, colour.green, colour.blue};
    }
    *made = MakeSetFromIndexed(pixels.get(), palette, pcx::kColours, set_name);
    const std::string fault = pcx::DescribeFault(check, header);
    if (!fault.empty()) return {kInexactStatus, Named(picture_name, fault)};
    return {0, ""};
}

Outcome Import(const std::string& picture_name, const std::string& output_name,
               const std::string& set_name) {
    // Checked again when the file is created; this only saves reading a picture for nothing.
    struct stat taken {};
    if (lstat(output_name.c_str(), &taken) == 0) {
        return {kErrorStatus, Named(output_name, "already exists; it is never overwritten")};
    }
    errno = 0;
    const File file = OpenPicture(picture_name.c_str());
    if (!file) {
        return {kErrorStatus, Named(picture_name, "cannot be opened (" + Reason(errno) +
                                                      "); nothing written")};
    }
    uint8_t start[sizeof kPngSignature] = {};
    const size_t got = std::fread(start, 1, sizeof start, file.get());
    std::rewind(file.get());
    MadeSet made;
    Outcome made_outcome;
    if (got == sizeof start && std::memcmp(start, kPngSignature, sizeof start) == 0) {
        made_outcome = SetFromPng(file.get(), picture_name, set_name, &made);
    } else if (got > 0 && start[0] == pcx::kFirstByte) {
        made_outcome = SetFromPcx(file.get(), picture_name, set_name, &made);
    } else if (std::ferror(file.get()) != 0) {
        return {kErrorStatus, Named(picture_name, "cannot be read (" + Reason(errno) +
                                                      "); nothing written")};
    } else {
        return {kErrorStatus,
                Named(picture_name, "neither a PNG nor a PCX picture; nothing written")};
    }
    if (made_outcome.status == kErrorStatus) return made_outcome;
    const Outcome written = WriteNewSet(output_name, made.bytes);
    return written.status != 0 ? written : made_outcome;
}

}  // namespace

std::string NameFromPicture(const std::string& picture) {
    const size_t slash = picture.rfind('/');
    std::string base = slash == std::string::npos ? picture : picture.substr(slash + 1);
    const size_t dot = base.rfind('.');
    // A leading dot starts a hidden file's name, not a suffix.
    if (dot != std::string::npos && dot > 0) base.resize(dot);
    return base;
}

int RunTisImport(int argc, const char* const* argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    std::string set_name;
    bool named = false;
    if (!arguments.empty() && arguments[0] == "--name") {
        if (arguments.size() < 2) {
            std::fputs(kUsage, stderr);
            return kUsageStatus;
        }
        set_name = arguments[1];
        named = true;
        arguments.erase(arguments.begin(), arguments.begin() + 2);
    }
    if (arguments.size() != 2) {
        std::fputs(kUsage, stderr);
        return kUsageStatus;
    }
    const std::string& picture = arguments[0];
    const std::string& output = arguments[1];
    if (!named) set_name = NameFromPicture(picture);
    const Outcome outcome = Import(picture, output, set_name);
    if (!outcome.message.empty()) {
        std::fputs(outcome.message.c_str(), stderr);
        std::fflush(stderr);
    }
    return outcome.status;
}

}  // namespace tisimport
