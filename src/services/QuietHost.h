#pragma once
// The host of games played out of sight (the stage tool's, the prover's worker
// threads): launches nothing and keeps nothing. The default host of a thread
// records every call for tests to read; a thread that plays thousands of
// attempts would keep one analytics event per attempt for as long as the
// process runs.

#include "services/NativeHost.h"

class QuietHost : public NativeHost {
public:
    void openTweetDialogWithImage(const std::string&, const std::string&, int) override {}
    void openBrowser(const std::string&) override {}
    void sendEvent(const std::string&, const std::string&, const std::string&, int) override {}
    /// No other app is installed.
    int getUrlSchemeEnabled(const std::string&) override { return 0; }

    /// Makes a QuietHost the calling thread's host (before it plays attempts).
    static void installOnThisThread();
};
