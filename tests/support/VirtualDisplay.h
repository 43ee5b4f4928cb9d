#pragma once
// A virtual X server of its own (Xvfb, which has no direct rendering) for one
// test, optionally with a window manager (openbox) that frames, places and
// focuses windows as a desktop's does; neither is started when it is not
// installed. Both are stopped at the end of the scope.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace pomutest {

class VirtualDisplay {
public:
    /// A screen of `size` ("WIDTHxHEIGHTxDEPTH"); with `windowManager`, openbox runs on it.
    explicit VirtualDisplay(const std::string& size = "64x64x24", bool windowManager = false) {
        int ready[2];
        if (pipe(ready) != 0) return;
        server_ = fork();
        if (server_ == 0) {
            close(ready[0]);
            const std::string fd = std::to_string(ready[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", size.c_str(), "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(ready[1]);
        // Xvfb writes its display number, then a line break, once it accepts
        // clients; it may write them apart, and dies when the pipe is closed
        // before the line break, so read up to it.
        std::string number;
        char c = 0;
        while (server_ > 0 && read(ready[0], &c, 1) == 1 && c != '\n') number += c;
        close(ready[0]);
        if (c == '\n' && !number.empty()) name_ = ":" + number;
        if (!name_.empty() && windowManager) startWindowManager();
    }
    ~VirtualDisplay() {
        for (pid_t pid : {manager_, server_}) {
            if (pid <= 0) continue;
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    /// The display name (":N"), "" when none started.
    const std::string& name() const { return name_; }
    /// True when the window manager runs (it was asked for and is installed).
    bool hasWindowManager() const { return manager_ > 0; }

private:
    void startWindowManager() {
        manager_ = fork();
        if (manager_ == 0) {
            setenv("DISPLAY", name_.c_str(), 1);
            // A configuration of its own: nothing of the machine's user is read.
            setenv("XDG_CONFIG_HOME", "/nonexistent", 1);
            execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
            _exit(127);
        }
        // It counts as running once it has not failed to start within a moment;
        // the tests wait for what it does (frames, focus) themselves.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        int status = 0;
        if (manager_ > 0 && waitpid(manager_, &status, WNOHANG) != 0) manager_ = -1;
    }

    pid_t server_ = -1, manager_ = -1;
    std::string name_;
};

}  // namespace pomutest
