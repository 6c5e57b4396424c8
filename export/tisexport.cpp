#include "export/tisexport.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "export/pcx_writer.h"
#include "export/png_writer.h"
#include "export/thumbnail.h"
#include "files/file_handle.h"
#include "files/unfinished.h"
#include "tileset/reader.h"

namespace tisexport {

namespace {

constexpr const char* kUsage =
    "usage: tisexport SET.TIS PICTURE.pcx|PICTURE.png\n"
    "       tisexport --size N [--into-empty] SET.TIS PICTURE\n";

[[noreturn]] void Stop(const std::string& message) {
    std::fputs(message.c_str(), stderr);
    std::fflush(stderr);
    std::exit(kErrorStatus);
}

constexpr int kLargestSize = 99999;

// A whole number of pixels, 1 to kLargestSize, digits only.
int ThumbnailSize(const char* text) {
    int size = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9' || size > kLargestSize) {
            size = 0;
            break;
        }
        size = size * 10 + (*p - '0');
    }
    if (size < 1 || size > kLargestSize) {
        Stop(std::string("tisexport: --size ") + text + ": not a whole number from 1 to " +
             std::to_string(kLargestSize) + "; nothing written\n");
    }
    return size;
}

std::string Named(const char* file, const std::string& reason) {
    return std::string("tisexport: ") + file + ": " + reason + "\n";
}

