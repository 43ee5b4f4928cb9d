// XML property lists (Apple PLIST 1.0) over tinyxml2.

#include "engine/io/PropertyList.h"

#include <tinyxml2.h>

#include <charconv>
#include <cstring>
#include <map>
#include <system_error>

#include "engine/io/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/DecimalText.h"

namespace engine {

namespace {

using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;

/// Reading stops at the first problem; the message names the line.
struct ParseError {
    std::string message;
};

// Throws instead of returning, so read() needs no return after its last call here. The throw is
// caught by the enclosing readDict() or readArray(), or by parsePropertyList() at the outermost
// level.
[[noreturn]] void fail(const XMLElement& at, const std::string& what) {
    throw ParseError{"line " + std::to_string(at.GetLineNum()) + ": " + what};
}

std::string textOf(const XMLElement& e) {
    // GetText() gives null for an element without text, such as <string/>. That becomes "", a
    // valid string but one that parseInteger() and parseReal() refuse.
    const char* text = e.GetText();
    return text ? text : "";
}

/// Trims the blanks that pretty-printers put around numbers.
std::string_view trimmed(const std::string& text) {
    size_t begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos) return {};
    size_t end = text.find_last_not_of(" \t\r\n");
    // The view points into `text`, so the caller's string must outlive it, as the locals in
    // parseInteger() and parseReal() do.
    return std::string_view(text).substr(begin, end - begin + 1);
}

long long parseInteger(const XMLElement& e) {
    std::string text = textOf(e);
    std::string_view digits = trimmed(text);
    // from_chars() accepts a leading minus but no plus, so the plus is dropped first: " +42 " is
    // trimmed to "+42" and reads as 42.
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    long long value = 0;
    auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // Tested before the general check, which would catch it too, so that 9223372036854775808 is
    // reported as out of range and not as "not an integer".
    if (result.ec == std::errc::result_out_of_range) fail(e, "integer out of range \"" + text + "\"");
    // from_chars() succeeds on a numeric prefix: for "12abc" it yields 12 and stops at "a".
    // Comparing the end pointer makes sure that the whole text was the number.
    if (digits.empty() || result.ec != std::errc() || result.ptr != digits.data() + digits.size())
        fail(e, "not an integer \"" + text + "\"");
    return value;
}

double parseReal(const XMLElement& e) {
    std::string text = textOf(e);
    std::string_view digits = trimmed(text);
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    double value = 0;
    auto result = readDouble(digits.data(), digits.data() + digits.size(), value);
    // Unlike in parseInteger(), result_out_of_range is no failure here: the value that
    // readDouble() left is returned, as long as the whole text was consumed.
    if (digits.empty() || result.ec == std::errc::invalid_argument ||
        result.ptr != digits.data() + digits.size())
        fail(e, "not a number \"" + text + "\"");
    return value;
}

// `why` must not be empty, because PlistReadResult::ok() tells success from failure by the empty
// error alone.
PlistReadResult failed(std::string why) { return {Value(), std::move(why), {}}; }

/// Reads elements into values; in the skipping reading a dict entry or an
/// array item that fails is left out and noted, and the rest is read on.
class ElementReader {
public:
    explicit ElementReader(PlistReading reading) : skipping_(reading == PlistReading::SkipBadElements) {}

