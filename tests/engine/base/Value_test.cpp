// Dynamic values: the lenient conversions between kinds, and the leading-digits
// integer reading used for every text-to-int conversion.

#include <climits>

#include "engine/base/Value.h"
#include "gtest/gtest.h"

namespace {

using engine::Value;

// Each row holds one value and what it must give as an integer, a double, a boolean and a string,
// so one loop checks all four conversions of every kind. Further tests cover the clamping of
// integer reads and the access to maps and vectors. A conversion that makes no sense falls back to
// zero, false or empty text.
struct ConversionCase {
    Value value;
    long long integer;
    double real;
    bool boolean;
    std::string text;
};

TEST(Value, ConvertsBetweenKindsWithDocumentedFallbacks) {
    // Text goes through different rules per target: "yes" is true but 0 as a number, while "abc"
    // is false. Fractions are cut towards zero, so -2.75 gives -2, and numbers too large for the
    // integer type stop at its maximum.
    const std::vector<ConversionCase> cases = {
        {Value(), 0, 0, false, ""},
        {Value(-3), -3, -3, true, "-3"},
        {Value(2.75), 2, 2.75, true, "2.75"},
        {Value(-2.75), -2, -2.75, true, "-2.75"},
        {Value(1e30), LLONG_MAX, 1e30, true, "1e+30"},
        {Value(true), 1, 1, true, "true"},
        {Value(false), 0, 0, false, "false"},
        {Value("  42abc"), 42, 42, true, "  42abc"},
        {Value("-0012"), -12, -12, true, "-0012"},
        {Value("+7.5"), 7, 7.5, true, "+7.5"},
        {Value("yes"), 0, 0, true, "yes"},
        {Value("true"), 0, 0, true, "true"},
        {Value("false"), 0, 0, false, "false"},
        {Value("0"), 0, 0, false, "0"},
        {Value("abc"), 0, 0, false, "abc"},
        {Value("99999999999999999999999"), LLONG_MAX, 1e23, true, "99999999999999999999999"},
        {Value(engine::ValueVector{Value(1)}), 0, 0, false, ""},
    };
    for (const ConversionCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.value.asInteger(), c.integer);
        EXPECT_DOUBLE_EQ(c.value.asDouble(), c.real);
        EXPECT_EQ(c.value.asBool(), c.boolean);
        EXPECT_EQ(c.value.asString(), c.text);
    }
    // asInt must clamp to the int range itself: merely narrowing the LLONG_MAX that asInteger
    // gives for 1e30 would yield -1.
    EXPECT_EQ(Value(1e30).asInt(), INT_MAX);
    EXPECT_EQ(Value(-1e30).asInt(), INT_MIN);
    EXPECT_EQ(Value(0.1).asString(), "0.1");  // shortest text that reads back the same
}

TEST(Value, LeadingDigitsSaturateAtTheIntRange) {
    // Leading white space and one sign are accepted, then digits up to the first other character,
    // so "1 2" gives 1. With no digits the result is 0. 2147483648 is one past INT_MAX and is held
    // there.
    const std::vector<std::pair<std::string, int>> cases = {
        {"12", 12}, {"  -5x", -5}, {"\t+3", 3}, {"", 0}, {"-", 0}, {"x1", 0}, {"1 2", 1},
        {"2147483647", INT_MAX}, {"2147483648", INT_MAX}, {"-2147483648", INT_MIN}, {"-99999999999", INT_MIN},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(engine::parseLeadingInt(text), expected) << text;
}

TEST(Value, ContainersAreReachedThroughTheirViews) {
    Value v(5);
    // Asking for the wrong kind gives an empty container rather than an error, here for an integer
    // and below for a map read as a vector.
    EXPECT_TRUE(v.asMap().empty());
    v.map()["a"] = Value("b");  // turns the integer into a map
    EXPECT_EQ(v.type(), Value::Type::Map);
    EXPECT_EQ(v.asMap().at("a"), Value("b"));
    EXPECT_TRUE(v.asVector().empty());
    EXPECT_NE(Value(1), Value(1.0));  // kinds differ
}

}  // namespace
