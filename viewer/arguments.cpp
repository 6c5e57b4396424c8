#include "viewer/arguments.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "dospc/dos/dos.h"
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
    if (name.empty()) {
        *error = neither + " (" + std::strerror(ENOENT) + ")";
        return false;
    }
    struct stat info {};
    const bool found = ::stat(name.c_str(), &info) == 0;
    const int stat_error = errno;
    if (found && S_ISDIR(info.st_mode)) {
        request->kind = StartRequest::Kind::kFolder;
        request->path = name;
        return true;
    }
    // Through the DOS run-time, as the loader opens it: the name in another
    // case too (v01.tis for V01.TIS), an ordinary file only, never a FIFO
    // or a device that would keep the loader waiting or reading forever.
    if (std::FILE* file = dospc::fopen(name.c_str(), "rb")) {
        // Told here, before graphics mode, rather than as a black sheet.
        uint8_t start[tileset::kCheckedBytes];
        const size_t count = std::fread(start, 1, sizeof start, file);
        std::fclose(file);
        if (!tileset::IsTileSetStart(start, count)) {
            *error = name + ": not a tile set";
            return false;
        }
        request->kind = StartRequest::Kind::kSet;
        request->path = name;
        return true;
    }
    const int open_error = errno;
    if (found && !S_ISREG(info.st_mode)) {
        *error = neither + " (not an ordinary file)";
    } else {
        *error = neither + " (" +
                 std::strerror(found || open_error != ENOENT ? open_error : stat_error) + ")";
    }
    return false;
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
