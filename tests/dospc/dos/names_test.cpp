#include "dospc/dos/names.h"

#include <gtest/gtest.h>

#include "dospc/bios/ascii.h"

namespace dospc {
namespace {

struct MatchCase {
    std::string_view pattern;
    std::string_view name;
    bool matches;
};

TEST(NameMatches, FollowsDosWildcardRulesOnLongNames) {
    const MatchCase cases[] = {
        {"*.*", "V01.TIS", true},
        {"*.*", "README", true},  // DOS: "*.*" takes names without a dot too
        {"*.*", "a b c", true},
        {"*", "anything at all", true},
        {"*.tis", "v01.TIS", true},
        {"*.tis", "a b.tis", true},
        {"*.tis", "a.b.tis", true},
        {"*.tis", "x.tisx", false},
        {"*.tis", "v01.tis.bak", false},
        {"*.tis", "tis", false},
        {"*.TIS", ".tis", true},  // hidden names are the search's business
        {"V??.TIS", "v01.tis", true},
        {"V??.TIS", "v1.tis", false},
        {"V??.TIS", "v001.tis", false},
        {"v01.*", "V01", true},
        {"v01.*", "v01.tis", true},
        {"v01.*", "v011", false},
        {"V01.TIS", "v01.tis", true},
        {"V01.TIS", "V01.TIT", false},
        {"", "", true},
        {"", "a", false},
        {"a", "", false},
        {"*", "", true},
        {"?", "", false},
        {"*a*b", "xaybzb", true},  // the first '*' has to give back what it took
        {"*a*b", "xaybz", false},
        {"*ab", "aab", true},
        {"[a].tis", "[A].TIS", true},           // brackets are plain characters
        {"caf?.tis", "caf\xC3\xA9.tis", true},  // one UTF-8 character
        {"caf??.tis", "caf\xC3\xA9.tis", false},
        {"caf?.tis", "caf\xE9.tis", true},  // a byte that is not UTF-8 stands alone
        {"caf\xE9.TIS", "CAF\xE9.tis", true},
        {"\xC9*", "\xE9x", false},  // no case folding beyond ASCII
        {"?", "\xE2\x82\xAC", true},
        {"??", "\xE2\x82\xAC", false},
        {"*??", "\xE2\x82\xAC", false},  // '*' must not split a character either
        {"*?", "a\xE2\x82\xAC", true},
    };
    for (const MatchCase& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "pattern \"" << c.pattern << "\", name \"" << c.name << "\"");
        EXPECT_EQ(NameMatches(c.pattern, c.name), c.matches);
    }
}

TEST(NameRules, SplitPathAndWildcards) {
    struct SplitCase {
        std::string_view path;
        std::string_view dir;
        std::string_view base;
        bool wildcard;
    };
    const SplitCase cases[] = {
        {"V01.TIS", "", "V01.TIS", false},
        {"/home/me/tiles/*.tis", "/home/me/tiles/", "*.tis", true},
        {"tiles/v0?.tis", "tiles/", "v0?.tis", true},
        {"/", "/", "", false},
        {"a b/c d", "a b/", "c d", false},
        {"", "", "", false},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "path \"" << c.path << "\"");
        const SplitName split = SplitPath(c.path);
        EXPECT_EQ(split.dir, c.dir);
        EXPECT_EQ(split.base, c.base);
        EXPECT_EQ(HasWildcard(split.base), c.wildcard);
    }
}

TEST(NameRules, CaseFoldingTakesTheAsciiLettersOnly) {
    struct FoldCase {
        std::string_view a;
        std::string_view b;
        bool equal;
    };
    const FoldCase cases[] = {
        {"V01.TIS", "v01.tis", true},
        {"", "", true},
        {"QUIZ", "quiz", true},  // both ends of the alphabet
        {"az", "AZ", true},
        {"V01.TIS", "v01.ti", false},
        {"@", "`", false},  // 0x40 and 0x60 sit just outside the letters
        {"[", "{", false},  // 0x5B and 0x7B differ by the case bit
        {"\xC9", "\xE9", false},
    };
    for (const FoldCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "\"" << c.a << "\" and \"" << c.b << "\"");
        EXPECT_EQ(EqualIgnoringAsciiCase(c.a, c.b), c.equal);
    }
}

}  // namespace
}  // namespace dospc
