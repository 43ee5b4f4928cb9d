// The game checks a display name before it sends it as the stage service
// checks it on arrival: for every case both say the same.

#include <gtest/gtest.h>

#include "safety/DisplayName.h"
#include "text/DisplayName.h"

// Both checks are held to the expected answer, not just to each other, so a mistake they share
// fails too. Length counts characters, not bytes: the twenty kana take 60 bytes and still pass.
TEST(DisplayName, TheGameRefusesWhatTheServiceRefuses) {
    const struct Case {
        const char* name;
        // A hex escape swallows each hex digit that follows it, which is why the zero-width joiner
        // case splits its literal before the "b".
        std::string text;
        bool fine;
    } cases[] = {
        {"plain", "Pomu", true},
        {"one character", "a", true},
        {"twenty characters", std::string(20, 'x'), true},
        {"twenty Japanese characters", "あいうえおかきくけこさしすせそたちつてと", true},
        {"spaces inside", "Pomu Master", true},
        {"an emoji", "ぽむ\xF0\x9F\x8E\x88", true},
        {"empty", "", false},
        {"twenty-one characters", std::string(21, 'x'), false},
        {"a line break", "a\nb", false},
        {"a tab", "a\tb", false},
        {"DEL", "a\x7F", false},
        {"a C1 control", "a\xC2\x85", false},
        {"a zero-width joiner", "a\xE2\x80\x8D" "b", false},
        {"a direction override", "\xE2\x80\xAEtxt", false},
        {"a byte-order mark", "\xEF\xBB\xBFname", false},
        {"a soft hyphen", "na\xC2\xADme", false},
        {"a lone continuation byte", "a\x80", false},
        {"an overlong slash", "\xC0\xAF", false},
        {"a surrogate in UTF-8", "\xED\xA0\x80", false},
        {"cut short", "\xE3\x81", false},
        {"past U+10FFFF", "\xF4\x90\x80\x80", false},
        {"a noncharacter", "a\xEF\xBF\xBF", false},
    };
    // The two report in opposite ways: the service returns true for a good name, while the game
    // returns an empty fault. The case's name labels a failure because several texts would not
    // print readably.
    for (const Case& c : cases) {
        std::string kept, why;
        const bool service = stageserver::normalDisplayName(c.text, kept, why);
        const std::string fault = displayNameFault(c.text);
        EXPECT_EQ(service, c.fine) << c.name << " (the service: " << why << ")";
        EXPECT_EQ(fault.empty(), c.fine) << c.name << " (the game: " << fault << ")";
    }
}
