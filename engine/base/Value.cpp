// Dynamic values and their lenient conversions.

#include "engine/base/Value.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <system_error>

#include "engine/base/DecimalText.h"
namespace engine {

namespace {

// Holds one loosely typed value in a variant and converts it to the kind the caller asks for. The
// scalar readers probe the variant for one alternative after another and convert the one they
// find, sending text through the leading-number parsers. They leave the value unchanged, while
// vector() and map() replace a value of another kind. The two shared empty containers let asVector
// and asMap return a reference even when there is no container inside.
const ValueVector kEmptyVector;
const ValueMap kEmptyMap;

/// Skips blanks (spaces, tabs, line breaks) from `pos`.
size_t skipBlanks(const std::string& text, size_t pos) {
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\n' ||
                                 text[pos] == '\r' || text[pos] == '\f' || text[pos] == '\v'))
        ++pos;
    return pos;
}

/// Leading-digits conversion saturating at [lo, hi].
long long parseLeading(const std::string& text, long long lo, long long hi) {
    size_t pos = skipBlanks(text, 0);
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    long long value = 0;
    for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
        int digit = text[pos] - '0';
        // The bound is tested before multiplying, so the arithmetic cannot overflow. With lo =
        // -2147483648 and value = -214748364, digit 8 gives exactly lo, while digit 9 is tested
        // against -214748363 and saturates. Negative numbers are built downwards because lo has no
        // positive counterpart.
        if (negative) {
            value = (value < (lo + digit) / 10) ? lo : value * 10 - digit;
        } else {
            value = (value > (hi - digit) / 10) ? hi : value * 10 + digit;
        }
    }
    return value;
}

/// A decimal number at the start of `text` (after blanks, with an optional
/// sign); 0 when there is none.
double parseLeadingDouble(const std::string& text) {
    size_t pos = skipBlanks(text, 0);
    if (pos < text.size() && text[pos] == '+') ++pos;
    double value = 0;
    auto result = readDouble(text.data() + pos, text.data() + text.size(), value);
    if (result.ec == std::errc::invalid_argument) return 0;
    // Out-of-range values come back as the largest or smallest finite value.
    return value;
}

/// The shortest decimal text that reads back as the same double.
std::string formatDouble(double v) { return shortestDecimal(v); }

}  // namespace

// Without this overload an int argument would be ambiguous between long long, double and bool.
Value::Value(int v) : data_(static_cast<long long>(v)) {}
Value::Value(long long v) : data_(v) {}
Value::Value(double v) : data_(v) {}
Value::Value(bool v) : data_(v) {}
// Without this overload a string literal would pick the bool constructor, since pointer to bool is
// a built-in conversion and std::string is not. A null pointer becomes an empty string, not Null.
Value::Value(const char* v) : data_(std::string(v ? v : "")) {}
Value::Value(std::string v) : data_(std::move(v)) {}
Value::Value(ValueVector v) : data_(std::move(v)) {}
Value::Value(ValueMap v) : data_(std::move(v)) {}

Value::Type Value::type() const {
    // The numbers are positions in the variant declared in the header, so reordering its
    // alternatives means changing these cases too.
    switch (data_.index()) {
        case 1: return Type::Integer;
        case 2: return Type::Float;
        case 3: return Type::Boolean;
        case 4: return Type::String;
        case 5: return Type::Vector;
        case 6: return Type::Map;
        default: return Type::Null;
    }
}

long long Value::asInteger() const {
    if (auto* i = std::get_if<long long>(&data_)) return *i;
    if (auto* d = std::get_if<double>(&data_)) {
        // Converting a double outside the range is undefined; saturate instead.
        if (std::isnan(*d)) return 0;
        // The literal is 2^63, one above LLONG_MAX, which a double cannot hold exactly; hence >=
        // and not >.
        if (*d >= 9.2233720368547758e18) return LLONG_MAX;
        if (*d <= -9.2233720368547758e18) return LLONG_MIN;
        return static_cast<long long>(*d);
    }
    if (auto* b = std::get_if<bool>(&data_)) return *b ? 1 : 0;
    if (auto* s = std::get_if<std::string>(&data_)) return parseLeading(*s, LLONG_MIN, LLONG_MAX);
    return 0;
}

int Value::asInt() const {
    long long v = asInteger();
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

double Value::asDouble() const {
    if (auto* i = std::get_if<long long>(&data_)) return static_cast<double>(*i);
    if (auto* d = std::get_if<double>(&data_)) return *d;
    if (auto* b = std::get_if<bool>(&data_)) return *b ? 1.0 : 0.0;
    if (auto* s = std::get_if<std::string>(&data_)) return parseLeadingDouble(*s);
    return 0;
}

bool Value::asBool() const {
    if (auto* i = std::get_if<long long>(&data_)) return *i != 0;
    if (auto* d = std::get_if<double>(&data_)) return *d != 0;
    if (auto* b = std::get_if<bool>(&data_)) return *b;
    // The two words are matched exactly, so "True" is false. Other text counts by its value as a
    // double, so "0.5" is true although asInteger gives 0 for it.
    if (auto* s = std::get_if<std::string>(&data_))
        return *s == "true" || *s == "yes" || parseLeadingDouble(*s) != 0;
    return false;
}

std::string Value::asString() const {
    if (auto* i = std::get_if<long long>(&data_)) return std::to_string(*i);
    if (auto* d = std::get_if<double>(&data_)) return formatDouble(*d);
    if (auto* b = std::get_if<bool>(&data_)) return *b ? "true" : "false";
    if (auto* s = std::get_if<std::string>(&data_)) return *s;
    return "";
}

const ValueVector& Value::asVector() const {
    auto* v = std::get_if<ValueVector>(&data_);
    // Both arms are const lvalues of one type, so no copy is made; the reference may point into
    // this value.
    return v ? *v : kEmptyVector;
}

const ValueMap& Value::asMap() const {
    auto* m = std::get_if<ValueMap>(&data_);
    return m ? *m : kEmptyMap;
}

ValueVector& Value::vector() {
    // The old content is discarded here, and references into it become invalid.
    if (!std::holds_alternative<ValueVector>(data_)) data_ = ValueVector{};
    return std::get<ValueVector>(data_);
}

ValueMap& Value::map() {
    if (!std::holds_alternative<ValueMap>(data_)) data_ = ValueMap{};
    return std::get<ValueMap>(data_);
}

int parseLeadingInt(const std::string& text) {
    return static_cast<int>(parseLeading(text, INT_MIN, INT_MAX));
}

}  // namespace engine
