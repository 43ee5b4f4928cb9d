#include "startup/jni/JniHost.h"

#include <jni.h>

#include <atomic>
#include <initializer_list>
#include <vector>

#include "engine/base/Log.h"
#include "startup/AppDelegate.h"

namespace {

std::atomic<JavaVM*> gJavaVM{nullptr};

// The calling thread's JNI environment, attaching the thread when it is not yet.
JNIEnv* currentEnv() {
    JavaVM* vm = gJavaVM.load();
    if (!vm) return nullptr;
    JNIEnv* env = nullptr;
    jint state = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
    if (state == JNI_EDETACHED &&
        vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK) {
        return nullptr;
    }
    return state == JNI_OK || state == JNI_EDETACHED ? env : nullptr;
}

// A static method of the host class, looked up for one call; a missing class
// or method leaves it empty (and no Java exception pending). The class
// reference is released when the call is over.
class StaticMethod {
public:
    StaticMethod(const std::string& classPath, const char* name, const char* signature)
        : env_(currentEnv()) {
        if (!env_) return;
        class_ = env_->FindClass(classPath.c_str());
        if (!class_) {
            env_->ExceptionClear();
            engine::logLine("host class %s not found; %s skipped", classPath.c_str(), name);
            return;
        }
        method_ = env_->GetStaticMethodID(class_, name, signature);
        if (!method_) {
            env_->ExceptionClear();
            engine::logLine("host method %s%s not found; call skipped", name, signature);
        }
    }
    ~StaticMethod() {
        for (jobject local : locals_) env_->DeleteLocalRef(local);
        if (class_) env_->DeleteLocalRef(class_);
    }
    StaticMethod(const StaticMethod&) = delete;
    StaticMethod& operator=(const StaticMethod&) = delete;

    explicit operator bool() const { return method_ != nullptr; }
    /// A new Java string, released with this call.
    jstring string(const std::string& text) {
        jstring made = env_->NewStringUTF(text.c_str());
        locals_.push_back(made);
        return made;
    }
    template <typename... Args>
    void callVoid(Args... args) {
        env_->CallStaticVoidMethod(class_, method_, args...);
        clearThrown();
    }
    template <typename... Args>
    int callInt(Args... args) {
        jint result = env_->CallStaticIntMethod(class_, method_, args...);
        return clearThrown() ? 0 : result;
    }

private:
    // A Java exception thrown by the host method must not stay pending in native code.
    bool clearThrown() {
        if (!env_->ExceptionCheck()) return false;
        env_->ExceptionClear();
        engine::logLine("host method threw; its result is ignored");
        return true;
    }
    JNIEnv* env_;
    jclass class_ = nullptr;
    jmethodID method_ = nullptr;
    std::vector<jobject> locals_;
};

}  // namespace

void JniHost::setJavaVM(JavaVM* vm) { gJavaVM.store(vm); }

JavaVM* JniHost::javaVM() { return gJavaVM.load(); }

void JniHost::openTweetDialogWithImage(const std::string& text, const std::string& imagePath,
                                       int service) {
    StaticMethod method(classPath_, "openTweetDialogWithImage", "(Ljava/lang/String;Ljava/lang/String;I)V");
    if (method) method.callVoid(method.string(text), method.string(imagePath), static_cast<jint>(service));
}

void JniHost::openBrowser(const std::string& url) {
    StaticMethod method(classPath_, "openBrowser", "(Ljava/lang/String;)V");
    if (method) method.callVoid(method.string(url));
}

void JniHost::sendEvent(const std::string& category, const std::string& action,
                        const std::string& label, int value) {
    StaticMethod method(classPath_, "gaTrackerSendEvent",
                        "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;I)V");
    if (method) {
        method.callVoid(method.string(category), method.string(action), method.string(label),
                        static_cast<jint>(value));
    }
}

int JniHost::getUrlSchemeEnabled(const std::string& package) {
    StaticMethod method(classPath_, "getUrlSchemeEnabled", "(Ljava/lang/String;)I");
    return method ? method.callInt(method.string(package)) : 0;
}

// The host activity's native method: the app was opened through its URL
// scheme with a "+"-separated list of cleared stages.
extern "C" JNIEXPORT void JNICALL Java_com_pomu_plus_HostActivity_getSchemeStarting(JNIEnv* env, jclass,
                                                                                   jstring url) {
    if (!url) return;
    const char* chars = env->GetStringUTFChars(url, nullptr);
    if (!chars) return;
    std::string text(chars);
    env->ReleaseStringUTFChars(url, chars);
    AppDelegate::handOver(text);
}

// Called when the game is loaded as a shared library (System.loadLibrary("pomuplus")).
extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    JniHost::setJavaVM(vm);
    return JNI_VERSION_1_6;
}

// The same for a game linked into the program that starts the VM: the VM finds
// this entry point in the program itself (a built-in library named "pomuplus").
extern "C" JNIEXPORT jint JNICALL JNI_OnLoad_pomuplus(JavaVM* vm, void*) {
    JniHost::setJavaVM(vm);
    return JNI_VERSION_1_8;
}
