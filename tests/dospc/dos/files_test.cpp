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
    ASSERT_TRUE(test_support::TimesAnHourBack(dir));
}

struct OpenCase {
    const char* name;
    const char* content;  // nullptr: must not open
};

TEST(DosFopen, ExactNameWinsOverCaseInsensitiveMatch) {
    TempDir dir;
    ASSERT_FALSE(dir.Folder().empty());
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
    ASSERT_FALSE(dir.Folder().empty());
    WriteFile(dir / "V01.TIS", "tiles");
    WriteFile(dir / "QUIZ.PCX", "quiz");
    ASSERT_EQ(mkdir((dir / "Sub").c_str(), 0700), 0);
    WriteFile(dir / "Sub/V02.TIS", "more");
    const OpenCase cases[] = {
        {"v01.tis", "tiles"},     {"V01.tis", "tiles"},
        {"quiz.pcx", "quiz"},                                // z, the last letter, folds too
        {"Sub/v02.tis", "more"},  {"sub/V02.TIS", nullptr},  // directories are taken as given
        {"SUB/v02.tis", nullptr},
    };
    for (const OpenCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OpenAndRead(dir / c.name), c.content ? c.content : "<not opened>");
    }
    ffblk block{};
    ASSERT_EQ(findfirst((dir / "*z*").c_str(), &block, FA_NORMAL), 0);
    EXPECT_STREQ(block.ff_name, "QUIZ.PCX");
    errno = 0;
    EXPECT_EQ(dospc::fopen((dir / "sub/V02.TIS").c_str(), "rb"), nullptr);
    EXPECT_EQ(errno, ENOENT);
}

// Whatever else holds a name, reading takes the regular file: a directory,
// FIFO, socket or device is never opened (a FIFO would block the program for
// ever), and one of them under the exact name does not hide a file with the
// name in another case.
TEST(DosFopen, ReadingOpensOnlyRegularFiles) {
    TempDir dir;
    ASSERT_FALSE(dir.Folder().empty());
    WriteFile(dir / "pic.pcx", "lower");
    ASSERT_EQ(mkdir((dir / "PIC.PCX").c_str(), 0700), 0);
    WriteFile(dir / "pipe.pcx", "lower pipe");
    ASSERT_EQ(mkfifo((dir / "PIPE.PCX").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo((dir / "FIFO.PCX").c_str(), 0600), 0);
    ASSERT_EQ(mkdir((dir / "DIR.PCX").c_str(), 0700), 0);
    ASSERT_EQ(symlink("/dev/zero", (dir / "DEV.PCX").c_str()), 0);
    ASSERT_EQ(symlink("nowhere", (dir / "BROKEN.PCX").c_str()), 0);
    ASSERT_EQ(symlink("pic.pcx", (dir / "LINK.PCX").c_str()), 0);
    ASSERT_EQ(symlink("DIR.PCX", (dir / "DIRLINK.PCX").c_str()), 0);
    WriteFile(dir / ".hidden", "hidden");
    const OpenCase cases[] = {
        {"PIC.PCX", "lower"},                                  // the exact name is a directory
        {"pic.pcx", "lower"},     {"PIPE.PCX", "lower pipe"},  // the exact name is a FIFO
        {"FIFO.PCX", nullptr},    {"fifo.pcx", nullptr},      {"DIR.PCX", nullptr},
        {"DEV.PCX", nullptr},     {"BROKEN.PCX", nullptr},    {"link.pcx", "lower"},
        {"DIRLINK.PCX", nullptr}, {".hidden", "hidden"},  // named, not listed: a hidden file still
                                                          // opens
    };
    for (const OpenCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OpenAndRead(dir / c.name), c.content ? c.content : "<not opened>");
        errno = 0;
        std::FILE* update = dospc::fopen((dir / c.name).c_str(), "r+b");
        if (c.content == nullptr) {
            EXPECT_EQ(update, nullptr);
            EXPECT_EQ(errno, ENOENT);
        } else {
            ASSERT_NE(update, nullptr);
            std::fclose(update);
        }
    }
}

// Writing never opens what is not a regular file either; a link that leads
// nowhere is written through, as on the host.
TEST(DosFopen, WritingOpensOnlyRegularFiles) {
    TempDir dir;
    ASSERT_FALSE(dir.Folder().empty());
    ASSERT_EQ(mkfifo((dir / "FIFO.TIS").c_str(), 0600), 0);
    ASSERT_EQ(mkdir((dir / "DIR.TIS").c_str(), 0700), 0);
    ASSERT_EQ(symlink("target", (dir / "LINK.TIS").c_str()), 0);
    for (const char* name : {"FIFO.TIS", "fifo.tis", "DIR.TIS"}) {
        for (const char* mode : {"wb", "ab", "w+b"}) {
            SCOPED_TRACE(::testing::Message() << name << " " << mode);
            errno = 0;
            EXPECT_EQ(dospc::fopen((dir / name).c_str(), mode), nullptr);
            EXPECT_EQ(errno, EACCES);
        }
    }
    std::FILE* through = dospc::fopen((dir / "link.tis").c_str(), "wb");
    ASSERT_NE(through, nullptr);
    std::fputs("new", through);
    std::fclose(through);
    EXPECT_EQ(ReadFile(dir / "target"), "new");

    errno = 0;
    EXPECT_EQ(dospc::fopen((dir / "LINK.TIS").c_str(), "wbx"), nullptr);
    EXPECT_EQ(errno, EEXIST);
}

TEST(DosFopen, UpdatingAndWritingUseTheExistingFile) {
    TempDir dir;
    ASSERT_FALSE(dir.Folder().empty());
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
    ASSERT_FALSE(dir.Folder().empty());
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
    ASSERT_FALSE(dir.Folder().empty());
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
        ASSERT_FALSE(dir.Folder().empty());
        WriteFile(dir / "other", "");
        if (idle) MakeIdle(dir.Folder());
        EXPECT_EQ(OpenAndRead(dir / "a.txt"), "<not opened>");

        WriteFile(dir / "A.TXT", "first");
        EXPECT_EQ(OpenAndRead(dir / "a.txt"), "first");

        if (idle) MakeIdle(dir.Folder());
        EXPECT_EQ(OpenAndRead(dir / "a.txt"), "first");
        ASSERT_EQ(std::rename((dir / "A.TXT").c_str(), (dir / "a.TxT").c_str()), 0);
        EXPECT_EQ(OpenAndRead(dir / "a.txt"), "first");

        if (idle) MakeIdle(dir.Folder());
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
    ASSERT_FALSE(dir.Folder().empty());
    WriteFile(dir / "other", "");
    timespec tick[2]{};
    clock_gettime(CLOCK_REALTIME, &tick[0]);
    tick[0].tv_nsec = 0;
    tick[1] = tick[0];
    ASSERT_EQ(utimensat(AT_FDCWD, dir.Folder().c_str(), tick, 0), 0);
    EXPECT_EQ(OpenAndRead(dir / "a.txt"), "<not opened>");

    WriteFile(dir / "A.TXT", "first");
    ASSERT_EQ(utimensat(AT_FDCWD, dir.Folder().c_str(), tick, 0), 0);
    EXPECT_EQ(OpenAndRead(dir / "a.txt"), "first");
}

}  // namespace
}  // namespace dospc
