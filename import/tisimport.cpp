/*
 * Carries the command from its arguments to a new set file and an exit status. RunTisImport sorts
 * out the arguments and the set's name; Import opens the picture, picks a decoder by the first
 * bytes and writes the result. Each step hands back an Outcome, and RunTisImport prints its
 * message. The set is complete in memory before the output is created, so a picture that gives no
 * set leaves no file, while an inexact one is written and reported.
 */
#include "import/tisimport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "files/file_handle.h"
#include "files/unfinished.h"
#include "import/png_reader.h"
#include "import/set_maker.h"
#include "picture/pcx.h"

namespace tisimport {

namespace {

constexpr const char* kUsage = "usage: tisimport [--name TEXT] PICTURE SET.TIS\n";

std::string Named(const std::string& file, const std::string& reason) {
    return "tisimport: " + file + ": " + reason + "\n";
}

std::string Reason(int error) {
    // A failed call can leave errno at 0, whose text would speak of no error at all; EIO stands in
    // for it.
    return std::strerror(error != 0 ? error : EIO);
}

// A stop: the line on standard error and the status to end with.
struct Outcome {
    // 0 goes with an empty message. kInexactStatus carries a message too, but does not stop the
    // set from being written.
    int status;
    std::string message;
};

// Opens the picture without blocking on a FIFO or a device and never reads
// one: null, with the reason in *reason, when it is not an ordinary file
// that opens.
files::FileHandle OpenPicture(const char* name, std::string* reason) {
    // O_NONBLOCK matters only until the type is known; reads of an ordinary file are the same with
    // it.
    const int fd = ::open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *reason = "cannot be opened (" + Reason(errno) + ")";
        return nullptr;
    }
    struct stat info {};
    // Asks about the open descriptor, not the name, so the file checked is the file read even if
    // the name changes hands in between. On failure the reason is put together before the close,
    // which may change errno.
    if (fstat(fd, &info) != 0) {
        *reason = "cannot be opened (" + Reason(errno) + ")";
        ::close(fd);
        return nullptr;
    }
    if (!S_ISREG(info.st_mode)) {
        *reason = S_ISDIR(info.st_mode) ? "is a folder, not a picture" : "is not an ordinary file";
        ::close(fd);
        return nullptr;
    }
    // From here the stream owns the descriptor and closes it; only when fdopen fails is it still
    // to be closed by hand.
    std::FILE* file = fdopen(fd, "rb");
    if (file == nullptr) {
        *reason = "cannot be opened (" + Reason(errno) + ")";
        ::close(fd);
    }
    return files::FileHandle(file);
}

// Writes the set to a file created for it alone (files::WriteNewFile).
Outcome WriteNewSet(const std::string& name, const std::vector<uint8_t>& bytes) {
    const files::NewFile written = files::WriteNewFile(name.c_str(), bytes);
    // kTaken can still turn up after Import's own look, when the name is taken while the picture
    // is being decoded.
    switch (written.result) {
        case files::NewFile::Result::kWritten:
            break;
        case files::NewFile::Result::kTaken:
            return {kErrorStatus, Named(name, "already exists; it is never overwritten")};
        case files::NewFile::Result::kNotCreated:
            return {kErrorStatus, Named(name, "cannot be created (" + Reason(written.error) +
                                                  "); nothing written")};
        case files::NewFile::Result::kNotWritten:
            return {kErrorStatus, Named(name, "cannot be written (" + Reason(written.error) +
                                                  "); nothing written")};
    }
    return {0, ""};
}

// The set from a PNG picture, or the reason there is none.
Outcome SetFromPng(std::FILE* file, const std::string& picture_name, const std::string& set_name,
                   MadeSet* made) {
    PngPicture picture;
    std::string error;
    switch (ReadPng(file, &picture, &error)) {
        case PngResult::kBroken:
            return {kErrorStatus, Named(picture_name, "not a PNG picture libpng can read (" +
                                                          error + "); nothing written")};
        case PngResult::kOtherSize:
            return {kErrorStatus,
                    Named(picture_name, std::to_string(picture.width) + " x " +
                                            std::to_string(picture.height) +
                                            " pixels, not 640 x 480; nothing written")};
        case PngResult::kRead:
            break;
    }
    *made = picture.indexed ? MakeSetFromIndexed(picture.indices.data(), picture.palette.data(),
                                                 static_cast<int>(picture.palette.size()), set_name)
                            : MakeSetFromRgb(picture.pixels.data(), set_name);
    // ReadPng caps the palette at 256 entries and has filled the buffer used here, so the makers
    // have no ground to refuse and only the reduced case needs a message.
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
    // Left uninitialised because DecodePicture writes every row, even of a faulty picture.
    auto pixels = std::make_unique_for_overwrite<uint8_t[]>(kPicturePixels);
    const pcx::Check check = pcx::DecodePicture(file, &header, pixels.get());
    Rgb8 palette[pcx::kColours];
    // Only after DecodePicture, which fills the header the palette is taken from.
    for (int i = 0; i < pcx::kColours; ++i) {
        const pcx::Colour colour = pcx::PaletteColour(header, i);
        palette[i] = {colour.red, colour.green, colour.blue};
    }
    *made = MakeSetFromIndexed(pixels.get(), palette, pcx::kColours, set_name);
    // The decoder's pixels are 0 to 15, so their indices are kept and the colours are never
    // reduced; a fault in the file is the one thing that makes this set inexact.
    const std::string fault = pcx::DescribeFault(check, header);
    if (!fault.empty()) return {kInexactStatus, Named(picture_name, fault)};
    return {0, ""};
}

Outcome Import(const std::string& picture_name, const std::string& output_name,
               const std::string& set_name) {
    // Checked again when the file is created; this only saves reading a picture for nothing.
    struct stat taken {};
    // lstat, not stat: a symbolic link counts as taken even when its target does not exist.
    if (lstat(output_name.c_str(), &taken) == 0) {
        return {kErrorStatus, Named(output_name, "already exists; it is never overwritten")};
    }
    std::string reason;
    const files::FileHandle file = OpenPicture(picture_name.c_str(), &reason);
    if (!file) return {kErrorStatus, Named(picture_name, reason + "; nothing written")};
    uint8_t start[sizeof kPngSignature] = {};
    const size_t got = std::fread(start, 1, sizeof start, file.get());
    // The PNG reader goes on from the stream's position and needs the signature again; the PCX
    // decoder seeks to the start by itself.
    std::rewind(file.get());
    MadeSet made;
    Outcome made_outcome;
    // PNG must match in all 8 bytes, PCX in its first alone. A file of just that byte therefore
    // still gives a set, with a message about its short header.
    if (got == sizeof start && std::memcmp(start, kPngSignature, sizeof start) == 0) {
        made_outcome = SetFromPng(file.get(), picture_name, set_name, &made);
    } else if (got > 0 && start[0] == pcx::kFirstByte) {
        made_outcome = SetFromPcx(file.get(), picture_name, set_name, &made);
    } else if (std::ferror(file.get()) != 0) {
        return {kErrorStatus,
                Named(picture_name, "cannot be read (" + Reason(errno) + "); nothing written")};
    } else {
        return {kErrorStatus,
                Named(picture_name, "neither a PNG nor a PCX picture; nothing written")};
    }
    // Only an error ends here; an inexact set goes on to be written.
    if (made_outcome.status == kErrorStatus) return made_outcome;
    const Outcome written = WriteNewSet(output_name, made.bytes);
    // One message is printed, and a failed write outranks the remark that the set is inexact.
    return written.status != 0 ? written : made_outcome;
}

}  // namespace

std::string NameFromPicture(const std::string& picture) {
    // The folder goes first, so a dot in its name is never taken for a suffix: "a.b/tiles" gives
    // "tiles". Only the last suffix is cut: "tiles.old.png" gives "tiles.old".
    const size_t slash = picture.rfind('/');
    std::string base = slash == std::string::npos ? picture : picture.substr(slash + 1);
    const size_t dot = base.rfind('.');
    // A leading dot starts a hidden file's name, not a suffix.
    if (dot != std::string::npos && dot > 0) base.resize(dot);
    return base;
}

int RunTisImport(int argc, const char* const* argv) {
    // Needs argc of at least 1, the program's name.
    std::vector<std::string> arguments(argv + 1, argv + argc);
    std::string set_name;
    bool named = false;
    // Recognised only in front; after the file names it makes too many arguments and brings up the
    // usage line.
    if (!arguments.empty() && arguments[0] == "--name") {
        if (arguments.size() < 2) {
            std::fputs(kUsage, stderr);
            return kUsageStatus;
        }
        set_name = arguments[1];
        // Kept apart from the text, so that --name "" gives an empty name and not the picture's.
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
