// The set's name when --name is not given.
#include <gtest/gtest.h>

#include <string>

#include "import/tisimport.h"

namespace {

TEST(NameFromPicture, IsTheFileNameWithoutFolderAndSuffix) {
    struct Case {
        std::string picture;
        std::string name;
    };
    const Case cases[] = {
        {"tiles.png", "tiles"},
        {"art/My tiles.png", "My tiles"},
        {"/home/me/a.b.PCX", "a.b"},
        {"no-suffix", "no-suffix"},
        {"folder.d/no-suffix", "no-suffix"},
        {".hidden", ".hidden"},  // a leading dot starts the name, not a suffix
        {"dir/.hidden.png", ".hidden"},
        {"trailing.", "trailing"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tisimport::NameFromPicture(c.picture), c.name) << c.picture;
    }
}

}  // namespace
