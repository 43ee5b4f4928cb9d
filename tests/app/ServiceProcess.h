#pragma once
// pomu-server run by a test: a fresh SQLite database in the test's folder,
// holding the bundled additional stages, listening on a free loopback port.

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "BackgroundProgram.h"
#include "ProgramRun.h"

inline std::string pomuServer() { return std::string(POMU_BINARY_DIR) + "/server/pomu-server"; }

/// pomu-server on a fresh SQLite database holding the bundled additional stages.
class ServiceProcess {
public:
    /// `options` are added to the serve command line.
    explicit ServiceProcess(const programrun::TempDir& dir, const std::vector<std::string>& options = {})
        : dir_(dir), database_("sqlite:" + (dir / "stages.db")) {
        const std::string stages = std::string(POMU_RESOURCE_DIR) + "/../tools/stages/additional";
        // The bundled stages' clearing drops are checked elsewhere: no full-grid proof here.
        programrun::RunResult published =
            programrun::run(programrun::pomuStages(), {"publish", stages, dir / "www", "--unclearable"}, dir);
        EXPECT_EQ(published.status, 0) << published.err;
        programrun::RunResult imported = verb({"import", dir / "www"});
        EXPECT_EQ(imported.status, 0) << imported.err;
        serve(options);
    }
    /// Ends the server and serves the same database again with `options`
    /// (on a new port): a test's way to move the server's clock.
    void restart(const std::vector<std::string>& options) {
        server_.reset();
        port = 0;
        serve(options);
    }
    programrun::RunResult verb(const std::vector<std::string>& args) {
        std::vector<std::string> all = args;
        all.insert(all.end(), {"--database", database_});
        return programrun::run(pomuServer(), all, dir_);
    }
    /// Ends the server (the game then finds no service there).
    void stop() { server_.reset(); }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port) + "/"; }
    std::string log() const { return programrun::readText(dir_ / "background.out"); }

    int port = 0;

private:
    void serve(const std::vector<std::string>& options) {
        std::vector<std::string> serve{"serve", "--database", database_, "--listen", "127.0.0.1:0"};
        serve.insert(serve.end(), options.begin(), options.end());
        server_ = std::make_unique<programrun::BackgroundProgram>(pomuServer(), serve, dir_);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (port == 0 && server_->running() && std::chrono::steady_clock::now() < deadline) {
            const std::string log = programrun::readText(dir_ / "background.out");
            const size_t at = log.find("\"message\":\"http://127.0.0.1:");
            if (at != std::string::npos) port = std::atoi(log.c_str() + at + 28);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    const programrun::TempDir& dir_;
    std::string database_;
    std::unique_ptr<programrun::BackgroundProgram> server_;
};