std::string Reason(int error) {
    return std::strerror(error != 0 ? error : EIO);
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// Anything at all under the name counts, a link to nothing included.
bool NameTaken(const char* name) {
    struct stat info {};
    return lstat(name, &info) == 0;
}

// The file a thumbnailer made for the picture, opened for writing into it:
// -1 when `name` does not exist yet. Anything there that is not an empty
// ordinary file of our own with one link is refused as it is: a link would
// write elsewhere, a hard link into another name's file, a FIFO would wait.
int OpenEmptyOutput(const char* name) {
    struct stat named {};
    if (lstat(name, &named) != 0) {
        if (errno == ENOENT) return -1;
        Stop(Named(name, "cannot be looked at (" + Reason(errno) + "); nothing written"));
    }
    const char* const refused = "is not an empty file of your own with one link; nothing written";
    // Never opened: a device may act on its open alone, a FIFO's reader
    // sees a writer come and go.
    if (!S_ISREG(named.st_mode)) Stop(Named(name, refused));
    int fd = -1;
    int open_error = 0;
    bool ours = false;
    {
        // From its open on, a signal that ends the run cuts the file back
        // to nothing; only a file found ours is ever marked so.
        const files::EndingSignalsHeld held;
        fd = ::open(name, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        open_error = errno;
        struct stat opened {};
        // Checked on what was opened: the name may point elsewhere by now.
        ours = fd >= 0 && fstat(fd, &opened) == 0 && opened.st_dev == named.st_dev &&
               opened.st_ino == named.st_ino && S_ISREG(opened.st_mode) && opened.st_size == 0 &&
               opened.st_uid == geteuid() && opened.st_nlink == 1;
        if (ours) files::EmptyIfEnded(fd);
    }
    if (fd < 0) {
        if (open_error == ELOOP || open_error == ENXIO) Stop(Named(name, refused));
        Stop(Named(name, "cannot be opened (" + Reason(open_error) + "); nothing written"));
    }
    if (!ours) {
        ::close(fd);
        Stop(Named(name, refused));
    }
    return fd;
}

// Writes `bytes` into the empty file `fd` checked above. It belongs to the
// thumbnailer, which reads it back: a picture that could not be written
// whole, or a run ended by a signal, leaves it cut back to nothing, never
// unlinked.
void WriteIntoEmptyFile(int fd, const char* name, const std::vector<uint8_t>& bytes) {
    int error = files::WriteAll(fd, bytes);
    // A file system may report a failed write only at its close (NFS, a
    // quota): a second descriptor keeps the file to cut back then.
    int spare = -1;
    if (error == 0) {
        spare = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        if (spare < 0) error = errno;
    }
    if (error == 0) {
        const files::EndingSignalsHeld held;
        files::EmptyIfEnded(spare);
    }
    if (error != 0) files::Abandon();
    if (::close(fd) != 0 && error == 0) {
        error = errno;
        files::Abandon();
    }
    files::Finished();
    if (spare >= 0) ::close(spare);
    if (error != 0) Stop(Named(name, "cannot be written (" + Reason(error) + "); nothing written"));
}

// Writes `bytes` to a file created for them alone (files::WriteNewFile).
void WriteNewFile(const char* name, const std::vector<uint8_t>& bytes) {
    const files::NewFile written = files::WriteNewFile(name, bytes);
    switch (written.result) {
        case files::NewFile::Result::kWritten:
            return;
        case files::NewFile::Result::kTaken:
            Stop(Named(name, "already exists; it is never overwritten"));
        case files::NewFile::Result::kNotCreated:
            Stop(Named(name, "cannot be created (" + Reason(written.error) + "); nothing written"));
        case files::NewFile::Result::kNotWritten:
            Stop(Named(name, "cannot be written (" + Reason(written.error) + "); nothing written"));
    }
}

// The names in the folder of `name` that equal its last part ignoring case,
// in byte order: sets come from DOS, where names have one case.
std::vector<std::string> NamesInAnyCase(const std::string& name) {
    const size_t slash = name.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : name.substr(0, slash + 1);
    const std::string prefix = slash == std::string::npos ? "" : folder;
    const std::string_view base =
        std::string_view(name).substr(slash == std::string::npos ? 0 : slash + 1);
    std::vector<std::string> names;
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
    if (!dir) return names;
    while (const dirent* entry = readdir(dir.get())) {
        if (EqualIgnoringCase(entry->d_name, base)) names.emplace_back(entry->d_name);
    }
    std::sort(names.begin(), names.end());
    for (std::string& found : names) found = prefix + found;
    return names;
}

// Opens one name, never blocking on a FIFO or device and never reading one:
// -1 with errno set when it is not an ordinary file.
int OpenOrdinary(const char* name) {
    const int fd = ::open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat info {};
    const bool known = fstat(fd, &info) == 0;
    if (!known || !S_ISREG(info.st_mode)) {
        const int error = !known ? errno : S_ISDIR(info.st_mode) ? EISDIR : EACCES;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

// Opens the set under its name as given or, when nothing has that name, the
// first ordinary file whose name equals it ignoring case (v01.tis opens
// V01.TIS), as the viewer does: null with errno set for the name as given
// when none opens.
std::FILE* OpenSet(const char* name) {
    int fd = OpenOrdinary(name);
    if (fd < 0 && errno == ENOENT) {
        for (const std::string& other : NamesInAnyCase(name)) {
            fd = OpenOrdinary(other.c_str());
            if (fd >= 0) break;
        }
        if (fd < 0) errno = ENOENT;
    }
    if (fd < 0) return nullptr;
    std::FILE* file = fdopen(fd, "rb");
    if (file == nullptr) {
        const int error = errno;
        ::close(fd);
        errno = error;
    }
    return file;
}

// Tells on standard error what the reader found missing or odd; true when
// it found anything.
bool ReportShortSet(const char* set_name, const tileset::ReadReport* load) {
    bool short_or_odd = false;
    auto say = [&](const std::string& what) {
        std::fputs(Named(set_name, what).c_str(), stderr);
        short_or_odd = true;
    };
    const int count = tileset::kTileCount;
    // Once the file has ended every later tile is missing, so the cut tile
    // is the one before the first missing one.
    if (load->tilesCut > 0) {
        const int tile = count - load->tilesMissing - 1;
        say("tile " + std::to_string(tile) +
            " is cut short by the end of the file; its missing bytes read as 255");
    }
    if (load->tilesMissing > 0) {
        const int first = count - load->tilesMissing;
        say("the file ends before tile " + std::to_string(first) + ": " +
            std::to_string(load->tilesMissing) + " of " + std::to_string(count) +
            " tiles unread, left colour 0");
    }
    if (load->tilesOddLength > 0) {
        say(std::to_string(load->tilesOddLength) +
            (load->tilesOddLength == 1 ? " tile record has" : " tile records have") +
            " a length other than " + std::to_string(tileset::kImageBytes) + " bytes");
    }
    if (load->coloursRead < tileset::kColourCount) {
        say("the palette is cut short: " + std::to_string(load->coloursRead) + " of " +
            std::to_string(tileset::kColourCount) +
            " colours read; the others take the levels read last, black when there are none");
    }
    return short_or_odd;
}

}  // namespace

PictureFormat FormatOf(const char* name) {
    const std::string_view text(name);
    if (text.size() < 4) return PictureFormat::kUnknown;
    const std::string_view suffix = text.substr(text.size() - 4);
    if (EqualIgnoringCase(suffix, ".pcx")) return PictureFormat::kPcx;
    if (EqualIgnoringCase(suffix, ".png")) return PictureFormat::kPng;
    return PictureFormat::kUnknown;
}

void PlaceTiles(const tileset::TileImage* const* tiles, Picture* picture) {
    std::memset(picture->pixels, 0, sizeof picture->pixels);
    for (int k = 0; k < tileset::kTileCount; ++k) {
        const tileset::TileCorner corner = tileset::kTileCorners[k];
        for (int y = 0; y < tileset::kTileHeight; ++y) {
            uint8_t* row = picture->pixels + (corner.top + y) * kPictureWidth + corner.left;
            for (int x = 0; x < tileset::kTileWidth; ++x) {
                row[x] = tileset::TilePixel(tiles[k]->bytes, x, y);
            }
        }
    }
}

int RunTisExport(int argc, const char* const* argv) {
    // Options come before the last two arguments, so every two-argument
    // command line keeps its meaning. --into-empty is the thumbnailer's:
    // tumbler makes the empty file it reads the thumbnail back from.
    int thumbnail_size = 0;
    bool into_empty = false;
    while (argc > 3) {
        if (std::strcmp(argv[1], "--size") == 0 && thumbnail_size == 0 && argc > 4) {
            thumbnail_size = ThumbnailSize(argv[2]);
            argc -= 2;
            argv += 2;
        } else if (std::strcmp(argv[1], "--into-empty") == 0 && !into_empty) {
            into_empty = true;
            argc -= 1;
            argv += 1;
        } else {
            Stop(kUsage);
        }
    }
    if (argc != 3) Stop(kUsage);
    const char* set_name = argv[1];
    const char* picture_name = argv[2];

    // A thumbnailer names its output as it likes; a thumbnail is always a PNG.
    const PictureFormat format = thumbnail_size > 0 ? PictureFormat::kPng : FormatOf(picture_name);
    if (format == PictureFormat::kUnknown) {
        Stop(Named(picture_name,
                   "unknown picture type: the name must end in .pcx or .png; nothing written"));
    }
    // Checked again when the file is created; this only saves loading a set for nothing.
    const int empty_output = into_empty ? OpenEmptyOutput(picture_name) : -1;
    if (empty_output < 0 && NameTaken(picture_name)) {
        Stop(Named(picture_name, "already exists; it is never overwritten"));
    }

    struct stat set_info {};
    const bool found = stat(set_name, &set_info) == 0;
    // A FIFO or a device would keep the reader waiting or reading forever.
    if (found && !S_ISREG(set_info.st_mode)) {
        Stop(Named(set_name, S_ISDIR(set_info.st_mode)
                                 ? "is a folder, not a tile set; nothing written"
                                 : "is not an ordinary file; nothing written"));
    }

    // Zeroed, so a tile the file never reaches is colour 0 like the rest of the picture.
    auto buffers = std::make_unique<tileset::TileImage[]>(tileset::kTileCount);
    tileset::SetRecord set;
    for (int k = 0; k < tileset::kTileCount; ++k) set.tiles[k] = &buffers[k];
    tileset::ReadReport report;
    {
        errno = 0;
        const files::FileHandle file(OpenSet(set_name));
        if (!file) {
            Stop(Named(set_name, "cannot be opened (" + Reason(errno) + "); nothing written"));
        }
        // No picture, and so no thumbnail, of a file that is not a set.
        uint8_t start[tileset::kCheckedBytes];
        const size_t count = std::fread(start, 1, sizeof start, file.get());
        if (!tileset::IsTileSetStart(start, count)) Stop(Named(set_name, "not a tile set"));
        std::rewind(file.get());
        tileset::ReadSet(file.get(), &set, &report);
    }

    const tileset::TileImage* tiles[tileset::kTileCount];
    for (int k = 0; k < tileset::kTileCount; ++k) tiles[k] = &buffers[k];
    auto picture = std::make_unique<Picture>();
    PlaceTiles(tiles, picture.get());
    for (int j = 0; j < kPictureColours; ++j) picture->palette[j] = report.palette[j];
    buffers.reset();

    std::vector<uint8_t> bytes;
    if (thumbnail_size > 0) {
        const Thumbnail thumbnail = ScaleToFit(picture.get(), thumbnail_size);
        std::string error;
        if (!EncodeThumbnailPng(&thumbnail, &bytes, &error)) {
            Stop(Named(picture_name, "cannot be encoded (" + error + "); nothing written"));
        }
    } else if (format == PictureFormat::kPcx) {
        bytes = EncodePcx(picture.get());
    } else {
        std::string error;
        if (!EncodePng(picture.get(), &bytes, &error)) {
            Stop(Named(picture_name, "cannot be encoded (" + error + "); nothing written"));
        }
    }
    if (empty_output >= 0) {
        WriteIntoEmptyFile(empty_output, picture_name, bytes);
    } else {
        WriteNewFile(picture_name, bytes);
    }

    return ReportShortSet(set_name, &report) ? kShortSetStatus : 0;
}

}  // namespace tisexport
