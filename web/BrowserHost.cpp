#include "BrowserHost.h"

#include <emscripten.h>

#include <cstdint>
#include <memory>

#include "startup/AnalyticsEvent.h"
#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/scene/Director.h"
#include "services/Settings.h"
#include "text/Utility.h"

namespace {

bool startsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// The share sheet with the picture where the browser can share files; else
// the picture as a download and the text on the clipboard, and a notice of
// what was done (`bothDone`: both; `pictureDone`: the picture alone, the
// clipboard refused). Both need the player's recent touch, which the game's
// button handler follows within the same frame.
EM_JS(void, shareWithPicture, (const char* textPtr, const unsigned char* bytes, int size, const char* bothDone,
                               const char* pictureDone), {
    var text = UTF8ToString(textPtr);
    // A replay link of the game's scheme becomes this page's own: index.html#replay/….
    if (typeof location !== "undefined")
        text = text.split("pomu-plus://replay/").join(location.origin + location.pathname + "#replay/");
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
    var both = UTF8ToString(bothDone), pictureAlone = UTF8ToString(pictureDone);
    var tell = function(copied) {
        if (file && typeof Module.pomuNotice === "function") Module.pomuNotice(copied ? both : pictureAlone);
    };
    if (!navigator.clipboard || !navigator.clipboard.writeText) {
        tell(false);
        return;
    }
    navigator.clipboard.writeText(text).then(function() { tell(true); }, function(error) {
        console.warn("clipboard: " + error);
        tell(false);
    });
});

// A download of the bytes under the name: the browser saves it where the
// player keeps downloads (or asks where).
EM_JS(void, offerDownload, (const char* namePtr, const unsigned char* bytes, int size), {
    var blob = new Blob([HEAPU8.slice(bytes, bytes + size)], { type: "application/octet-stream" });
    var url = URL.createObjectURL(blob);
    var link = document.createElement("a");
    link.href = url;
    link.download = UTF8ToString(namePtr);
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(function() { URL.revokeObjectURL(url); }, 60000);
});

// The browser's file picker for files ending in `accept`; the file chosen is
// read whole and handed to `done(context, name, bytes, size)`, with size -1
// when it is larger than `maxBytes`, -2 when it cannot be read and -3 (no
// name) when the picker is closed without a choice. The
// picker needs the player's recent touch, which the button follows within
// the same frame.
EM_JS(void, openFilePicker, (const char* acceptPtr, double maxBytes, int done, int context), {
    var input = document.createElement("input");
    input.type = "file";
    input.accept = UTF8ToString(acceptPtr);
    input.style.display = "none";
    var answer = function(name, bytes, size) {
        var nameSize = lengthBytesUTF8(name) + 1;
        var namePtr = _malloc(nameSize);
        stringToUTF8(name, namePtr, nameSize);
        var bytesPtr = _malloc(Math.max(1, bytes ? bytes.length : 0));
        if (bytes) HEAPU8.set(bytes, bytesPtr);
        dynCall("viiii", done, [context, namePtr, bytesPtr, size]);
        _free(bytesPtr);
        _free(namePtr);
    };
    input.addEventListener("cancel", function() {
        input.remove();
        dynCall("viiii", done, [context, 0, 0, -3]);
    });
    input.addEventListener("change", function() {
        var file = input.files && input.files[0];
        input.remove();
        if (!file) return;
        if (file.size > maxBytes) { answer(file.name, null, -1); return; }
        file.arrayBuffer().then(function(buffer) {
            var bytes = new Uint8Array(buffer);
            answer(file.name, bytes, bytes.length);
        }, function() { answer(file.name, null, -2); });
    });
    document.body.appendChild(input);
    input.click();
});

// While set, the browser asks before the page is closed, reloaded or left.
EM_JS(void, guardLeaving, (int unsaved), {
    if (!Module.pomuLeaveGuard) {
        Module.pomuLeaveGuard = function(event) {
            event.preventDefault();
            event.returnValue = "";
        };
    }
    window.removeEventListener("beforeunload", Module.pomuLeaveGuard);
    if (unsaved) window.addEventListener("beforeunload", Module.pomuLeaveGuard);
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
    if (imagePath.empty()) {
        // a text alone (a replay link)
    } else if (source.empty()) {
        engine::logLine("share picture %s not found; sharing the text alone", imagePath.c_str());
    } else if (const engine::FileRead read = engine::FileUtils::readFile(source, kMaxPictureBytes, picture);
               !read.ok()) {
        engine::logLine("could not read the share picture %s: %s", source.c_str(), read.error.c_str());
        picture.clear();
    }
    shareWithPicture(text.c_str(), reinterpret_cast<const unsigned char*>(picture.data()), int(picture.size()),
                     Utility::getLocalizedString("SHARE_DONE").c_str(),
                     Utility::getLocalizedString("SHARE_DONE_PICTURE").c_str());
}

void BrowserHost::openBrowser(const std::string& link) {
    // A page cannot start the sibling game: its link opens the game's store page.
    const Settings& settings = Settings::instance();
    const std::string& scheme = settings.siblingScheme;
    const bool sibling = !scheme.empty() && startsWith(link, scheme) && !startsWith(settings.siblingStoreUrl, scheme);
    const std::string& url = sibling ? settings.siblingStoreUrl : link;
    // Only web pages: a javascript: or data: URL would run in the page's place.
    if (!startsWith(url, "http://") && !startsWith(url, "https://")) {
        engine::logLine("openBrowser refused \"%s\": only http and https links are opened", url.c_str());
        return;
    }
    openInNewTab(url.c_str());
}

void BrowserHost::sendEvent(const std::string& category, const std::string& action, const std::string& label,
                            int value) {
    consoleInfo(("analytics: " + analyticsEventLine(category, action, label, value, false)).c_str());
}

int BrowserHost::getUrlSchemeEnabled(const std::string& /*package*/) {
    return Settings::instance().siblingInstalled.value_or(true) ? 1 : 0;
}

bool BrowserHost::writePlayerFile(const std::string& path, const std::string& bytes, std::string& error) {
    // A stage made from MAKE is a file of the data folder, which the page
    // keeps in its storage: written there, it comes back as on the desktop.
    // Any other file (a stage opened from the picker, or #edit's) is offered
    // as a download.
    const std::string& data = engine::FileUtils::instance().writablePath();
    const std::string name = !data.empty() && path.rfind(data, 0) == 0 ? path.substr(data.size()) : "";
    if (!name.empty() && name.find('/') == std::string::npos && name != "." && name != "..")
        return NativeHost::writePlayerFile(path, bytes, error);
    const size_t slash = path.find_last_of('/');
    const std::string download = slash == std::string::npos ? path : path.substr(slash + 1);
    if (download.empty()) {
        error = "no file name in " + path;
        return false;
    }
    offerDownload(download.c_str(), reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()));
    return true;
}

namespace {

/// A picker's answer (from the page's script), handed on at the next frame.
void filePicked(void* context, const char* name, const unsigned char* bytes, int size) {
    std::unique_ptr<std::function<void(const NativeHost::PickedFile&)>> picked(
        static_cast<std::function<void(const NativeHost::PickedFile&)>*>(context));
    if (size == -3) return;  // nothing chosen
    NativeHost::PickedFile file;
    file.name = name;
    if (size >= 0) file.bytes.assign(reinterpret_cast<const char*>(bytes), size_t(size));
    else file.error = size == -1 ? "too large" : "cannot be read";
    engine::Director::instance().mainThreadQueue()->post(
        [picked = std::shared_ptr<std::function<void(const NativeHost::PickedFile&)>>(std::move(picked)),
         file] { (*picked)(file); });
}

}  // namespace

void BrowserHost::pickPlayerFile(const std::string& extensions, size_t maxBytes,
                                 std::function<void(const PickedFile&)> picked) {
    // Owned by the page's script until it answers (a browser that tells no
    // closed picker keeps the few bytes of its callback).
    auto* context = new std::function<void(const PickedFile&)>(std::move(picked));
    openFilePicker(extensions.c_str(), double(maxBytes), int(reinterpret_cast<intptr_t>(&filePicked)),
                   int(reinterpret_cast<intptr_t>(context)));
}

void BrowserHost::setUnsavedWork(bool unsaved) { guardLeaving(unsaved ? 1 : 0); }
