// The launcher forwards every call unchanged to the installed host and traces it.

#include <gtest/gtest.h>

#include <json/json.h>

#include "services/NativeCodeLauncher.h"
#include "services/RecordingHost.h"
#include "services/Trace.h"

using Call = RecordingHost::Call;

TEST(NativeCodeLauncher, ForwardsEveryCallToTheHostAndTracesIt) {
    auto host = std::make_shared<RecordingHost>();
    // The query gives 0 when no host is installed, so the 1 expected below shows that the answer
    // comes from this host.
    host->setUrlSchemeEnabled(1);
    NativeCodeLauncher::setHost(host);
    std::vector<std::string> traced;
    Json::StreamWriterBuilder compact;
    compact["indentation"] = "";
    compact["emitUTF8"] = true;
    trace::setSink([&](const Json::Value& e) { traced.push_back(Json::writeString(compact, e)); });

    NativeCodeLauncher::openTweetDialogWithImage("Cleared 12! #pomu", "/data/screenshot.png", 1);
    NativeCodeLauncher::openBrowser("https://example.com/?a=1");
    NativeCodeLauncher::sendEvent("Pomu+【メニュー】", "", "", 9999);
    EXPECT_EQ(NativeCodeLauncher::getUrlSchemeEnabled("com.pomu.original"), 1);
    // The sink holds references to locals of this test, so it has to be removed before they go out
    // of scope.
    trace::setSink(nullptr);

    // The host's log keeps arguments as text, so the flag 1 is "1" here, while the trace below
    // keeps it as a number.
    const std::vector<Call> expected{
        {"openTweetDialogWithImage", {"Cleared 12! #pomu", "/data/screenshot.png", "1"}},
        {"openBrowser", {"https://example.com/?a=1"}},
        {"sendEvent", {"Pomu+【メニュー】", "", "", "9999"}},
        {"getUrlSchemeEnabled", {"com.pomu.original"}},
    };
    EXPECT_EQ(host->calls(), expected);
    const std::vector<std::string> expectedTrace{
        R"({"args":["Cleared 12! #pomu","/data/screenshot.png",1],"call":"openTweetDialogWithImage","event":"host"})",
        R"({"args":["https://example.com/?a=1"],"call":"openBrowser","event":"host"})",
        R"({"args":["Pomu+【メニュー】","","",9999],"call":"sendEvent","event":"host"})",
        R"({"args":["com.pomu.original"],"call":"getUrlSchemeEnabled","event":"host"})",
    };
    EXPECT_EQ(traced, expectedTrace);
    NativeCodeLauncher::setHost(nullptr);
}

TEST(NativeCodeLauncher, WithoutAHostNothingIsLaunchedAndNothingIsInstalled) {
    NativeCodeLauncher::setHost(nullptr);
    NativeCodeLauncher::openBrowser("https://example.com/");
    EXPECT_EQ(NativeCodeLauncher::getUrlSchemeEnabled("com.pomu.original"), 0);
    auto* recording = dynamic_cast<RecordingHost*>(&NativeCodeLauncher::host());
    ASSERT_NE(recording, nullptr);
    // The browser request and the query both land in the same fallback host, which makes two
    // calls.
    EXPECT_EQ(recording->calls().size(), 2u);
}
