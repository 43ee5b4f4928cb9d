/*
 * Fetches the day's stage and its ranking from the stage service, sends the player's run to it,
 * and saves the day whose ranked attempt is used up. Replies come back as JSON and pass through
 * small readers that return nothing when a required part is missing or malformed. Dates travel as
 * text, and the text is checked before it enters a request path or the saved data. An attempt is
 * claimed with startAttempt before play, and sendRun reports it afterwards, with the outcome going
 * only to the log.
 */
#include "services/DailyChallenge.h"

#include <chrono>
#include <cstdio>

#include "engine/base/Log.h"
#include "services/DataManager.h"
#include "services/SaveKeys.h"
#include "text/StageId.h"

namespace {

/// The date of a day as the service writes it, or nothing.
std::optional<std::chrono::year_month_day> dateOf(const std::string& text) {
    // The shape is checked first, so the std::stoi calls below see nothing but digits and cannot
    // throw.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
    const std::chrono::year_month_day date{std::chrono::year(std::stoi(text.substr(0, 4))),
                                           std::chrono::month(unsigned(std::stoi(text.substr(5, 2)))),
                                           std::chrono::day(unsigned(std::stoi(text.substr(8, 2))))};
    // Digits alone do not make a date: 2023-02-29 is refused here, while 2024-02-29 passes.
    if (!date.ok()) return std::nullopt;
    return date;
}

/// A run of a ranking, or nothing when it is not sound.
std::optional<DailyRun> readRun(const Json::Value& run) {
    if (!run.isObject() || !run["cleared"].isBool() || !run["frames"].isIntegral()) return std::nullopt;
    DailyRun out;
    out.cleared = run["cleared"].asBool();
    const Json::Value& frames = run["frames"];
    // A negative count, or one too large for int, leaves the default in place and does not reject
    // the run.
    if (frames.isInt() && frames.asInt() >= 0) out.frames = frames.asInt();
    const Json::Value& place = run["place"];
    // A missing or null place is accepted and stays empty, as for a run that is not ranked.
    // Anything else that is not a whole number from 1 up, such as 0 or a text, rejects the whole
    // run.
    if (place.isInt() && place.asInt() >= 1)
        out.place = place.asInt();
    else if (!place.isNull())
        return std::nullopt;
    const Json::Value& player = run["player"];
    if (player.isObject()) {
        if (player["id"].isString()) out.playerId = player["id"].asString();
        if (player["name"].isString()) out.name = player["name"].asString();
    }
    return out;
}

}  // namespace

void DailyChallenge::fetchToday(std::function<void(std::optional<DailyStage>, ServiceReply::Kind)> done) {
    StageService::getAsPlayer("v1/daily", [done = std::move(done)](ServiceReply reply) {
        std::optional<DailyStage> today = reply.ok() ? readToday(reply.body) : std::nullopt;
        ServiceReply::Kind why = reply.kind;
        // A reply that says "ok" but holds no day is as good as none.
        if (!today && why == ServiceReply::Kind::Ok) why = ServiceReply::Kind::Unreachable;
        done(std::move(today), why);
    });
}

void DailyChallenge::fetchRanking(const std::string& date, std::function<void(std::optional<DailyRanking>)> done) {
    // A malformed date is answered within this call, without a request.
    if (!isDay(date)) {
        done(std::nullopt);
        return;
    }
    StageService::getAsPlayer("v1/daily/" + date + "/ranking?limit=" + std::to_string(kRankingSize),
                              [date, done = std::move(done)](ServiceReply reply) {
                                  done(reply.ok() ? readRanking(date, reply.body) : std::nullopt);
                              });
}

bool DailyChallenge::ranRanked(const std::string& date) {
    return DataManager::getInstance()->getFileText(savekeys::kDailyRunDay) == date;
}

void DailyChallenge::markRanRanked(const std::string& date) {
    if (isDay(date) && !ranRanked(date)) DataManager::getInstance()->setFileText(savekeys::kDailyRunDay, date);
}

