#include "BrowserHost.h"

#include <emscripten.h>
#include <json/json.h>

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"

namespace {

bool startsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// The share sheet with the picture where the browser can share files; else
// the picture as a download and the text on the clipboard. Both need the
// player's recent touch, which the game's button handler follows within the
// same frame.
EM_JS(void, shareWithPicture, (const char* textPtr, const unsigned char* bytes, int size), {
    var text = UTF8ToString(textPtr);
    var file = null;
    if (size > 0) file = new File([HEAPU8.slice(bytes, bytes + size)], "pomu-plus.png", { type: "image/png" });
    var shareData = file ? { text: text, files: [file] } : { text: text };
    if (navigator.share && navigator.canShare && navigator.canShare(shareData)) {
        navigator.share(shareData).catch(function(error) { console.warn("share: " + error); });
        return;
    }
    if (file) {
        var url = URL.createObjectURL(file);
        var link = document.createElement("a");
        link.href = url;
        link.download = file.name;
        document.body.appendChild(link);
        link.click();
        link.remove();
        setTimeout(function() { URL.revokeObjectURL(url); }, 60000);
    }
    if (navigator.clipboard && navigator.clipboard.writeText)
        navigator.clipboard.writeText(text).catch(function(error) { console.warn("clipboard: " + error); });
});

EM_JS(void, openInNewTab, (const char* url), {
    window.open(UTF8ToString(url), "_blank", "noopener");
});

EM_JS(void, consoleInfo, (const char* line), {
    console.info(UTF8ToString(line));
});

}  // namespace

void BrowserHost::openTweetDialogWithImage(const std::string& text, const std::string& imagePath, int /*service*/) {
    std::string picture;
    const std::string source = engine::FileUtils::instance().fullPath(imagePath);
    if (source.empty()) {
        engine::logLine("share picture %s not found; sharing the text alone", imagePath.c_str());
    } else if (const engine::FileRead read = engine::FileUtils::readFile(source, kMaxPictureBytes, picture);
               !read.ok()) {
        engine::logLine("could not read the share picture %s: %s", source.c_str(), read.error.c_str());
        picture.clear();
    }
    shareWithPicture(text.c_str(), reinterpret_cast<const unsigned char*>(picture.data()), int(picture.size()));
}

void BrowserHost::openBrowser(const std::string& url) {
    // Only web pages: a javascript: or data: URL would run in the page's place.
    if (!startsWith(url, "http://") && !startsWith(url, "https://")) {
        engine::logLine("openBrowser refused \"%s\": only http and https links are opened", url.c_str());
        return;
    }
    openInNewTab(url.c_str());
}

void BrowserHost::sendEvent(const std::string& category, const std::string& action, const std::string& label,
                            int value) {
    Json::Value event;
    event["category"] = category;
    event["action"] = action;
    event["label"] = label;
    event["value"] = value;
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    writer["emitUTF8"] = true;
    consoleInfo(("analytics: " + Json::writeString(writer, event)).c_str());
}

int BrowserHost::getUrlSchemeEnabled(const std::string& /*package*/) { return 0; }
