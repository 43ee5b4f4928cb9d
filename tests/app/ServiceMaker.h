#pragma once
// pomu-server run by a test with a maker who uploads stages through its API
// (with their proofs), and the small stages the tests upload.

#include <httplib.h>
#include <json/json.h>

#include <string>
#include <vector>

#include "ServiceProcess.h"

/// One ball rising at column `px` from row `py`: size 2 dropped at x 320 at
/// once clears it for px 4 and 5 (and some rows of 6).
inline std::string oneBall(int px, int py) {
    return "{\"balls\":[{\"px\":\"" + std::to_string(px) + "\",\"py\":\"" + std::to_string(py) + "\"}]}";
}

/// The service with a maker who uploads stages through the API.
class Service {
public:
    /// The serve options `more` without rate limits: a test uploads more
    /// stages in a second than a maker would.
    static std::vector<std::string> unlimited(const std::vector<std::string>& more = {}) {
        std::vector<std::string> options{"--token-rate", "0", "--address-rate", "0"};
        options.insert(options.end(), more.begin(), more.end());
        return options;
    }
    /// Served with `more` options besides.
    explicit Service(const programrun::TempDir& dir, const std::vector<std::string>& more = {})
        : process(dir, unlimited(more)), client("127.0.0.1", process.port) {
        httplib::Result player = client.Post("/v1/players", "{\"name\":\"Maker\"}", "application/json");
        if (!player || player->status != 201) return;
        Json::Value made;
        Json::Reader().parse(player->body, made);
        auth = {{"Authorization", "Bearer " + made["token"].asString()}};
    }
    /// Uploads `document` with the proof size 2, x 320, at 0.1; its id (also
    /// when the service holds it already), or "" when refused.
    std::string upload(const std::string& document) {
        Json::Value body;
        body["document"] = document;
        body["proof"]["size"] = 2;
        body["proof"]["x"] = 320;
        body["proof"]["at"] = 0.1;
        httplib::Result made = client.Post("/v1/stages", auth, Json::FastWriter().write(body), "application/json");
        if (!made || (made->status != 201 && made->status != 200)) return "";
        Json::Value reply;
        Json::Reader().parse(made->body, reply);
        return reply["id"].asString();
    }
    /// The stage as the service shows it.
    Json::Value stage(const std::string& id) {
        httplib::Result got = client.Get("/v1/stages/" + id);
        Json::Value reply;
        if (got && got->status == 200) Json::Reader().parse(got->body, reply);
        return reply;
    }

    ServiceProcess process;
    httplib::Client client;
    httplib::Headers auth;
};
