// Doubles to and from text: the same results as std::to_chars and
// std::from_chars give on the desktop, also in the WebAssembly build, whose
// standard library lacks those overloads (the web build runs this file too).

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine/base/DecimalText.h"

namespace {

using engine::readDouble;
using engine::shortestDecimal;

// Checks number formatting and parsing through tables of exact expected results. The first test
// fixes the text shortestDecimal chooses, the second feeds its output back into readDouble, and
// the third gives readDouble hand-written input and checks error code, end position and value
// together. Doubles are compared exactly, since a result that is merely close would be a failure.
TEST(DecimalText, WritesTheShortestTextInTheShorterForm) {
    struct Case {
        double value;
        const char* text;
    };
    // The shorter of plain and exponent form wins, and plain wins a tie. 0.0001 takes six
    // characters against five for 1e-04, so the exponent is used; 0.001 and 1e-03 both take five,
    // so it stays plain. Likewise 1700000000 shrinks to 1.7e+09, while 1234567 would only grow.
    for (const Case& c : {Case{0.0, "0"}, Case{-0.0, "-0"}, Case{1.0, "1"}, Case{0.1, "0.1"}, Case{376.0, "376"},
                          Case{-2.5, "-2.5"}, Case{1.0 / 3, "0.3333333333333333"}, Case{1e21, "1e+21"},
                          Case{123456789012345680.0, "123456789012345680"}, Case{1e-7, "1e-07"},
                          Case{0.0001, "1e-04"}, Case{0.001, "0.001"}, Case{1.5e-5, "1.5e-05"}, Case{5e-324, "5e-324"},
                          Case{1.7976931348623157e308, "1.7976931348623157e+308"}, Case{1700000000.0, "1.7e+09"}, Case{1234567.0, "1234567"},
                          Case{std::numeric_limits<double>::infinity(), "inf"}})
        EXPECT_EQ(shortestDecimal(c.value), c.text) << c.text;
}

TEST(DecimalText, EveryWrittenTextReadsBackAsTheSameDouble) {
    // Values that need care: 0.2 + 0.1 is not the double 0.3 and needs 17 digits, and
    // 9007199254740993 is 2^53 + 1, which no double holds, so the value tested is already its
    // rounded neighbour.
    for (double v : {0.1, 0.2 + 0.1, 1e23, 2.2250738585072014e-308, 9007199254740993.0, 1.0 / 7, -123.456e-10}) {
        const std::string text = shortestDecimal(v);
        double read = 0;
        auto result = readDouble(text.data(), text.data() + text.size(), read);
        EXPECT_EQ(result.ec, std::errc()) << text;
        // The end pointer must reach the end of the text, or part of what was written was not
        // understood.
        EXPECT_EQ(result.ptr, text.data() + text.size()) << text;
        EXPECT_EQ(read, v) << text;
    }
}

TEST(DecimalText, ReadsAsFromCharsDoes) {
    struct Case {
        const char* text;
        std::errc ec;
        size_t used;  ///< characters read
        double value;  ///< the value after the call (it starts at 7)
    };
    const double inf = std::numeric_limits<double>::infinity();
    // Reading stops at the first character that does not fit: 1e has no exponent digits, so only
    // the 1 counts, and 0x10 gives 0 after one character. A leading plus or space is refused.
    for (const Case& c : {Case{"12.5", std::errc(), 4, 12.5}, Case{"-3", std::errc(), 2, -3},
                          Case{".5", std::errc(), 2, 0.5}, Case{"5.", std::errc(), 2, 5},
                          Case{"1e3x", std::errc(), 3, 1000}, Case{"1e", std::errc(), 1, 1},
                          Case{"1e+", std::errc(), 1, 1}, Case{"0x10", std::errc(), 1, 0},
                          Case{"inf", std::errc(), 3, inf}, Case{"-Infinity", std::errc(), 9, -inf},
                          Case{"+1", std::errc::invalid_argument, 0, 7}, Case{" 1", std::errc::invalid_argument, 0, 7},
                          Case{"", std::errc::invalid_argument, 0, 7}, Case{".", std::errc::invalid_argument, 0, 7},
                          Case{"-", std::errc::invalid_argument, 0, 7}, Case{"abc", std::errc::invalid_argument, 0, 7},
                          Case{"1e400", std::errc::result_out_of_range, 5, 7}}) {
        const std::string text = c.text;
        // Starting at 7 shows that a failed read leaves the value alone, even for 1e400, where all
        // five characters are consumed.
        double value = 7;
        auto result = readDouble(text.data(), text.data() + text.size(), value);
        EXPECT_EQ(result.ec, c.ec) << text;
        EXPECT_EQ(size_t(result.ptr - text.data()), c.used) << text;
        EXPECT_EQ(value, c.value) << text;
    }
    double value = 7;
    const std::string nan = "nan";
    readDouble(nan.data(), nan.data() + nan.size(), value);
    // NaN is not equal even to itself, so it cannot be a row in the table above.
    EXPECT_TRUE(std::isnan(value));
}

}  // namespace
