package com.pomu.plus;

import java.util.ArrayList;
import java.util.HashSet;

/**
 * Stands in for the game's host activity: the static methods the game calls
 * record their arguments, and the native callback is called the way the
 * activity calls it when the app is opened through its URL scheme.
 */
public class HostActivity {
    static {
        System.loadLibrary("pomuplus");
    }

    private static final ArrayList<String> calls = new ArrayList<>();
    private static final HashSet<String> installed = new HashSet<>();

    public static synchronized void openTweetDialogWithImage(String text, String imagePath, int service) {
        calls.add("openTweetDialogWithImage|" + text + "|" + imagePath + "|" + service);
    }

    public static synchronized void openBrowser(String url) {
        calls.add("openBrowser|" + url);
    }

    public static synchronized void gaTrackerSendEvent(String category, String action, String label, int value) {
        calls.add("gaTrackerSendEvent|" + category + "|" + action + "|" + label + "|" + value);
    }

    public static synchronized int getUrlSchemeEnabled(String packageName) {
        calls.add("getUrlSchemeEnabled|" + packageName);
        return installed.contains(packageName) ? 1 : 0;
    }

    /** The game's native side: records the cleared stages of the launch text. */
    public static native void getSchemeStarting(String url);

    /** What the activity does when a link opens it. */
    public static void openedWith(String url) {
        getSchemeStarting(url);
    }

    /** Marks an app as installed. */
    public static synchronized void install(String packageName) {
        installed.add(packageName);
    }

    /** Every call recorded so far, one per line, and forgets them. */
    public static synchronized String takeCalls() {
        String all = String.join("\n", calls);
        calls.clear();
        return all;
    }
}
