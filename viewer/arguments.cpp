#include "viewer/arguments.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "tileset/tileset.h"

namespace tilvane {

bool ReadArguments(int argc, const char* const* argv, StartRequest* request, std::string* error) {
    *request = StartRequest{};
    if (argc <= 1) return true;
    if (argc > 2) {
        *error = "too many arguments: give one folder or one tile set (tilvane --help)";
        return false;
    }
    const std::string name = argv[1];
    // Options may come later; a file whose name starts so is reached as ./-x.
    if (name.size() > 1 && name[0] == '-') {
        *error = "unknown option " + name + " (a file of that name is opened as ./" + name + ")";
        return false;
    }
    const std::string neither = name + ": neither a folder nor a readable file";
    struct stat info {};
    if (name.empty() || ::stat(name.c_str(), &info) != 0) {
        *error = neither + " (" + std::strerror(name.empty() ? ENOENT : errno) + ")";
        return false;
    }
    if (S_ISDIR(info.st_mode)) {
        request->kind = StartRequest::Kind::kFolder;
        request->path = name;
        return true;
    }
    // A FIFO or a device would keep the loader waiting or reading forever.
    if (!S_ISREG(info.st_mode)) {
        *error = neither + " (not an ordinary file)";
        return false;
    }
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        *error = neither + " (" + std::strerror(errno) + ")";
        return false;
    }
    // Told here, before graphics mode, rather than as a black sheet.
    uint8_t start[tileset::kCheckedBytes];
    size_t count = 0;
    while (count < sizeof start) {
        const ssize_t n = ::read(fd, start + count, sizeof start - count);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        count += static_cast<size_t>(n);
    }
    ::close(fd);
    if (!tileset::IsTileSetStart(start, count)) {
        *error = name + ": not a tile set";
        return false;
    }
    request->kind = StartRequest::Kind::kSet;
    request->path = name;
    return true;
}

std::string SelectorPathFor(const StartRequest& request) {
    switch (request.kind) {
        case StartRequest::Kind::kSelector:
            return "";
        case StartRequest::Kind::kFolder:
            return request.path.back() == '/' ? request.path : request.path + "/";
        case StartRequest::Kind::kSet:
            break;
    }
    const size_t slash = request.path.rfind('/');
    return slash == std::string::npos ? "" : request.path.substr(0, slash + 1);
}

}  // namespace tilvane
