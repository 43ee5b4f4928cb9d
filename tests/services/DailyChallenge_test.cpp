// What the daily challenge client makes of the service's replies, and the
// day arithmetic of its countdown and of yesterday's table.

#include <gtest/gtest.h>

#include <json/json.h>

#include "services/DailyChallenge.h"

namespace {

Json::Value parsed(const std::string& text) {
    Json::Value value;
    Json::Reader().parse(text, value);
    return value;
}

}  // namespace

TEST(DailyChallenge, DaysAreRealDatesAndTheDayBeforeCrossesMonthsYearsAndLeapDays) {
    // 2028 is a leap year and so is 2000, being divisible by 400, while 2027 is not. "20270315xx"
    // and "2027-03-1\n" have the right ten characters in length, so counting them is not enough:
    // dashes and digits must each be in place.
    const struct {
        const char* day;
        const char* before;  // "" when `day` is not a day
    } cases[] = {
        {"2027-03-15", "2027-03-14"}, {"2027-03-01", "2027-02-28"}, {"2028-03-01", "2028-02-29"},
        {"2027-01-01", "2026-12-31"}, {"2000-03-01", "2000-02-29"}, {"2027-02-29", ""},
        {"2027-13-01", ""},           {"2027-3-15", ""},            {"2027/03/15", ""},
        {"20270315xx", ""},           {"", ""},                      {"2027-03-1\n", ""},
    };
    for (const auto& c : cases) {
        // One column drives both checks: an empty day before means isDay says no and previousDay
        // gives an empty string.
        EXPECT_EQ(DailyChallenge::isDay(c.day), *c.before != '\0') << c.day;
        EXPECT_EQ(DailyChallenge::previousDay(c.day), c.before) << c.day;
    }
}

TEST(DailyChallenge, TheCountdownRunsToTheNextMidnightUtc) {
    // A multiple of 86400 (20892 days after the epoch), so it falls exactly on a UTC midnight.
    const long long midnight = 1805068800;  // 2027-03-15T00:00:00Z
    // At midnight itself a whole day remains, not 0; the countdown runs from 86400 down to 1.
    EXPECT_EQ(DailyChallenge::secondsToNextDay(midnight), 86400);
    EXPECT_EQ(DailyChallenge::secondsToNextDay(midnight - 1), 1);
    EXPECT_EQ(DailyChallenge::secondsToNextDay(midnight + 3661), 86400 - 3661);
    // Hours do not wrap at 24, so the full day just after midnight reads 24:00:00 and not
    // 00:00:00.
    EXPECT_EQ(DailyChallenge::clockText(86400), "24:00:00");
    EXPECT_EQ(DailyChallenge::clockText(3661), "01:01:01");
    EXPECT_EQ(DailyChallenge::clockText(5), "00:00:05");
}

TEST(DailyChallenge, TodaysReplyNeedsADayAStageIdAndADocument) {
    // The backslashes are meant to be there: this text is spliced into a JSON string, and parsing
    // turns each \" back into a plain quote.
    const std::string document = R"({\"balls\":[]})";
    const std::optional<DailyStage> sound = DailyChallenge::readToday(
        parsed(R"({"date":"2027-03-14","stage":{"id":"ab1o2c3d","document":")" + document + R"("}})"));
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->date, "2027-03-14");
    // Letters are raised to capitals and the letter o is read as the digit 0, so ab1o2c3d becomes
    // AB102C3D.
    EXPECT_EQ(sound->id, "AB102C3D");  // in its written form, as it names files and paths
    EXPECT_EQ(sound->document, R"({"balls":[]})");
    // Each reply fails on one point: a date that does not exist, an id that is a path, an empty
    // document, none, a stage that is no object, a date that is a number, and a reply that is an
    // array.
    for (const char* reply : {
             R"({"date":"2027-02-30","stage":{"id":"AB102C3D","document":"{}"}})",
             R"({"date":"2027-03-14","stage":{"id":"../../x","document":"{}"}})",
             R"({"date":"2027-03-14","stage":{"id":"AB102C3D","document":""}})",
             R"({"date":"2027-03-14","stage":{"id":"AB102C3D"}})",
             R"({"date":"2027-03-14","stage":"AB102C3D"})",
             R"({"date":20270314,"stage":{"id":"AB102C3D","document":"{}"}})",
             R"([])",
         })
        EXPECT_FALSE(DailyChallenge::readToday(parsed(reply))) << reply;
}

TEST(DailyChallenge, ARankingKeepsItsPlacedRunsUpToAHundredAndTheCallersOwn) {
    // Of the five entries two are kept: a place given as text, a place of null and an entry that
    // is no object are each dropped without spoiling the rest.
    Json::Value reply = parsed(R"({"date":"2027-03-14","ranking":[
        {"place":1,"player":{"id":"p1","name":"Bee"},"cleared":true,"frames":90,"arrived":"x"},
        {"place":2,"player":{"id":"p2","name":null},"cleared":true,"frames":120,"arrived":"x"},
        {"place":"3","player":{"id":"p3","name":"Bad"},"cleared":true,"frames":130,"arrived":"x"},
        {"place":null,"player":{"id":"p4","name":"Unranked"},"cleared":false,"frames":400,"arrived":"x"},
        "not a run"],
        "me":{"place":null,"player":{"id":"p9","name":null},"cleared":false,"frames":300,"arrived":"x"}})");
    const std::optional<DailyRanking> ranking = DailyChallenge::readRanking("2027-03-14", reply);
    ASSERT_TRUE(ranking);
    ASSERT_EQ(ranking->runs.size(), 2u);
    EXPECT_EQ(ranking->runs[0].name, "Bee");
    EXPECT_EQ(ranking->runs[0].frames, 90);
    EXPECT_EQ(ranking->runs[1].name, "");  // no name chosen
    EXPECT_EQ(*ranking->runs[1].place, 2);
    ASSERT_TRUE(ranking->mine);
    // The caller's own run is kept without a place, though the table drops such runs.
    EXPECT_FALSE(ranking->mine->place);
    EXPECT_FALSE(ranking->mine->cleared);

    reply["me"] = Json::nullValue;
    // 150 more copies of the first run make 152 that could be kept, so the table has to be cut at
    // its limit. They all share place 1 and one player: repeats are not filtered out.
    for (int i = 0; i < 150; ++i) reply["ranking"].append(reply["ranking"][0]);
    const std::optional<DailyRanking> full = DailyChallenge::readRanking("2027-03-14", reply);
    ASSERT_TRUE(full);
    EXPECT_EQ(full->runs.size(), size_t(DailyChallenge::kRankingSize));
    EXPECT_FALSE(full->mine);

    // Another day's table is not this day's.
    EXPECT_FALSE(DailyChallenge::readRanking("2027-03-15", reply));
    // The day is right here, but the ranking is an object and not a list, so the whole reply is
    // refused.
    EXPECT_FALSE(DailyChallenge::readRanking("2027-03-14", parsed(R"({"date":"2027-03-14","ranking":{}})")));
}
