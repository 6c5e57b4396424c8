// Preloaded into a program under test: the close of a descriptor of a file
// named OUT.png fails with EIO after it closed, as a file system that
// reports a failed write only at close (NFS, a quota) does.
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

extern "C" int close(int fd) {
    using CloseFn = int (*)(int);
    static const auto real_close = reinterpret_cast<CloseFn>(dlsym(RTLD_NEXT, "close"));
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[PATH_MAX];
    const ssize_t length = readlink(link, target, sizeof target - 1);
    bool failing = false;
    if (length > 0) {
        target[length] = '\0';
        const char* const base = std::strrchr(target, '/');
        failing = base != nullptr && std::strcmp(base, "/OUT.png") == 0;
    }
    const int result = real_close(fd);
    if (failing && result == 0) {
        errno = EIO;
        return -1;
    }
    return result;
}
