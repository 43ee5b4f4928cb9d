// The JNI host against a real Java VM and a stand-in host activity: the
// library is found by the VM, every call arrives with its arguments, missing
// or failing Java methods are skipped, and the native callback hands the
// launch text over to the game's main thread.

#include <gtest/gtest.h>
#include <jni.h>

#include <thread>

#include "services/DataManager.h"
#include "services/NativeCodeLauncher.h"
#include "startup/AppDelegate.h"
#include "startup/jni/JniHost.h"
#include "support/TestGame.h"

namespace {

// One VM per process (a VM cannot be created twice); it lives until exit.
JavaVM* testVM() {
    // The initialiser runs once, on the first call, and later calls return the same pointer. A
    // failed creation leaves it null for good, which SetUp turns into a failed test. The check
    // inside is an EXPECT because an ASSERT returns without a value and so cannot stand in a
    // lambda that returns one.
    static JavaVM* vm = [] {
        // The option holds a bare pointer into this string, so the string has to outlive the call
        // that creates the VM.
        static std::string classPath = std::string("-Djava.class.path=") + POMU_JAVA_CLASSES;
        JavaVMOption options[2];
        options[0].optionString = classPath.data();
        // Makes the VM check the JNI calls themselves, such as a call made while an exception is
        // pending.
        options[1].optionString = const_cast<char*>("-Xcheck:jni");
        JavaVMInitArgs args{};
        args.version = JNI_VERSION_1_8;
        args.nOptions = 2;
        args.options = options;
        // An option the VM does not know makes creation fail instead of being dropped silently.
        args.ignoreUnrecognized = JNI_FALSE;
        JavaVM* created = nullptr;
        JNIEnv* env = nullptr;
        EXPECT_EQ(JNI_CreateJavaVM(&created, reinterpret_cast<void**>(&env), &args), JNI_OK);
        return created;
    }();
    return vm;
}

// Works on a thread that is attached to the VM, as the one that created it is. On any other thread
// GetEnv leaves a null pointer, so such a thread has to attach itself first.
JNIEnv* envOfThisThread() {
    JNIEnv* env = nullptr;
    testVM()->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_8);
    return env;
}

// Calls a static String() method of the stand-in activity.
std::string callStringMethod(JNIEnv* env, const char* name) {
    jclass cls = env->FindClass(JniHost::kActivityClass);
    // Looking up a static method initialises the class if that has not happened yet; SetUp relies
    // on this side effect.
    jmethodID method = env->GetStaticMethodID(cls, name, "()Ljava/lang/String;");
    auto result = static_cast<jstring>(env->CallStaticObjectMethod(cls, method));
    EXPECT_FALSE(env->ExceptionCheck());
    const char* chars = env->GetStringUTFChars(result, nullptr);
    // The characters are valid only until they are released, so they are copied first.
    std::string text(chars);
    env->ReleaseStringUTFChars(result, chars);
    env->DeleteLocalRef(result);
    env->DeleteLocalRef(cls);
    return text;
}

void callWithString(JNIEnv* env, const char* name, const std::string& argument) {
    jclass cls = env->FindClass(JniHost::kActivityClass);
    jmethodID method = env->GetStaticMethodID(cls, name, "(Ljava/lang/String;)V");
    jstring text = env->NewStringUTF(argument.c_str());
    env->CallStaticVoidMethod(cls, method, text);
    EXPECT_FALSE(env->ExceptionCheck());
    // No Java frame returns here to free local references, so they would pile up on the thread
    // until it detaches.
    env->DeleteLocalRef(text);
    env->DeleteLocalRef(cls);
}

}  // namespace

class JniHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, and envOfThisThread would
        // otherwise call through a null VM.
        ASSERT_NE(testVM(), nullptr);
        env = envOfThisThread();
        ASSERT_NE(env, nullptr);
        // Initialising the activity class runs System.loadLibrary("pomuplus"),
        // which stores the VM for the host.
        callStringMethod(env, "takeCalls");
    }
    // Belongs to the thread that runs SetUp; a JNIEnv must not be used on another thread.
    JNIEnv* env = nullptr;
};

