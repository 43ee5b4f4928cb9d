/*
 * Turns doubles into text and back through the standard library where it has the floating-point
 * overloads, and through strtod and snprintf elsewhere. In the fallback, reading first measures
 * the accepted prefix and hands strtod only that copy. Writing tries growing precision in both
 * notations until the text reads back equal.
 */
#include "engine/base/DecimalText.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <system_error>

namespace engine {

#if defined(__cpp_lib_to_chars)

std::from_chars_result readDouble(const char* first, const char* last, double& value) {
    return std::from_chars(first, last, value);
}

std::string shortestDecimal(double v) {
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
    return std::string(buffer, result.ptr);
}

#else

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

/// The length of the decimal number (or inf/nan) at the start of [first, last).
size_t numberLength(const char* first, const char* last) {
    const char* p = first;
    if (p < last && *p == '-') ++p;
    auto word = [&](const char* w) {
        const char* q = p;
        for (; *w && q < last; ++w, ++q)
            if ((*q | 0x20) != *w) return false;
        return *w == 0;
    };
    // The long word goes first: "inf" would also match "infinity" and leave "inity" unread.
    if (word("infinity")) return size_t(p + 8 - first);
    if (word("inf") || word("nan")) return size_t(p + 3 - first);
    const char* digitsStart = p;
    while (p < last && isDigit(*p)) ++p;
    if (p < last && *p == '.') {
        ++p;
        while (p < last && isDigit(*p)) ++p;
    }
    // At least one digit is required: ".5" and "5." pass, "-" and "." do not.
    if (p == digitsStart || (p == digitsStart + 1 && *digitsStart == '.')) return 0;
    // An exponent counts only when it has digits, so "2e+" yields length 1 and reads as 2.
    if (p < last && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        if (q < last && (*q == '+' || *q == '-')) ++q;
        if (q < last && isDigit(*q)) {
            while (q < last && isDigit(*q)) ++q;
            p = q;
        }
    }
    return size_t(p - first);
}

bool readsBackAs(const char* text, double v) { return std::strtod(text, nullptr) == v; }

}  // namespace

std::from_chars_result readDouble(const char* first, const char* last, double& value) {
    const size_t length = numberLength(first, last);
    if (length == 0) return {first, std::errc::invalid_argument};
    // strtod takes blanks, '+' and hex numbers that std::from_chars refuses;
    // numberLength let none of them through.
    std::string text(first, length);
    // strtod never clears errno, so an old ERANGE would look like a new one.
    errno = 0;
    const double read = std::strtod(text.c_str(), nullptr);
    // ERANGE can also accompany a usable subnormal, so only infinity or zero fails, leaving
    // `value` untouched.
    if (errno == ERANGE && (std::isinf(read) || read == 0)) return {first + length, std::errc::result_out_of_range};
    value = read;
    return {first + length, std::errc()};
}

std::string shortestDecimal(double v) {
    if (std::isnan(v)) return std::signbit(v) ? "-nan" : "nan";
    if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
    char scientific[64], fixed[400];
    // Precision 16 gives 17 significant digits, enough to identify any double.
    for (int precision = 0; precision < 17; ++precision) {
        std::snprintf(scientific, sizeof scientific, "%.*e", precision, v);
        if (readsBackAs(scientific, v)) break;
    }
    for (int precision = 0; precision < 340; ++precision) {
        std::snprintf(fixed, sizeof fixed, "%.*f", precision, v);
        if (readsBackAs(fixed, v)) break;
    }
    // The shorter form; fixed on a tie.
    const std::string e = scientific, f = fixed;
    // 100000 becomes "1e+05" (5 characters against 6), while 10000 ties and stays "10000".
    return f.size() <= e.size() ? f : e;
}

#endif

}  // namespace engine
