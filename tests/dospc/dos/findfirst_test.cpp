/*
 * Runs findfirst and findnext against a real temporary directory, and DosDate and DosTime against
 * fixed moments. The fixture fills the directory anew for each of its tests with ordinary files,
 * links and special entries, and the tests compare the reported names, sizes and stamps with known
 * values or with the host's own. A search is tied to the caller's ffblk: findfirst starts it,
 * findnext moves it on and returns -1 at its end. The later tests check how long a snapshot, a
 * remembered answer or a cached listing may be used before it has to be dropped.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "dospc/dos/dos.h"
#include "dospc/machine/machine.h"
#include "tests/dospc/dos/temp_dir.h"
#include "tests/support/headless.h"

namespace dospc {
namespace {

using testing::ReadAndClose;
using testing::ScopedTimeZone;
using testing::TempDir;
using testing::WriteFile;

// 2024-03-05 14:37:58 UTC.
constexpr int64_t kKnownStamp = 1709649478;
// A DOS date packs the years since 1980, the month and the day into 7, 4 and 5 bits, so 2024 is
// stored as 44.
constexpr uint16_t kKnownDate = (44 << 9) | (3 << 5) | 5;     // 0x5865
// Seconds are stored in steps of two, so 58 becomes 29.
constexpr uint16_t kKnownTime = (14 << 11) | (37 << 5) | 29;  // 0x74BD
static_assert(kKnownDate == 0x5865 && kKnownTime == 0x74BD);

// A lone 0xE9 byte followed by a dot is not valid UTF-8, so this name shows that the search
// handles names as plain bytes.
const std::string kInvalidUtf8 = "caf\xE9.tis";

// A directory holding every kind of entry the search has to list or skip.
// Ordinary files hold their own name, so a listed name can be checked by
// opening it.
class DirectorySearch : public ::testing::Test {
   protected:
    void SetUp() override {
        ASSERT_FALSE(dir_.Folder().empty());
        for (const std::string& name :
             {std::string("V01.TIS"), std::string("v02.tis"), std::string("CASE.TIS"),
              std::string("a b.tis"), kInvalidUtf8, std::string("readme.txt"), std::string("noext"),
              std::string(".hidden.tis")}) {
            WriteFile(dir_ / name, name);
        }
        ASSERT_EQ(mkdir((dir_ / "sub.tis").c_str(), 0700), 0);
        ASSERT_EQ(mkdir((dir_ / "case.tis").c_str(), 0700), 0);  // a directory; CASE.TIS a file
        ASSERT_EQ(mkfifo((dir_ / "pipe.tis").c_str(), 0600), 0);
        MakeSocket(dir_ / "sock.tis");
        // A link counts as what it leads to: link.tis is listed as a file, while the links to a
        // device, to nothing and to a directory are skipped.
        ASSERT_EQ(symlink("/dev/null", (dir_ / "dev.tis").c_str()), 0);
        ASSERT_EQ(symlink("nowhere.tis", (dir_ / "broken.tis").c_str()), 0);
        ASSERT_EQ(symlink("V01.TIS", (dir_ / "link.tis").c_str()), 0);
        ASSERT_EQ(symlink("sub.tis", (dir_ / "dirlink.tis").c_str()), 0);

        const timespec stamp[2] = {{kKnownStamp, 0}, {kKnownStamp, 0}};
        // Comes after the file is written, since writing would set a new modification time.
        // link.tis reports this stamp too, because the search describes the target of a link.
        ASSERT_EQ(utimensat(AT_FDCWD, (dir_ / "V01.TIS").c_str(), stamp, 0), 0);
    }

    static void MakeSocket(const std::string& path) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // Strictly less, because the copy below includes the terminating zero.
        ASSERT_LT(path.size(), sizeof address.sun_path);
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(fd, 0);
        const int bound = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        // Closed before the result is checked, so a failed bind does not leak the descriptor. The
        // socket's directory entry stays after the close, which is all the search needs.
        close(fd);
        ASSERT_EQ(bound, 0);
    }

    // Every name findfirst and findnext report for the pattern, in order.
    std::vector<std::string> List(const std::string& spec) {
        std::vector<std::string> names;
        ffblk block{};
        // When findfirst finds nothing the body never runs and the list comes back empty.
        for (int done = findfirst((dir_ / spec).c_str(), &block, FA_NORMAL); done == 0;
             done = findnext(&block)) {
            names.emplace_back(block.ff_name);
            if (names.size() > 100) break;  // a search that never ends
        }
        return names;
    }

    // Fixes the zone for the whole test; otherwise the packed stamps would depend on the host's
    // local time.
    ScopedTimeZone utc_{"UTC0"};
    TempDir dir_;
};

TEST_F(DirectorySearch, ListsOrdinaryFilesOnlyInByteOrder) {
    // In byte order capitals come before small letters, so V01.TIS precedes "a b.tis". The
    // directories, the special entries and .hidden.tis stay out although their names fit the
    // pattern.
    const std::vector<std::string> tis = {"CASE.TIS",   "V01.TIS",  "a b.tis",
                                          kInvalidUtf8, "link.tis", "v02.tis"};
    EXPECT_EQ(List("*.tis"), tis);
    EXPECT_EQ(List("*.TIS"), tis);
    const std::vector<std::string> all = {"CASE.TIS", "V01.TIS", "a b.tis",    kInvalidUtf8,
                                          "link.tis", "noext",   "readme.txt", "v02.tis"};
    // "*.*" also matches a name without a dot, such as noext, and so lists the same files as "*".
    EXPECT_EQ(List("*.*"), all);
    EXPECT_EQ(List("*"), all);
    EXPECT_EQ(List("v0?.tis"), (std::vector<std::string>{"V01.TIS", "v02.tis"}));
}

TEST_F(DirectorySearch, EveryListedNameOpensByItsStoredName) {
    ffblk block{};
    int listed = 0;
    for (int done = findfirst((dir_ / "*.*").c_str(), &block, FA_NORMAL); done == 0;
         done = findnext(&block), ++listed) {
        const std::string name = block.ff_name;
        SCOPED_TRACE(name);
        // Reading through the link gives the content of its target, and that is the target's name.
        const std::string content = name == "link.tis" ? "V01.TIS" : name;
        // Opened without blocking first, so that a FIFO or device listed by
        // mistake fails here at once instead of hanging the test.
        const int fd = open((dir_ / name).c_str(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE(fd, 0);
        struct stat opened {};
        const bool regular = fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode);
        close(fd);
        ASSERT_TRUE(regular) << "listed, but not a regular file";
        std::FILE* file = dospc::fopen((dir_ / name).c_str(), "rb");
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(ReadAndClose(file), content);
        EXPECT_EQ(block.ff_fsize, content.size());
        EXPECT_EQ(block.ff_attrib, 0x20);

        struct stat info {};
        // stat follows links, so for link.tis the stamp compared is that of V01.TIS and not the
        // link's own.
        ASSERT_EQ(stat((dir_ / name).c_str(), &info), 0);
        EXPECT_EQ(block.ff_fdate, DosDate(info.st_mtim.tv_sec));
        EXPECT_EQ(block.ff_ftime, DosTime(info.st_mtim.tv_sec));
    }
    // SetUp writes eight ordinary files; .hidden.tis drops out and link.tis comes in, which makes
    // eight again.
    EXPECT_EQ(listed, 8);
}

TEST_F(DirectorySearch, ReportsTheModificationStamp) {
    // Four ways to the same file: its stored name, another case, a wildcard and a link. The size
    // of 7 is the length of its content, "V01.TIS".
    for (const char* spec : {"V01.TIS", "v01.tis", "V0?.TIS", "link.tis"}) {
        SCOPED_TRACE(spec);
        ffblk block{};
        ASSERT_EQ(findfirst((dir_ / spec).c_str(), &block, FA_NORMAL), 0);
        EXPECT_EQ(block.ff_fdate, kKnownDate);
        EXPECT_EQ(block.ff_ftime, kKnownTime);
        EXPECT_EQ(block.ff_fsize, 7u);
    }
}

TEST_F(DirectorySearch, ExactNameFindsTheFileFopenWouldOpen) {
    struct ExactCase {
        std::string spec;
        const char* found;  // nullptr: nothing found
    };
    // Case folding covers ASCII letters only: "CAF\xE9.TIS" finds the file because its 0xE9 byte
    // is identical, but 0xC9, the Latin-1 capital of that letter, does not match. A hidden file is
    // not reported even under its exact name, although fopen opens one when it is named.
    const ExactCase cases[] = {
        {"V01.TIS", "V01.TIS"},
        {"v01.tis", "V01.TIS"},
        {"V02.TIS", "v02.tis"},
        {"case.tis", "CASE.TIS"},  // the exact name is a directory
        {"A B.TIS", "a b.tis"},
        {kInvalidUtf8, kInvalidUtf8.c_str()},
        {"CAF\xE9.TIS", kInvalidUtf8.c_str()},
        {"CAF\xC9.TIS", nullptr},
        {"LINK.TIS", "link.tis"},
        {"sub.tis", nullptr},
        {"dirlink.tis", nullptr},
        {".hidden.tis", nullptr},
        {"pipe.tis", nullptr},
        {"sock.tis", nullptr},
        {"dev.tis", nullptr},
        {"broken.tis", nullptr},
        {"v03.tis", nullptr},
        {"", nullptr},
    };
    for (const ExactCase& c : cases) {
        SCOPED_TRACE(c.spec);
        ffblk block{};
        // Cleared first, since a successful call need not reset errno and an ENOENT left from an
        // earlier row would pass for a new one.
        errno = 0;
        const int result = findfirst((dir_ / c.spec).c_str(), &block, FA_NORMAL);
        if (c.found == nullptr) {
            EXPECT_EQ(result, -1);
            EXPECT_EQ(errno, ENOENT);
        } else {
            ASSERT_EQ(result, 0);
            EXPECT_STREQ(block.ff_name, c.found);
            EXPECT_EQ(findnext(&block), -1);  // one name per file
        }
    }
}

TEST_F(DirectorySearch, FailsWhenNothingMatches) {
    // The last pattern fails because only the final part of a path is matched without regard to
    // case: the directory is stored as sub.tis, so SUB.TIS leads nowhere.
    for (const std::string& pattern :
         {dir_ / "*.xyz", dir_ / "missing/*.*", dir_ / "missing/V01.TIS", dir_ / "SUB.TIS/*.*"}) {
        SCOPED_TRACE(pattern);
        ffblk block{};
        errno = 0;
        EXPECT_EQ(findfirst(pattern.c_str(), &block, FA_NORMAL), -1);
        EXPECT_EQ(errno, ENOENT);
        // A failed findfirst leaves no search behind that findnext could continue.
        EXPECT_EQ(findnext(&block), -1);
    }
}

TEST_F(DirectorySearch, SearchesRunIndependentlyAndRestart) {
    ffblk tis{};
    ffblk all{};
    ASSERT_EQ(findfirst((dir_ / "*.tis").c_str(), &tis, FA_NORMAL), 0);
    EXPECT_STREQ(tis.ff_name, "CASE.TIS");
    ASSERT_EQ(findfirst((dir_ / "*.*").c_str(), &all, FA_NORMAL), 0);
    // The second search has started in between, yet this one goes on from its own position.
    ASSERT_EQ(findnext(&tis), 0);
    EXPECT_STREQ(tis.ff_name, "V01.TIS");

    // A block the search functions have never seen, whose search field
    // happens to hold the handle of a running search, must not end it.
    ffblk stray;
    std::memset(&stray, 0, sizeof stray);
    stray.ff_search = tis.ff_search;
    ASSERT_EQ(findfirst((dir_ / "v02.tis").c_str(), &stray, FA_NORMAL), 0);
    ASSERT_EQ(findnext(&tis), 0);
    EXPECT_STREQ(tis.ff_name, "a b.tis");

    // A new findfirst on a block starts its search over.
    ASSERT_EQ(findfirst((dir_ / "*.tis").c_str(), &tis, FA_NORMAL), 0);
    EXPECT_STREQ(tis.ff_name, "CASE.TIS");
    ASSERT_EQ(findnext(&tis), 0);
    EXPECT_STREQ(tis.ff_name, "V01.TIS");

    // Still at its first file, CASE.TIS, however often the other block has moved on or started
    // over.
    ASSERT_EQ(findnext(&all), 0);
    EXPECT_STREQ(all.ff_name, "V01.TIS");

    // The search is released with its last file.
    int rest = 0;
    while (findnext(&all) == 0) ++rest;
    // Eight files match "*.*" and two have been taken, CASE.TIS and V01.TIS, so six remain. Once
    // findnext has failed, the handle is 0.
    EXPECT_EQ(rest, 6);
    EXPECT_EQ(all.ff_search, 0u);
}

TEST_F(DirectorySearch, SnapshotIsTakenAtFindfirst) {
    ffblk block{};
    ASSERT_EQ(findfirst((dir_ / "v0?.tis").c_str(), &block, FA_NORMAL), 0);
    EXPECT_STREQ(block.ff_name, "V01.TIS");
    // In byte order v00.tis falls between V01.TIS and v02.tis, so a search that read the directory
    // as it went could report it next. The snapshot instead leaves it out and still reports
    // v02.tis, which is removed below; only the new search at the end sees both changes.
    WriteFile(dir_ / "v00.tis", "late");
    ASSERT_EQ(std::remove((dir_ / "v02.tis").c_str()), 0);
    ASSERT_EQ(findnext(&block), 0);
    EXPECT_STREQ(block.ff_name, "v02.tis");
    EXPECT_EQ(findnext(&block), -1);
    EXPECT_EQ(List("v0?.tis"), (std::vector<std::string>{"V01.TIS", "v00.tis"}));
}

// An exact-name answer is kept while the program computes without polling
// (a date sort asks once per comparison), and asked afresh after whatever
// may show a change: an input poll, an fopen, a wildcard search.
TEST_F(DirectorySearch, ExactNameAnswersLastUntilThePollOrFileCallAfterThem) {
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas in the table cannot capture anything and get
        // the directory as an argument.
        void (*between)(const std::string& dir);
    };
    const Case cases[] = {
        {"an input poll", [](const std::string&) { MachinePoll(); }},
        {"an fopen",
         [](const std::string& dir) {
             std::FILE* file = dospc::fopen((dir + "/readme.txt").c_str(), "rb");
             ASSERT_NE(file, nullptr);
             std::fclose(file);
         }},
        {"a wildcard search",
         [](const std::string& dir) {
             ffblk any{};
             ASSERT_EQ(findfirst((dir + "/*.txt").c_str(), &any, FA_NORMAL), 0);
         }},
    };
    // One day later raises the packed date by exactly one, from the 5th to the 6th, with no carry
    // into the month.
    const timespec later[2] = {{kKnownStamp + 86400, 0}, {kKnownStamp + 86400, 0}};
    const timespec known[2] = {{kKnownStamp, 0}, {kKnownStamp, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string v01 = dir_ / "v01.tis";
        ffblk block{};
        ASSERT_EQ(findfirst(v01.c_str(), &block, FA_NORMAL), 0);
        EXPECT_EQ(block.ff_fdate, kKnownDate);
        ASSERT_EQ(utimensat(AT_FDCWD, (dir_ / "V01.TIS").c_str(), later, 0), 0);
        WriteFile(dir_ / "gone.tis", "x");
        // Looked up while the file exists, so that a positive answer is remembered before the file
        // is removed.
        ASSERT_EQ(findfirst((dir_ / "gone.tis").c_str(), &block, FA_NORMAL), 0);
        ASSERT_EQ(std::remove((dir_ / "gone.tis").c_str()), 0);

        // Nothing since the first lookups may poll, call dospc::fopen or search with a wildcard,
        // or the old answers would be gone and the next checks would fail.
        ASSERT_EQ(findfirst(v01.c_str(), &block, FA_NORMAL), 0);
        EXPECT_EQ(block.ff_fdate, kKnownDate) << "kept until something may show the change";
        EXPECT_EQ(findfirst((dir_ / "gone.tis").c_str(), &block, FA_NORMAL), 0);

        c.between(dir_.Folder());
        ASSERT_EQ(findfirst(v01.c_str(), &block, FA_NORMAL), 0);
        EXPECT_EQ(block.ff_fdate, static_cast<uint16_t>(kKnownDate + 1));
        // The remembered answer for the removed file has to go as well, not just the changed stamp
        // of the other one.
        EXPECT_EQ(findfirst((dir_ / "gone.tis").c_str(), &block, FA_NORMAL), -1);

        // Puts the old stamp back for the next case. The poll after it drops the answer that holds
        // the later date, which the next case would otherwise get from its first lookup.
        ASSERT_EQ(utimensat(AT_FDCWD, (dir_ / "V01.TIS").c_str(), known, 0), 0);
        MachinePoll();
    }
}

// A program started anew finds no search of the one before: a block it
// reuses cannot walk on through an old snapshot, and no directory listing is
// taken for current when it is not.
TEST_F(DirectorySearch, PowerOnEndsSearchesAndForgetsListings) {
    ffblk block{};
    ASSERT_EQ(findfirst((dir_ / "*.tis").c_str(), &block, FA_NORMAL), 0);
    ASSERT_NE(block.ff_search, 0u);

    // A name added while the directory keeps its time stamp (a coarse
    // clock, a restored stamp) is not seen through the cached listing.
    timespec idle[2]{};
    clock_gettime(CLOCK_REALTIME, &idle[0]);
    // An hour back makes the directory look long unchanged, so that a listing of it can be kept.
    idle[0].tv_sec -= 3600;
    idle[1] = idle[0];
    ASSERT_EQ(utimensat(AT_FDCWD, dir_.Folder().c_str(), idle, 0), 0);
    // This miss reads the directory before NEW.TXT exists, and the listing it leaves behind lacks
    // that name.
    EXPECT_EQ(dospc::fopen((dir_ / "new.txt").c_str(), "rb"), nullptr);
    WriteFile(dir_ / "NEW.TXT", "new");
    // The very stamp again: the folder looks unchanged.
    ASSERT_EQ(utimensat(AT_FDCWD, dir_.Folder().c_str(), idle, 0), 0);
    // Shows that the old listing is really in use. Without this check the test could pass even if
    // powering on forgot nothing, because the last fopen would find the file anyway.
    ASSERT_EQ(dospc::fopen((dir_ / "new.txt").c_str(), "rb"), nullptr) << "the listing was cached";

    PowerOnWith(test_support::HeadlessConfig(), "t");

    // The search had more files to give, so -1 here comes from the restart and not from reaching
    // its end.
    EXPECT_EQ(findnext(&block), -1);
    std::FILE* file = dospc::fopen((dir_ / "new.txt").c_str(), "rb");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(ReadAndClose(file), "new");
}

// The zone is a POSIX TZ string, whose number is what must be added to local time to get UTC: EST5
// lies five hours behind and JST-9 nine hours ahead. Midnight UTC on 5 March is thus 19:00 on the
// 4th in the first and 09:00 on the 5th in the second.
struct StampCase {
    const char* zone;
    int64_t unix_seconds;
    uint16_t date;
    uint16_t time;
};

TEST(DosStamp, PacksLocalTimeAndClampsToTheDosRange) {
    // Month and day count from 1, so the lowest valid date is 33 and not 0.
    constexpr uint16_t kFirstDate = (0 << 9) | (1 << 5) | 1;
    // The seven bits of the year field end at 127, which makes 2107 the last year.
    constexpr uint16_t kLastDate = (127 << 9) | (12 << 5) | 31;
    constexpr uint16_t kLastTime = (23 << 11) | (59 << 5) | 29;
    // Date and time are clamped together: one second before 1980 is 23:59:59 on the clock, yet it
    // gives the first date with time 0. INT64_MIN and INT64_MAX lie in years that do not fit the
    // int year of a tm, so they must reach the limits without relying on a successful calendar
    // conversion.
    const StampCase cases[] = {
        {"UTC0", kKnownStamp, 0x5865, 0x74BD},
        {"UTC0", kKnownStamp + 1, 0x5865, 0x74BD},                  // 59 s: two-second steps
        {"UTC0", kKnownStamp + 2, 0x5865, (14 << 11) | (38 << 5)},  // next minute
        {"UTC0", 1709208000, (44 << 9) | (2 << 5) | 29, 12 << 11},  // 2024-02-29 12:00
        {"UTC0", 315532800, kFirstDate, 0},                         // 1980-01-01 00:00
        {"UTC0", 315532800 + 86399, kFirstDate, (23 << 11) | (59 << 5) | 29},
        {"UTC0", 315532799, kFirstDate, 0},  // before 1980
        {"UTC0", 0, kFirstDate, 0},
        {"UTC0", -1, kFirstDate, 0},
        {"UTC0", INT64_MIN, kFirstDate, 0},
        {"UTC0", 4354819199, kLastDate, kLastTime},  // 2107-12-31 23:59:59
        {"UTC0", 4354819200, kLastDate, kLastTime},  // 2108
        {"UTC0", INT64_MAX, kLastDate, kLastTime},
        {"EST5", kKnownStamp, 0x5865, (9 << 11) | (37 << 5) | 29},
        {"EST5", 1709596800, (44 << 9) | (3 << 5) | 4, 19 << 11},  // the evening before
        {"JST-9", 1709596800, (44 << 9) | (3 << 5) | 5, 9 << 11},
    };
    for (const StampCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.zone << " " << c.unix_seconds);
        // Has to be in place before both conversions, since each works in local time.
        ScopedTimeZone zone(c.zone);
        EXPECT_EQ(DosDate(c.unix_seconds), c.date);
        EXPECT_EQ(DosTime(c.unix_seconds), c.time);
    }
}

}  // namespace
}  // namespace dospc
