// The packed string table "data/str.plist", read with the engine's property-list
// reader: every message key the game looks up is there, in the shape the
// localized text code expects.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "SourceScan.h"
#include "engine/io/PropertyList.h"

namespace {

// Keys the game looks up, also through variables the scan cannot follow
// (the game entry picks "NO_STAGES" or "NETWORK_ERROR" into a variable).
const std::set<std::string> kKnownKeys = {
    "ERROR", "NETWORK_ERROR", "NO_STAGES", "NEED_POINT", "SELECT_BALL", "SHARE_SELECT_1",
    "SHARE_SELECT_2", "SHARE_CLEAR_1", "TUTORIAL", "TUTORIAL_1", "TUTORIAL_2", "TUTORIAL_3",
    "TUTORIAL_4", "REVIEW", "REVIEW_TEXT", "YES", "NO", "OPEN_SUNDAY",
};

enum Dictionary { kTranslated, kOwnFont, kBase, kJapanese, kKorean, kChinese, kDictionaries };

engine::ValueVector readTable() {
    auto result = engine::readPropertyListFile(std::string(POMU_RESOURCE_DIR) + "/data/str.plist");
    EXPECT_TRUE(result.ok()) << result.error;
    if (result.value.type() != engine::Value::Type::Vector) return {};
    return result.value.asVector();
}

std::set<std::string> keysUsedBySource() {
    std::set<std::string> keys;
    for (const auto& [path, code] : scan::readSources({"src", "app"})) {
        auto found = scan::messageKeysIn(code);
        keys.insert(found.begin(), found.end());
    }
    return keys;
}

/// The key has its two flags and a non-empty text in every language.
void expectKeyInTable(const engine::ValueVector& table, const std::string& key) {
    const auto& translated = table[kTranslated].asMap();
    const auto& ownFont = table[kOwnFont].asMap();
    ASSERT_TRUE(translated.count(key)) << "missing from dictionary 0";
    ASSERT_TRUE(ownFont.count(key)) << "missing from dictionary 1";
    EXPECT_EQ(translated.at(key).type(), engine::Value::Type::Boolean);
    EXPECT_EQ(ownFont.at(key).type(), engine::Value::Type::Boolean);
    for (int d = kBase; d < kDictionaries; ++d) {
        const auto& texts = table[d].asMap();
        auto it = texts.find(key);
        ASSERT_NE(it, texts.end()) << "missing from dictionary " << d;
        EXPECT_EQ(it->second.type(), engine::Value::Type::String) << "dictionary " << d;
        EXPECT_FALSE(it->second.asString().empty()) << "empty text in dictionary " << d;
    }
}

}  // namespace

TEST(MessageKeyScan, FindsKeysInEveryLookUpForm) {
    struct Case {
        const char* code;
        std::set<std::string> keys;
    };
    const Case cases[] = {
        {R"(auto t = LocalizedLabel::create("TUTORIAL", 48);)", {"TUTORIAL"}},
        {R"(label->setString(Utility::getLocalizedString(n == 4 ? "TUTORIAL_4" : "TUTORIAL_3"));)",
         {"TUTORIAL_3", "TUTORIAL_4"}},
        {"x = Utility::getLocalizedString(\n        \"SHARE_SELECT_1\") + \"100\";", {"SHARE_SELECT_1"}},
        {R"(label->setLocalizedString("ERROR", int(size * 2));)", {"ERROR"}},
        {R"(auto info = Utility::lookUp("REVIEW");)", {"REVIEW"}},
        // Raw texts and later arguments are not keys.
        {R"(LocalizedLabel::createWithString("YES", 36); setText(msg, "OK");)", {}},
        {R"(LocalizedLabel::create(key, 32); format("STAGE %d", n);)", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(scan::messageKeysIn(c.code), c.keys) << c.code;
}

TEST(StringTable, HoldsEveryKeyTheGameLooksUpInEveryLanguage) {
    auto table = readTable();
    ASSERT_GE(table.size(), size_t(kDictionaries));
    for (int d = 0; d < kDictionaries; ++d)
        ASSERT_EQ(table[d].type(), engine::Value::Type::Map) << "dictionary " << d;

    auto scanned = keysUsedBySource();
    ASSERT_FALSE(scanned.empty()) << "the scan of src/ found no message key: has the lookup code moved?";
    std::set<std::string> keys = kKnownKeys;
    keys.insert(scanned.begin(), scanned.end());

    for (const auto& key : keys) {
        SCOPED_TRACE(key);
        expectKeyInTable(table, key);
    }
}

TEST(StringTable, ShareTextsJoinIntoSentencesAroundTheNumber) {
    // The game joins these parts around the bonus with no separator, so the
    // spaces at their ends must survive the reader.
    auto table = readTable();
    ASSERT_GE(table.size(), size_t(kDictionaries));
    const auto& base = table[kBase].asMap();
    auto text = [&](const char* key) { return base.count(key) ? base.at(key).asString() : std::string(); };
    for (auto [head, number] : {std::pair{"SHARE_SELECT_1", "100"}, std::pair{"SHARE_CLEAR_1", "25"}}) {
        std::string sentence = text(head) + number + text("SHARE_SELECT_2");
        EXPECT_NE(sentence.find(std::string(" ") + number + " "), std::string::npos) << sentence;
    }
}
