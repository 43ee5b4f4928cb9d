#pragma once
// The Android host: every call goes to a static method of the host activity
// class through JNI. Also exports the activity's native callback
// getSchemeStarting, which hands the launch text to AppDelegate::handOver.

#include <string>

#include <jni.h>

#include "services/NativeHost.h"



class JniHost : public NativeHost {
public:
    /// The host activity's class path.
    static constexpr const char* kActivityClass = "com/pomu/plus/HostActivity";

    /// Calls the static methods of `classPath` through the Java VM stored by
    /// JNI_OnLoad or `setJavaVM`.
    explicit JniHost(std::string classPath = kActivityClass) : classPath_(std::move(classPath)) {}

    /// Stores the process's Java VM (JNI_OnLoad does this when the library is
    /// loaded; embedding code may call it directly).
    static void setJavaVM(JavaVM* vm);
    static JavaVM* javaVM();

    void openTweetDialogWithImage(const std::string& text, const std::string& imagePath,
                                  int service) override;
    void openBrowser(const std::string& url) override;
    void sendEvent(const std::string& category, const std::string& action, const std::string& label,
                   int value) override;
    /// 0 when the method or the VM is missing.
    int getUrlSchemeEnabled(const std::string& package) override;

private:
    std::string classPath_;
};
