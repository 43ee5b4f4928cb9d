#pragma once
// A dynamic value: what property lists and other loosely typed data read into.

#include <map>
#include <string>
#include <variant>
#include <vector>

namespace engine {

class Value;
using ValueVector = std::vector<Value>;
using ValueMap = std::map<std::string, Value>;

/// Null, int, float, bool, string, vector or map. Conversions between the
/// scalar kinds never throw: they return the documented fallback instead.
class Value {
public:
    enum class Type { Null, Integer, Float, Boolean, String, Vector, Map };

    Value() = default;
    Value(int v);
    Value(long long v);
    Value(double v);
    Value(bool v);
    Value(const char* v);
    Value(std::string v);
    Value(ValueVector v);
    Value(ValueMap v);

    Type type() const;
    bool isNull() const { return type() == Type::Null; }

    /// Integer view: ints as they are, floats truncated toward zero, bools 0/1,
    /// strings by their leading decimal digits (with sign and leading blanks; 0
    /// when there are none), everything else 0.
    long long asInteger() const;
    /// `asInteger` narrowed to int (clamped to the int range).
    int asInt() const;
    /// Float view: numbers as they are, bools 0/1, strings parsed as a decimal
    /// number (0 when not a number), everything else 0.
    double asDouble() const;
    float asFloat() const { return static_cast<float>(asDouble()); }
    /// Bool view: numbers non-zero, strings "true"/"yes"/non-zero numbers, else false.
    bool asBool() const;
    /// String view: strings as they are, numbers in decimal, bools "true"/"false", else "".
    std::string asString() const;

    /// The vector, or an empty one when this is not a vector.
    const ValueVector& asVector() const;
    /// The map, or an empty one when this is not a map.
    const ValueMap& asMap() const;
    /// Mutable access; turns a value of another type into an empty vector/map first.
    ValueVector& vector();
    ValueMap& map();

    bool operator==(const Value& other) const = default;

private:
    std::variant<std::monostate, long long, double, bool, std::string, ValueVector, ValueMap> data_;
};

/// Leading-digits integer conversion used by every text-to-int reading in the
/// engine: skips leading blanks, accepts one sign, stops at the first non-digit,
/// 0 when no digit follows; saturates at the int range.
int parseLeadingInt(const std::string& text);

}  // namespace engine
