// Opening shared libraries while the program runs: the first name that loads,
// its symbols, and the reasons given when a library or a symbol is missing.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/base/SharedLibrary.h"

namespace pomutest {
namespace {

TEST(SharedLibraryTest, TheFirstNameThatLoadsGivesWorkingSymbols) {
    engine::SharedLibrary math{"libpomu-no-such-library.so.1", "libm.so.6"};
    double (*cosine)(double) = nullptr;
    math.bind(cosine, "cos");
    ASSERT_TRUE(math.ok()) << math.error();
    EXPECT_EQ(math.error(), "");
    ASSERT_NE(cosine, nullptr);
    EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
}

TEST(SharedLibraryTest, AMissingLibraryOrSymbolIsNamedInTheError) {
    engine::SharedLibrary missing{"libpomu-no-such-library.so.1", "libpomu-no-such-library.so.2"};
    void (*function)() = nullptr;
    missing.bind(function, "anything");
    EXPECT_FALSE(missing.ok());
    EXPECT_EQ(function, nullptr);
    EXPECT_NE(missing.error().find("libpomu-no-such-library.so.1"), std::string::npos) << missing.error();
    EXPECT_NE(missing.error().find("libpomu-no-such-library.so.2"), std::string::npos) << missing.error();

    engine::SharedLibrary math{"libm.so.6"};
    math.bind(function, "pomu_no_such_function");
    EXPECT_FALSE(math.ok());
    EXPECT_EQ(function, nullptr);
    EXPECT_NE(math.error().find("pomu_no_such_function"), std::string::npos) << math.error();
}

}  // namespace
}  // namespace pomutest
