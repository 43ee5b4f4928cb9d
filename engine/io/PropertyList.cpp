// XML property lists (Apple PLIST 1.0) over tinyxml2.

#include "engine/io/PropertyList.h"

#include <tinyxml2.h>

#include <charconv>
#include <cstring>
#include <system_error>

#include "engine/io/FileUtils.h"

namespace engine {

namespace {

using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;

/// Reading stops at the first problem; the message names the line.
struct ParseError {
    std::string message;
};

[[noreturn]] void fail(const XMLElement& at, const std::string& what) {
    throw ParseError{"line " + std::to_string(at.GetLineNum()) + ": " + what};
}

std::string textOf(const XMLElement& e) {
    const char* text = e.GetText();
    return text ? text : "";
}

/// Trims the blanks that pretty-printers put around numbers.
std::string_view trimmed(const std::string& text) {
    size_t begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos) return {};
    size_t end = text.find_last_not_of(" \t\r\n");
    return std::string_view(text).substr(begin, end - begin + 1);
}

long long parseInteger(const XMLElement& e) {
    std::string text = textOf(e);
    std::string_view digits = trimmed(text);
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    long long value = 0;
    auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (result.ec == std::errc::result_out_of_range) fail(e, "integer out of range \"" + text + "\"");
    if (digits.empty() || result.ec != std::errc() || result.ptr != digits.data() + digits.size())
        fail(e, "not an integer \"" + text + "\"");
    return value;
}

double parseReal(const XMLElement& e) {
    std::string text = textOf(e);
    std::string_view digits = trimmed(text);
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    double value = 0;
    auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || result.ec == std::errc::invalid_argument ||
        result.ptr != digits.data() + digits.size())
        fail(e, "not a number \"" + text + "\"");
    return value;
}

Value readElement(const XMLElement& e);

Value readDict(const XMLElement& dict) {
    ValueMap map;
    for (const XMLElement* key = dict.FirstChildElement(); key; key = key->NextSiblingElement()) {
        if (std::strcmp(key->Name(), "key") != 0) fail(*key, std::string("expected <key>, found <") + key->Name() + ">");
        const XMLElement* value = key->NextSiblingElement();
        if (!value) fail(*key, "key \"" + textOf(*key) + "\" has no value");
        map[textOf(*key)] = readElement(*value);
        key = value;
    }
    return Value(std::move(map));
}

Value readArray(const XMLElement& array) {
    ValueVector items;
    for (const XMLElement* item = array.FirstChildElement(); item; item = item->NextSiblingElement())
        items.push_back(readElement(*item));
    return Value(std::move(items));
}

Value readElement(const XMLElement& e) {
    const char* name = e.Name();
    if (!std::strcmp(name, "dict")) return readDict(e);
    if (!std::strcmp(name, "array")) return readArray(e);
    if (!std::strcmp(name, "string") || !std::strcmp(name, "date") || !std::strcmp(name, "data"))
        return Value(textOf(e));
    if (!std::strcmp(name, "integer")) return Value(parseInteger(e));
    if (!std::strcmp(name, "real")) return Value(parseReal(e));
    if (!std::strcmp(name, "true")) return Value(true);
    if (!std::strcmp(name, "false")) return Value(false);
    fail(e, std::string("unknown element <") + name + ">");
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
            parent.InsertNewChildElement("string")->SetText(value.asString().c_str());
            return;
        case Value::Type::Vector: {
            XMLElement* array = parent.InsertNewChildElement("array");
            for (const Value& item : value.asVector()) writeElement(doc, *array, item);
            return;
        }
        case Value::Type::Map: {
            XMLElement* dict = parent.InsertNewChildElement("dict");
            for (const auto& [key, item] : value.asMap()) {
                if (item.isNull()) continue;
                dict->InsertNewChildElement("key")->SetText(key.c_str());
                writeElement(doc, *dict, item);
            }
            return;
        }
    }
}

}  // namespace

PlistReadResult parsePropertyList(const std::string& xml) {
    XMLDocument doc;
    if (doc.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS)
        return {Value(), "line " + std::to_string(doc.ErrorLineNum()) + ": " + doc.ErrorStr()};
    const XMLElement* root = doc.RootElement();
    if (!root) return {Value(), "no root element"};
    try {
        if (std::strcmp(root->Name(), "plist") != 0) fail(*root, std::string("expected <plist>, found <") + root->Name() + ">");
        const XMLElement* top = root->FirstChildElement();
        if (!top) fail(*root, "empty property list");
        return {readElement(*top), ""};
    } catch (const ParseError& error) {
        return {Value(), error.message};
    }
}

PlistReadResult readPropertyListFile(const std::string& path) {
    FileUtils& files = FileUtils::instance();
    std::vector<uint8_t> bytes;
    if (!files.readBytes(path, bytes)) return {Value(), files.exists(path) ? "cannot read the file" : "file not found"};
    return parsePropertyList(std::string(bytes.begin(), bytes.end()));
}

ValueMap readValueMapFile(const std::string& path) {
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
    doc.InsertEndChild(doc.NewUnknown(
        "DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\""));
    XMLElement* plist = doc.NewElement("plist");
    plist->SetAttribute("version", "1.0");
    doc.InsertEndChild(plist);
    writeElement(doc, *plist, root);
    tinyxml2::XMLPrinter printer;
    doc.Print(&printer);
    return std::string(printer.CStr(), static_cast<size_t>(printer.CStrSize() - 1));
}

bool writeValueMapFile(const ValueMap& map, const std::string& path) {
    return FileUtils::writeFileAtomic(path, formatPropertyList(Value(map)));
}

}  // namespace engine
