#pragma once
// Tells the player, once per run, that progress is not being saved: the save
// file could not be written (a full disk, a folder made read-only).

class SaveFailureAlert {
public:
    /// A save-data write has failed. The first report of the run shows an
    /// alert on the running scene at the next frame, or as soon as no other
    /// alert or loading overlay shows; later reports change nothing.
    static void report();
    /// The string table's key of the alert's text: "SAVE_FAILED" (a data
    /// folder on a disk), or a host's own, such as a page's "SAVE_FAILED_BROWSER".
    static void setMessageKey(const char* key);
};
