package com.pomu.plus;

/** A host activity whose methods all fail with an exception. */
public class ThrowingActivity {
    public static void openTweetDialogWithImage(String text, String imagePath, int service) {
        throw new IllegalStateException("no share dialog");
    }

    public static void openBrowser(String url) {
        throw new IllegalStateException("no browser");
    }

    public static void gaTrackerSendEvent(String category, String action, String label, int value) {
        throw new IllegalStateException("no analytics");
    }

    public static int getUrlSchemeEnabled(String packageName) {
        throw new IllegalStateException("no package manager");
    }
}
