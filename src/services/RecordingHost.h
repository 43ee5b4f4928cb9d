#pragma once
// A host that launches nothing and remembers every call: used by headless runs
// and tests.

#include <string>
#include <vector>

#include "services/NativeHost.h"

class RecordingHost : public NativeHost {
public:
    /// One call as it arrived: the launcher's method name and its arguments
    /// as text (numbers in decimal).
    struct Call {
        std::string name;
        std::vector<std::string> args;
        bool operator==(const Call&) const = default;
    };

    void openTweetDialogWithImage(const std::string& text, const std::string& imagePath,
                                  int service) override;
    void openBrowser(const std::string& url) override;
    void sendEvent(const std::string& category, const std::string& action, const std::string& label,
                   int value) override;
    /// Records the call and answers the value set with `setUrlSchemeEnabled` (0 by default).
    int getUrlSchemeEnabled(const std::string& package) override;

    /// What `getUrlSchemeEnabled` answers.
    void setUrlSchemeEnabled(int answer) { schemeAnswer_ = answer; }
    /// Every call so far, oldest first.
    const std::vector<Call>& calls() const { return calls_; }
    void clear() { calls_.clear(); }

private:
    std::vector<Call> calls_;
    int schemeAnswer_ = 0;
};