bool DailyChallenge::startAttempt(const std::string& date) {
    if (!isDay(date) || ranRanked(date)) return false;
    // The day is used up when the attempt starts, not when its result is sent, so an attempt
    // broken off midway still counts.
    markRanRanked(date);
    return true;
}

void DailyChallenge::sendRun(const std::string& date, const std::optional<ServiceDrop>& drop) {
    if (!isDay(date)) return;
    if (!drop) {
        // An attempt without a drop has nothing the service could rank.
        engine::logLine("the daily run of %s made no drop: it is not ranked", date.c_str());
        return;
    }
    const std::string path = "v1/daily/" + date + "/runs";
    StageService::sendAsPlayer(engine::HttpRequest::Method::Post, path, StageService::playBody(drop), [date](ServiceReply reply) {
        if (reply.ok()) {
            const std::optional<DailyRun> run = readRun(reply.body);
            if (run && run->place)
                engine::logLine("the daily run of %s is ranked %d, at frame %d", date.c_str(), *run->place,
                                run->frames);
            else
                engine::logLine("the daily run of %s did not clear: it is not ranked", date.c_str());
        } else {
            engine::logLine("the stage service did not take the daily run of %s (status %ld)", date.c_str(),
                            reply.status);
        }
    });
}

std::optional<DailyStage> DailyChallenge::readToday(const Json::Value& reply) {
    if (!reply.isObject() || !reply["date"].isString() || !isDay(reply["date"].asString())) return std::nullopt;
    const Json::Value& stage = reply["stage"];
    if (!stage.isObject() || !stage["id"].isString() || !stage["document"].isString()) return std::nullopt;
    const std::optional<std::string> id = readStageId(stage["id"].asString());
    if (!id || stage["document"].asString().empty()) return std::nullopt;
    return DailyStage{reply["date"].asString(), *id, stage["document"].asString()};
}

std::optional<DailyRanking> DailyChallenge::readRanking(const std::string& date, const Json::Value& reply) {
    // The reply must name the day that was asked for, or the whole ranking is dropped.
    if (!reply.isObject() || reply["date"] != date || !reply["ranking"].isArray()) return std::nullopt;
    DailyRanking out;
    out.date = date;
    for (const Json::Value& run : reply["ranking"]) {
        // The limit counts the runs kept, so entries skipped as unsound or without a place do not
        // use up room.
        if (out.runs.size() >= size_t(kRankingSize)) break;
        if (std::optional<DailyRun> read = readRun(run); read && read->place) out.runs.push_back(*read);
    }
    // Unlike the listed runs, the player's own may lack a place. It is empty when "me" is absent
    // or unsound.
    out.mine = readRun(reply["me"]);
    return out;
}

bool DailyChallenge::isDay(const std::string& text) { return dateOf(text).has_value(); }

std::string DailyChallenge::previousDay(const std::string& day) {
    const std::optional<std::chrono::year_month_day> date = dateOf(day);
    if (!date) return "";
    // Going through sys_days counts in whole days, so months and leap years come out right:
    // 2024-03-01 gives 2024-02-29.
    const std::chrono::year_month_day before{std::chrono::sys_days(*date) - std::chrono::days(1)};
    char text[16];
    // Zero padding keeps the ten-character form that dateOf accepts.
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", int(before.year()), unsigned(before.month()),
                  unsigned(before.day()));
    return text;
}

int64_t DailyChallenge::secondsToNextDay(int64_t epochSeconds) {
    // The remainder of a negative number is negative in C++, so a day is added and the remainder
    // taken again: -1 becomes 86399, one second before midnight UTC.
    const int64_t ofDay = ((epochSeconds % 86400) + 86400) % 86400;
    // The result runs from 1 to 86400; exactly at midnight it is a full day, not 0.
    return 86400 - ofDay;
}

std::string DailyChallenge::clockText(int64_t seconds) {
    char text[16];
    // Hours are not wrapped at a day: 3661 gives 01:01:01 and 86400 gives 24:00:00.
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", int(seconds / 3600), int(seconds / 60 % 60), int(seconds % 60));
    return text;
}