    // Containers call back into this for their children. In the skipping reading the innermost
    // dict or array around a bad element absorbs the failure, so its siblings and the outer levels
    // survive.
    Value read(const XMLElement& e);
    std::vector<std::string> skipped;

private:
    Value readDict(const XMLElement& dict);
    Value readArray(const XMLElement& array);
    /// Rethrows in the strict reading; notes the problem in the skipping one.
    void skip(const ParseError& error, const std::string& where = "") {
        // Runs inside a catch block, so the throw leaves that container and is caught and thrown
        // again level by level up to parsePropertyList().
        if (!skipping_) throw error;
        skipped.push_back(where.empty() ? error.message : where + ", " + error.message);
    }
    bool skipping_;
};

Value ElementReader::readDict(const XMLElement& dict) {
    ValueMap map;
    // Keys and values are siblings that alternate, so a normal pass uses up two elements: the body
    // moves `key` on to the value and the loop step moves past it.
    for (const XMLElement* key = dict.FirstChildElement(); key; key = key->NextSiblingElement()) {
        try {
            if (std::strcmp(key->Name(), "key") != 0)
                fail(*key, std::string("expected <key>, found <") + key->Name() + ">");
        } catch (const ParseError& error) {
            skip(error);
            // Steps over one element, not two, so reading falls back into step at the next <key>:
            // in <true/><key>a</key><integer>1</integer> only the <true/> is lost.
            continue;
        }
        const XMLElement* value = key->NextSiblingElement();
        try {
            if (!value) fail(*key, "key \"" + textOf(*key) + "\" has no value");
            // The right side of the assignment is evaluated first (C++17), so a read() that throws
            // leaves no empty entry behind. When a key occurs twice, the later readable value
            // wins.
            map[textOf(*key)] = read(*value);
        } catch (const ParseError& error) {
            skip(error, "key \"" + textOf(*key) + "\"");
            // Without a value, `key` would become null below and the loop step would dereference
            // it. Nothing follows the key anyway.
            if (!value) break;
        }
        key = value;
    }
    return Value(std::move(map));
}

Value ElementReader::readArray(const XMLElement& array) {
    ValueVector items;
    for (const XMLElement* item = array.FirstChildElement(); item; item = item->NextSiblingElement()) {
        try {
            // A bad item leaves no gap, so later items move down one index: 1, x, 3 reads as a
            // vector of 1 and 3.
            items.push_back(read(*item));
        } catch (const ParseError& error) {
            skip(error);
        }
    }
    return Value(std::move(items));
}

Value ElementReader::read(const XMLElement& e) {
    const char* name = e.Name();
    if (!std::strcmp(name, "dict")) return readDict(e);
    if (!std::strcmp(name, "array")) return readArray(e);
    // Dates and data keep their text undecoded. The value does not record which element it came
    // from, so writeElement() writes all three back as <string>.
    if (!std::strcmp(name, "string") || !std::strcmp(name, "date") || !std::strcmp(name, "data"))
        return Value(textOf(e));
    if (!std::strcmp(name, "integer")) return Value(parseInteger(e));
    if (!std::strcmp(name, "real")) return Value(parseReal(e));
    if (!std::strcmp(name, "true")) return Value(true);
    if (!std::strcmp(name, "false")) return Value(false);
    fail(e, std::string("unknown element <") + name + ">");
}

/// True for the code points an XML 1.0 document may hold (tab, line feed and
/// carriage return are the only control characters among them).
bool xmlAllows(char32_t c) {
    // The gap between 0xD7FF and 0xE000 shuts out the surrogates: the bytes ED A0 80 decode to
    // 0xD800 and are dropped by xmlCharacters().
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

/// `text` without what an XML document cannot hold, even escaped: control
/// characters, the non-characters U+FFFE and U+FFFF, and bytes that are no
/// well-formed UTF-8. Everything else is kept as it is.
std::string xmlCharacters(const std::string& text) {
    std::string kept;
    kept.reserve(text.size());
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const size_t size = text.size();
    for (size_t i = 0; i < size;) {
        const unsigned char lead = bytes[i];
        // The high bits of the lead byte give the sequence length. A stray continuation byte
        // (10xxxxxx) or a lead of 0xF8 and above gets 0 and counts as invalid.
        size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        char32_t c = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
        // Checked before the loop reads the continuation bytes, so a sequence cut off at the end
        // of the text is never read past its end.
        bool valid = length != 0 && i + length <= size;
        for (size_t k = 1; valid && k < length; ++k) {
            valid = (bytes[i + k] & 0xC0) == 0x80;
            // Each continuation byte adds six bits: E2 82 AC starts as 0x2, becomes 0x82 and ends
            // as 0x20AC.
            c = (c << 6) | (bytes[i + k] & 0x3F);
        }
        // The shortest form only: an overlong sequence is no well-formed UTF-8.
        static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
        // kLeast is indexed by the sequence length: C0 AF decodes to 0x2F, below the 0x80 that two
        // bytes must reach, and is dropped.
        if (valid && c >= kLeast[length] && xmlAllows(c)) {
            kept.append(text, i, length);
            i += length;
        } else {
            // A well-formed but forbidden character is dropped whole. After a malformed one only a
            // single byte is passed, so good text behind it survives: E2 82 41 loses two bytes and
            // keeps the "A".
            i += valid ? length : 1;
        }
    }
    return kept;
}

void writeElement(XMLDocument& doc, XMLElement& parent, const Value& value) {
    switch (value.type()) {
        case Value::Type::Null:
            return;  // a property list has no null: the entry is left out
        case Value::Type::Integer:
            parent.InsertNewChildElement("integer")->SetText(value.asString().c_str());
            return;
        case Value::Type::Float:
            parent.InsertNewChildElement("real")->SetText(value.asString().c_str());
            return;
        case Value::Type::Boolean:
            parent.InsertNewChildElement(value.asBool() ? "true" : "false");
            return;
        case Value::Type::String:
            // xmlCharacters() also removes zero bytes, at which c_str() would otherwise cut the
            // text short. Markup characters such as & are escaped by tinyxml2 when it prints.
            parent.InsertNewChildElement("string")->SetText(xmlCharacters(value.asString()).c_str());
            return;
        case Value::Type::Vector: {
            XMLElement* array = parent.InsertNewChildElement("array");
            for (const Value& item : value.asVector()) writeElement(doc, *array, item);
            return;
        }
        case Value::Type::Map: {
            // Keys in the order of what is written, each once: a key that only
            // differed by left-out characters reads back as the same key.
            std::map<std::string, const Value*> entries;
            for (const auto& [key, item] : value.asMap()) {
                // Nulls must be left out here: writeElement() writes nothing for them, and a key
                // without a value would take the next <key> as its value. emplace() keeps the
                // first of two keys that become equal.
                if (!item.isNull()) entries.emplace(xmlCharacters(key), &item);
            }
            XMLElement* dict = parent.InsertNewChildElement("dict");
            for (const auto& [key, item] : entries) {
                dict->InsertNewChildElement("key")->SetText(key.c_str());
                writeElement(doc, *dict, *item);
            }
            return;
        }
    }
}

}  // namespace

PlistReadResult parsePropertyList(const std::string& xml, PlistReading reading) {
    XMLDocument doc;
    if (doc.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS)
        return failed("line " + std::to_string(doc.ErrorLineNum()) + ": " + doc.ErrorStr());
    const XMLElement* root = doc.RootElement();
    if (!root) return failed("no root element");
    try {
        if (std::strcmp(root->Name(), "plist") != 0) fail(*root, std::string("expected <plist>, found <") + root->Name() + ">");
        const XMLElement* top = root->FirstChildElement();
        if (!top) fail(*root, "empty property list");
        ElementReader reader(reading);
        // An error that still reaches the catch below in the skipping reading comes from the top
        // element itself, such as a malformed <integer> as the root; with nothing around it to
        // skip in, the whole reading fails.
        Value value = reader.read(*top);
        return {std::move(value), "", std::move(reader.skipped)};
    } catch (const ParseError& error) {
        return failed(error.message);
    }
}

PlistReadResult readPropertyListFile(const std::string& path, PlistReading reading) {
    FileUtils& files = FileUtils::instance();
    std::vector<uint8_t> bytes;
    // readBytes() only says false, so exists() picks the message: a folder or an oversized file is
    // there but gives "cannot read the file".
    if (!files.readBytes(path, bytes)) return failed(files.exists(path) ? "cannot read the file" : "file not found");
    return parsePropertyList(std::string(bytes.begin(), bytes.end()), reading);
}

ValueMap readValueMapFile(const std::string& path) {
    // Reads strictly, so one bad element empties the whole map. A caller that must tell a failure
    // from an empty dictionary needs readPropertyListFile().
    PlistReadResult result = readPropertyListFile(path);
    return result.ok() ? result.value.asMap() : ValueMap{};
}

ValueVector readValueVectorFile(const std::string& path) {
    PlistReadResult result = readPropertyListFile(path);
    return result.ok() ? result.value.asVector() : ValueVector{};
}

std::string formatPropertyList(const Value& root) {
    XMLDocument doc;
    doc.InsertEndChild(doc.NewDeclaration("xml version=\"1.0\" encoding=\"UTF-8\""));
    // tinyxml2 has no node type for a DOCTYPE; an unknown node is printed as its text between "<!"
    // and ">".
    doc.InsertEndChild(doc.NewUnknown(
        "DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\""));
    XMLElement* plist = doc.NewElement("plist");
    plist->SetAttribute("version", "1.0");
    doc.InsertEndChild(plist);
    writeElement(doc, *plist, root);
    tinyxml2::XMLPrinter printer;
    doc.Print(&printer);
    // CStrSize() counts the terminating zero, which must not end up in the string.
    return std::string(printer.CStr(), static_cast<size_t>(printer.CStrSize() - 1));
}

bool writeValueMapFile(const ValueMap& map, const std::string& path) {
    const std::string text = formatPropertyList(Value(map));
    // A file its own reader refuses would be read as empty at the next start.
    if (text.size() > FileUtils::kMaxReadBytes) {
        logLine("PropertyList: %s not written: %zu bytes, more than the %zu its reader takes; the file stays as it was",
                path.c_str(), text.size(), FileUtils::kMaxReadBytes);
        return false;
    }
    return FileUtils::writeFileAtomic(path, text);
}

}  // namespace engine
