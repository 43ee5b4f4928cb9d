/*
 * Finds message keys and packed-file paths in source text with regular expressions, without
 * parsing the language. readSources supplies the texts, messageKeysIn and resourceLiteralsIn scan
 * one text at a time, and expandPath turns a found literal into concrete paths through the range
 * table. Nothing but constant tables and regexes is kept between calls, so the functions can be
 * called in any order.
 */
#include "SourceScan.h"

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace fs = std::filesystem;

namespace scan {
namespace {

/// The numbers each "%d" pattern runs over in the game.
const std::map<std::string, std::pair<int, int>>& patternRanges() {
    // Looked up by the whole literal, so a pattern with another folder or suffix needs its own
    // entry. Both ends count: {1, 3} gives 1, 2 and 3.
    static const std::map<std::string, std::pair<int, int>> ranges = {
        {"result/%d.png", {1, 6}},          // clear animation frames and halo
        {"common/%d.png", {1, 4}},          // spinner frames
        {"game/%d.png", {1, 3}},            // countdown digits
        {"plus/select/btn_%d.png", {1, 3}}, // ball-size buttons
        {"plus/select/btn_%d_off.png", {1, 3}},
        {"game/ball/ball%d_1.png", {1, 3}}, // ball kinds + 1
        {"data/lvl%d.csv", {1, 50}},        // built-in stages
    };
    return ranges;
}

/// The argument text of the call whose opening parenthesis is at `open`: up to
/// the first top-level comma (the key argument) or the closing parenthesis.
std::string firstArgument(const std::string& code, size_t open) {
    // Counts the parentheses opened inside the argument. In "(pick(a, b), 3)" the comma after a is
    // passed over at depth 1, the next parenthesis brings depth back to 0, and the comma after it
    // ends the argument as "pick(a, b)".
    int depth = 0;
    bool inString = false;
    for (size_t i = open + 1; i < code.size(); ++i) {
        char c = code[i];
        if (inString) {
            // Steps over the escaped character, so an escaped quote does not end the string.
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') inString = true;
        else if (c == '(') ++depth;
        else if (c == ')' && depth-- == 0) return code.substr(open + 1, i - open - 1);
        else if (c == ',' && depth == 0) return code.substr(open + 1, i - open - 1);
    }
    return code.substr(open + 1);
}

}  // namespace

// parent_path drops only the last component, so POMU_RESOURCE_DIR must not end in a slash.
std::string repositoryRoot() { return fs::path(POMU_RESOURCE_DIR).parent_path().string(); }

std::vector<std::pair<std::string, std::string>> readSources(const std::vector<std::string>& folders) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& folder : folders) {
        fs::path dir = fs::path(repositoryRoot()) / folder;
        if (!fs::is_directory(dir)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(dir)) {
            auto ext = entry.path().extension();
            if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            out.emplace_back(fs::relative(entry.path(), repositoryRoot()).string(), text.str());
        }
    }
    return out;
}

std::set<std::string> messageKeysIn(const std::string& code) {
    static const std::regex call(R"((getLocalizedString|lookUp|LocalizedLabel::create|setLocalizedString)\s*\()");
    static const std::regex key(R"re("([A-Z][A-Z0-9_]*)")re");
    std::set<std::string> keys;
    for (std::sregex_iterator it(code.begin(), code.end(), call), end; it != end; ++it) {
        // The match ends with the parenthesis itself: "lookUp(" at position 0 has length 7, so
        // open is 6.
        size_t open = size_t(it->position(0) + it->length(0) - 1);
        std::string argument = firstArgument(code, open);
        for (std::sregex_iterator k(argument.begin(), argument.end(), key); k != end; ++k) keys.insert((*k)[1]);
    }
    return keys;
}

std::set<std::string> resourceLiteralsIn(const std::string& code) {
    static const std::regex literal(R"re("([A-Za-z0-9_%]+(?:/[A-Za-z0-9_%]+)*/[A-Za-z0-9_%]+\.(?:png|mp3|ttf|csv|plist))")re");
    std::set<std::string> found;
    for (std::sregex_iterator it(code.begin(), code.end(), literal), end; it != end; ++it) found.insert((*it)[1]);
    return found;
}

std::vector<std::string> expandPath(const std::string& literal, std::set<std::string>& unknown) {
    size_t at = literal.find("%d");
    if (at == std::string::npos) return {literal};
    auto range = patternRanges().find(literal);
    if (range == patternRanges().end()) {
        unknown.insert(literal);
        return {};
    }
    // For "game/ball/ball%d_1.png" at is 14, so n goes between the first 14 characters and
    // "_1.png", in ascending order.
    std::vector<std::string> paths;
    for (int n = range->second.first; n <= range->second.second; ++n)
        paths.push_back(literal.substr(0, at) + std::to_string(n) + literal.substr(at + 2));
    return paths;
}

}  // namespace scan