TEST_F(JniHostTest, TheVmLoadsTheGameAsTheBuiltInLibraryAndStoresItself) {
    EXPECT_EQ(JniHost::javaVM(), testVM());
}

TEST_F(JniHostTest, EveryCallArrivesWithItsArguments) {
    // The launcher keeps its host in static state shared by all tests in the process, so the test
    // takes it out again at the end.
    NativeCodeLauncher::setHost(std::make_shared<JniHost>());
    // The first getUrlSchemeEnabled below expects 1 because of this call; the other package is not
    // installed and gives 0.
    callWithString(env, "install", "com.pomu.original");

    NativeCodeLauncher::openTweetDialogWithImage("ステージ12クリア! #pomu", "/data/screenshot.png", 1);
    NativeCodeLauncher::openBrowser("https://play.google.com/store/apps/details?id=com.pomu.original");
    NativeCodeLauncher::sendEvent("Pomu+【シェア（他）】", "Twitter", "Twitter", 1);
    EXPECT_EQ(NativeCodeLauncher::getUrlSchemeEnabled("com.pomu.original"), 1);
    EXPECT_EQ(NativeCodeLauncher::getUrlSchemeEnabled("com.example.other"), 0);
    EXPECT_FALSE(env->ExceptionCheck());

    // The record is one string with a line per call in call order, fields joined by "|" and no
    // newline at the end. The Japanese text also checks the conversion to Java strings and back.
    EXPECT_EQ(callStringMethod(env, "takeCalls"),
              "openTweetDialogWithImage|ステージ12クリア! #pomu|/data/screenshot.png|1\n"
              "openBrowser|https://play.google.com/store/apps/details?id=com.pomu.original\n"
              "gaTrackerSendEvent|Pomu+【シェア（他）】|Twitter|Twitter|1\n"
              "getUrlSchemeEnabled|com.pomu.original\n"
              "getUrlSchemeEnabled|com.example.other");
    NativeCodeLauncher::setHost(nullptr);
}

TEST_F(JniHostTest, MissingOrFailingJavaMethodsAreSkipped) {
    for (const char* classPath : {"com/pomu/plus/BareActivity", "com/pomu/plus/ThrowingActivity",
                                  "com/pomu/plus/NoSuchActivity"}) {
        JniHost host(classPath);
        host.openTweetDialogWithImage("text", "/data/screenshot.png", 1);
        host.openBrowser("https://example.com/");
        host.sendEvent("c", "a", "l", 1);
        EXPECT_EQ(host.getUrlSchemeEnabled("com.pomu.original"), 0) << classPath;
        // An exception left pending would also spoil the JNI calls of the next round, so the host
        // has to clear what it meets.
        EXPECT_FALSE(env->ExceptionCheck()) << classPath;
    }
}

TEST_F(JniHostTest, TheNativeCallbackRecordsTheStagesOnTheMainThread) {
    // The body runs on a new thread, which plays the game's main thread and is not attached to the
    // VM, so the fixture's env is not used in it.
    runGame([](TestGame& game) {
        AppDelegate app;
        app.setFirstSceneFactory([] { return engine::Scene::create(); });
        app.applicationDidFinishLaunching();

        // The activity calls back on a thread of its own.
        std::thread activity([] {
            JNIEnv* env = nullptr;
            ASSERT_EQ(testVM()->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr), JNI_OK);
            callWithString(env, "openedWith", "3+4+12");
            // A native thread that attached itself has to detach before it ends.
            testVM()->DetachCurrentThread();
        });
        activity.join();
        // The callback has already returned after the join, so an empty list shows that the work
        // was put off, not that it is still under way. The next frame carries it out.
        EXPECT_TRUE(DataManager::getInstance()->getStageData().empty());
        game.frames(1);
        EXPECT_EQ(DataManager::getInstance()->getStageData(),
                  (engine::ValueVector{engine::Value(3), engine::Value(4), engine::Value(12)}));
    });
}
