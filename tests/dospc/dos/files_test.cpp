#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <ctime>
#include <string>
#include <vector>

#include "dospc/dos/dos.h"
#include "tests/dospc/dos/temp_dir.h"

namespace dospc {
namespace {

using testing::ReadAndClose;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

std::string OpenAndRead(const std::string& path) {
    std::FILE* file = dospc::fopen(path.c_str(), "rb");
    return file == nullptr ? std::string("<not opened>") : ReadAndClose(file);
}

// Pretends the directory has not changed for an hour, as a directory the
// user browses usually has not.
void MakeIdle(const std::string& dir) {
    timespec times[2]{};
    clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= 3600;
    times[1] = times[0];
    ASSERT_EQ(utimensat(AT_FDCWD, dir.c_str(), times, 0), 0);
}

struct OpenCase {
    const char* name;
    const char* content;  // nullptr: must not open
};

TEST(DosFopen, ExactNameWinsOverCaseInsensitiveMatch) {
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    WriteFile(dir / "V01.TIS", "upper");
    WriteFile(dir / "v01.tis", "lower");
    const OpenCase cases[] = {
        {"V01.TIS", "upper"}, {"v01.tis", "lower"},
        {"V01.tis", "upper"},  // no exact match: the first in byte order ('V' < 'v')
        {"v01.TIS", "upper"}, {"v02.tis", nullptr},
    };
    for (const OpenCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OpenAndRead(dir / c.name), c.content ? c.content : "<not opened>");
    }
}

TEST(DosFopen, ReadingFindsTheFileUnderAnyCase) {
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    WriteFile(dir / "V01.TIS", "tiles");
    ASSERT_EQ(mkdir((dir / "Sub").c_str(), 0700), 0);
    WriteFile(dir / "Sub/V02.TIS", "more");
    const OpenCase cases[] = {
        {"v01.tis", "tiles"},     {"V01.tis", "tiles"},
        {"Sub/v02.tis", "more"},  {"sub/V02.TIS", nullptr},  // directories are taken as given
        {"SUB/v02.tis", nullptr},
    };
    for (const OpenCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OpenAndRead(dir / c.name), c.content ? c.content : "<not opened>");
    }
    errno = 0;
    EXPECT_EQ(dospc::fopen((dir / "sub/V02.TIS").c_str(), "rb"), nullptr);
    EXPECT_EQ(errno, ENOENT);
}

TEST(DosFopen, UpdatingAndWritingUseTheExistingFile) {
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    WriteFile(dir / "V01.TIS", "0123456789");

    std::FILE* update = dospc::fopen((dir / "v01.tis").c_str(), "r+b");
    ASSERT_NE(update, nullptr);
    ASSERT_GE(std::fputs("ab", update), 0);
    std::fclose(update);
    EXPECT_EQ(ReadFile(dir / "V01.TIS"), "ab23456789");

    std::FILE* append = dospc::fopen((dir / "v01.TIS").c_str(), "ab");
    ASSERT_NE(append, nullptr);
    std::fputs("!", append);
    std::fclose(append);
    EXPECT_EQ(ReadFile(dir / "V01.TIS"), "ab23456789!");

    std::FILE* write = dospc::fopen((dir / "v01.tis").c_str(), "wb");
    ASSERT_NE(write, nullptr);
    std::fputs("new", write);
    std::fclose(write);
    EXPECT_EQ(ReadFile(dir / "V01.TIS"), "new");

    // One name per file: none of the above made a second file.
    struct stat info {};
    EXPECT_NE(lstat((dir / "v01.tis").c_str(), &info), 0);
    EXPECT_NE(lstat((dir / "v01.TIS").c_str(), &info), 0);
}

TEST(DosFopen, ExclusiveCreateRefusesAnyExistingCase) {
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    WriteFile(dir / "V01.TIS", "keep");
    for (const char* name : {"V01.TIS", "v01.tis"}) {
        SCOPED_TRACE(name);
        errno = 0;
        EXPECT_EQ(dospc::fopen((dir / name).c_str(), "wbx"), nullptr);
        EXPECT_EQ(errno, EEXIST);
    }
    EXPECT_EQ(ReadFile(dir / "V01.TIS"), "keep");

    std::FILE* created = dospc::fopen((dir / "V02.TIS").c_str(), "wbx");
    ASSERT_NE(created, nullptr);
    std::fputs("fresh", created);
    std::fclose(created);
    EXPECT_EQ(ReadFile(dir / "V02.TIS"), "fresh");
}

TEST(DosFopen, RejectsUnknownModes) {
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    WriteFile(dir / "V01.TIS", "x");
    for (const char* mode : {"", "q", "rq", "rx", "b"}) {
        SCOPED_TRACE(::testing::Message() << "mode \"" << mode << "\"");
        errno = 0;
        EXPECT_EQ(dospc::fopen((dir / "V01.TIS").c_str(), mode), nullptr);
        EXPECT_EQ(errno, EINVAL);
    }
    std::FILE* text = dospc::fopen((dir / "v01.tis").c_str(), "rt");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(ReadAndClose(text), "x");
}

// A name that appears, disappears or changes case between two opens in the
// same directory must be seen at once, whether the directory had been idle
// or had just changed.
TEST(DosFopen, SeesDirectoryChangesBetweenOpens) {
    for (const bool idle : {false, true}) {
        SCOPED_TRACE(idle ? "idle directory" : "freshly changed directory");
        TempDir dir;
        ASSERT_FALSE(dir.path().empty());
        WriteFile(dir / "other", "");
        if (idle) MakeIdle(dir.path());
        EXPECT_EQ(OpenAndRead(dir / "a.txt"), "<not opened>");

        WriteFile(dir / "A.TXT", "first");
        EXPECT_EQ(OpenAndRead(dir / "a.txt"), "first");

        if (idle) MakeIdle(dir.path());
        EXPECT_EQ(OpenAndRead(dir / "a.txt"), "first");
        ASSERT_EQ(std::rename((dir / "A.TXT").c_str(), (dir / "a.TxT").c_str()), 0);
        EXPECT_EQ(OpenAndRead(dir / "a.txt"), "first");

        if (idle) MakeIdle(dir.path());
        EXPECT_EQ(OpenAndRead(dir / "a.txt"), "first");
        ASSERT_EQ(std::remove((dir / "a.TxT").c_str()), 0);
        EXPECT_EQ(OpenAndRead(dir / "a.txt"), "<not opened>");
    }
}

// On a file system with coarse time stamps (whole seconds here), a name added
// in the same tick as the previous lookup leaves the directory's
// modification time as it was.
TEST(DosFopen, SeesChangesWithinOneTimeStampTick) {
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    WriteFile(dir / "other", "");
    timespec tick[2]{};
    clock_gettime(CLOCK_REALTIME, &tick[0]);
    tick[0].tv_nsec = 0;
    tick[1] = tick[0];
    ASSERT_EQ(utimensat(AT_FDCWD, dir.path().c_str(), tick, 0), 0);
    EXPECT_EQ(OpenAndRead(dir / "a.txt"), "<not opened>");

    WriteFile(dir / "A.TXT", "first");
    ASSERT_EQ(utimensat(AT_FDCWD, dir.path().c_str(), tick, 0), 0);
    EXPECT_EQ(OpenAndRead(dir / "a.txt"), "first");
}

}  // namespace
}  // namespace dospc
