#pragma once
// The daily challenge of the stage service: one stage a UTC day (GET
// /v1/daily), each player's one ranked run of the day (POST
// /v1/daily/{date}/runs, the drop the server plays and ranks by the frame of
// its clear) and the day's ranking (GET /v1/daily/{date}/ranking). Requests go
// through StageService, with its player and token; replies are outside input
// and come back checked.
//
// The ranked run is this save's first attempt of the day: the day is marked
// in the save file (savekeys::kDailyRunDay) as the attempt starts, long before
// it is sent, so a run made offline is never sent later and every later
// attempt is practice.

#include <json/value.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "services/StageService.h"

/// The day's stage.
struct DailyStage {
    std::string date;      ///< "YYYY-MM-DD", the service's UTC day
    std::string id;        ///< the stage's id in its written form
    std::string document;  ///< the stage document
};

/// One run of a ranking.
struct DailyRun {
    std::optional<int> place;  ///< the place among the day's clears; none for a run that did not clear
    std::string playerId;
    std::string name;          ///< as the player chose it; "" for none
    bool cleared = false;
    int frames = 0;            ///< the frame of the clear
};

/// A day's ranking: its first runs, and this save's own run of the day.
struct DailyRanking {
    std::string date;
    std::vector<DailyRun> runs;
    std::optional<DailyRun> mine;
};

class DailyChallenge {
public:
    /// Runs of a ranking asked for and shown.
    static constexpr int kRankingSize = 100;

    /// GET /v1/daily: the day's stage, or nothing with why (NotFound: the
    /// service has no daily stage; Unreachable and Refused as StageService says).
    static void fetchToday(std::function<void(std::optional<DailyStage>, ServiceReply::Kind why)> done);
    /// GET /v1/daily/{date}/ranking?limit=100, with this save's run when it has a player.
    static void fetchRanking(const std::string& date, std::function<void(std::optional<DailyRanking>)> done);

    /// True when this save has made its ranked run of `date`.
    static bool ranRanked(const std::string& date);
    /// Marks `date`'s ranked run as made (the service showed one of this save's).
    static void markRanRanked(const std::string& date);
    /// An attempt at `date`'s stage starts. The day's first one is its
    /// ranked run: the day is marked then, so that an attempt left before its
    /// end spends it too. True for the ranked run, false for practice.
    static bool startAttempt(const std::string& date);
    /// The ranked run of `date` ended, with the drop made when there was one:
    /// the drop is sent to be ranked, and what the service made of it logged.
    /// A run the service does not take is never sent again.
    static void sendRun(const std::string& date, const std::optional<ServiceDrop>& drop);

    /// The reply of GET /v1/daily read, or nothing when it is not sound.
    static std::optional<DailyStage> readToday(const Json::Value& reply);
    /// The reply of a ranking read (at most kRankingSize runs; unsound runs
    /// left out), or nothing when it is not a ranking of `date`.
    static std::optional<DailyRanking> readRanking(const std::string& date, const Json::Value& reply);

    /// True for a real date written "YYYY-MM-DD".
    static bool isDay(const std::string& text);
    /// The day before `day` ("" when `day` is not a day).
    static std::string previousDay(const std::string& day);
    /// Whole seconds from `epochSeconds` to the next 00:00 UTC (1 to 86400).
    static int64_t secondsToNextDay(int64_t epochSeconds);
    /// "HH:MM:SS" of `seconds` (0 to 86400).
    static std::string clockText(int64_t seconds);
};
