// Files: search-path lookup, the writable directory's default, reading whole
// regular files and replacing them atomically.

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

#include "engine/io/FileUtils.h"
#include "tests/engine/EngineFixture.h"

namespace {

using engine::FileUtils;

// The stream is a temporary, so its destructor flushes and closes the file before the function
// returns and a test can read the text back on its next line. An existing file is truncated. The
// parent folder has to exist already, because a stream makes no folders.
void writeFile(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

/// Sets an environment variable for the life of the object.
struct EnvOverride {
    std::string name;
    std::string old;
    bool had;
    // A null value unsets the variable, while "" sets it to empty, which are different cases for
    // the lookup under test. The old text is copied into a string before the change, since the
    // pointer from getenv may not stay valid after setenv.
    EnvOverride(const char* n, const char* value) : name(n), had(std::getenv(n) != nullptr) {
        if (had) old = std::getenv(n);
        if (value)
            setenv(n, value, 1);
        else
            unsetenv(n);
    }
    // Puts back a variable that was set but empty as empty and one that was absent as absent,
    // which is why `had` is kept apart from `old`.
    ~EnvOverride() {
        if (had)
            setenv(name.c_str(), old.c_str(), 1);
        else
            unsetenv(name.c_str());
    }
};

TEST(FileUtils, RelativeNamesAreFoundInTheFirstSearchPathThatHoldsThem) {
    enginetest::TempDir packed, extra;
    writeFile(packed.path + "both.txt", "packed");
    writeFile(extra.path + "both.txt", "extra");
    writeFile(extra.path + "only-extra.txt", "extra only");
    FileUtils files;
    // TempDir paths end in a slash and substr cuts it off, so a folder given as "/a/b" has to come
    // back from searchPaths() as "/a/b/".
    files.setSearchPaths({packed.path.substr(0, packed.path.size() - 1)});  // the slash is added
    files.addSearchPath(extra.path);
    EXPECT_EQ(files.searchPaths().front(), packed.path);
    EXPECT_EQ(files.readText("both.txt"), "packed");
    EXPECT_EQ(files.readText("only-extra.txt"), "extra only");
    EXPECT_EQ(files.fullPath("only-extra.txt"), extra.path + "only-extra.txt");
    // The second argument puts the folder ahead of those already listed. The same name "both.txt"
    // therefore changes from "packed" to "extra", although extra.path was in the list before.
    files.addSearchPath(extra.path, true);
    EXPECT_EQ(files.readText("both.txt"), "extra");
    EXPECT_EQ(files.readText(packed.path + "both.txt"), "packed");  // absolute
    // Missing files read as empty text and are not found.
    EXPECT_EQ(files.readText("missing.txt"), "");
    EXPECT_EQ(files.fullPath("missing.txt"), "");
    EXPECT_FALSE(files.exists(packed.path + "missing.txt"));
    EXPECT_FALSE(files.exists(""));
    // Filled beforehand so that the empty check below proves the failed read cleared the caller's
    // buffer.
    std::vector<uint8_t> bytes{1, 2, 3};
    EXPECT_FALSE(files.readBytes("missing.txt", bytes));
    EXPECT_TRUE(bytes.empty());
}

TEST(FileUtils, TheWritableDirectoryFollowsXdgThenHome) {
    enginetest::TempDir dir;
    {
        EnvOverride xdg("XDG_DATA_HOME", (dir.path + "xdg").c_str());
        // A fresh object is made inside the scope of the override, so its default is worked out
        // from the environment set here and not from an earlier one.
        EXPECT_EQ(FileUtils().writablePath(), dir.path + "xdg/pomu-plus/");
    }
    {
        // An empty XDG_DATA_HOME counts as not set, so the lookup goes on to HOME and adds
        // .local/share itself.
        EnvOverride xdg("XDG_DATA_HOME", "");
        EnvOverride home("HOME", (dir.path + "home").c_str());
        EXPECT_EQ(FileUtils().writablePath(), dir.path + "home/.local/share/pomu-plus/");
        struct stat info {};
        // Nothing above created "home", so a result of 0 means the whole chain of folders was
        // made.
        EXPECT_EQ(stat((dir.path + "home/.local/share/pomu-plus").c_str(), &info), 0);  // made on demand
    }
    FileUtils files;
    files.setWritablePath(dir.path + "mine");
    EXPECT_EQ(files.writablePath(), dir.path + "mine/");
}

TEST(FileUtils, OnlyRegularFilesAreRead) {
    enginetest::TempDir dir;
    std::filesystem::create_directory(dir.path + "folder");
    ASSERT_EQ(mkfifo((dir.path + "pipe").c_str(), 0644), 0);  // would block a reader that waits for a writer
    writeFile(dir.path + "empty", "");
    FileUtils files;
    files.setSearchPaths({dir.path});
    // The loop variable is a std::string, not a const char*, so that the inner list holds two
    // strings and the path can be joined with +.
    for (const std::string name : {"folder", "pipe"}) {
        for (const std::string& asked : {name, dir.path + name}) {  // through the search path and absolute
            std::vector<uint8_t> bytes{1};
            EXPECT_FALSE(files.readBytes(asked, bytes)) << asked;
            EXPECT_TRUE(bytes.empty()) << asked;
        }
    }
    // An empty regular file is a success with no bytes. The buffer looks the same as after a
    // refusal, so the return value alone tells the two apart.
    std::vector<uint8_t> bytes{1};
    EXPECT_TRUE(files.readBytes(dir.path + "empty", bytes));
    EXPECT_TRUE(bytes.empty());
}

TEST(FileUtils, BoundedReadsSayWhyTheyRefuse) {
    enginetest::TempDir dir;
    writeFile(dir.path + "ten", "0123456789");
    ASSERT_EQ(mkfifo((dir.path + "pipe").c_str(), 0644), 0);
    // The two links show that a read judges what a link leads to: "link" ends at a regular file
    // and is read, "zero" ends at a device and is refused.
    std::filesystem::create_symlink("/dev/zero", dir.path + "zero");
    std::filesystem::create_symlink(dir.path + "ten", dir.path + "link");
    // Larger than readBytes takes, without writing 4 MiB: a sparse file.
    std::ofstream(dir.path + "sparse").close();
    // One byte past the limit, the smallest size that has to be refused.
    std::filesystem::resize_file(dir.path + "sparse", FileUtils::kMaxReadBytes + 1);
    using Status = engine::FileRead::Status;
    struct Case {
        const char* name;
        size_t maxBytes;
        Status status;
        const char* error;
    };
    // The limit is inclusive: ten bytes pass with a limit of 10 and fail with 9. "ten/below" uses
    // a regular file as a folder, and that is reported as Missing, just like a name that does not
    // exist.
    for (const Case& c : {Case{"ten", 10, Status::Read, ""}, Case{"link", 10, Status::Read, ""},
                          Case{"ten", 9, Status::TooLarge, "larger than 9 bytes"},
                          Case{"sparse", FileUtils::kMaxReadBytes, Status::TooLarge, "larger than 4 MiB"},
                          Case{"pipe", 10, Status::NotRegular, "not a regular file"},
                          Case{"zero", 10, Status::NotRegular, "not a regular file"},
                          Case{"missing", 10, Status::Missing, "no such file"},
                          Case{"ten/below", 10, Status::Missing, "no such file"}}) {
        // Starts non-empty so that a refused read is seen to clear the text instead of leaving the
        // old contents.
        std::string text = "old";
        const engine::FileRead read = FileUtils::readFile(dir.path + c.name, c.maxBytes, text);
        EXPECT_EQ(read.status, c.status) << c.name;
        EXPECT_EQ(read.error, c.error) << c.name;
        EXPECT_EQ(text, read.ok() ? "0123456789" : "") << c.name;
    }
    std::vector<uint8_t> bytes{1};
    // readBytes takes no limit from the caller; the sparse file shows that it applies
    // kMaxReadBytes by itself.
    EXPECT_FALSE(FileUtils::instance().readBytes(dir.path + "sparse", bytes));
    EXPECT_TRUE(bytes.empty());
}

TEST(FileUtils, AtomicWritesReplaceNothingButRegularFilesAndNeverWriteThroughLinks) {
    enginetest::TempDir dir;
    enginetest::LogCapture log;
    ASSERT_EQ(mkfifo((dir.path + "pipe").c_str(), 0644), 0);
    std::filesystem::create_symlink("/dev/null", dir.path + "null");
    std::filesystem::create_directory(dir.path + "folder");
    std::filesystem::create_symlink(dir.path + "folder", dir.path + "to-folder");
    // A pipe, a link to a device and a link to a folder: the write is refused by the type found at
    // the end of the path, and the log names the path as it was given.
    for (const char* name : {"pipe", "null", "to-folder"}) {
        EXPECT_FALSE(FileUtils::writeFileAtomic(dir.path + name, "new")) << name;
        EXPECT_TRUE(log.contains(std::string("cannot write ") + dir.path + name + ": not a regular file")) << name;
    }
    EXPECT_TRUE(std::filesystem::is_fifo(dir.path + "pipe"));
    // is_symlink looks at the link itself without following it, so this fails if the link was
    // swapped for a regular file.
    EXPECT_TRUE(std::filesystem::is_symlink(dir.path + "null"));
    EXPECT_TRUE(std::filesystem::is_empty(dir.path + "folder"));
    // A link to a regular file is replaced by the new file; what it pointed to stays as it was.
    writeFile(dir.path + "victim", "keep me");
    std::filesystem::create_symlink(dir.path + "victim", dir.path + "save.db");
    EXPECT_TRUE(FileUtils::writeFileAtomic(dir.path + "save.db", "new"));
    EXPECT_FALSE(std::filesystem::is_symlink(dir.path + "save.db"));
    EXPECT_EQ(FileUtils::instance().readText(dir.path + "save.db"), "new");
    EXPECT_EQ(FileUtils::instance().readText(dir.path + "victim"), "keep me");
}

TEST(FileUtils, AtomicWritesReplaceTheFileAndLeaveNoTemporaryFiles) {
    // Durable or not (throwaway data skips the flush to disk), a write replaces the file whole.
    for (bool durable : {true, false}) {
        // The setting is static and outlives this test, so it is put back to true after the loop.
        FileUtils::setDurableWrites(durable);
        enginetest::TempDir dir;
        // Neither "deep" nor "er" exists yet, so the first write also has to make the parent
        // folders.
        const std::string path = dir.path + "deep/er/save.db";
        ASSERT_TRUE(FileUtils::writeFileAtomic(path, "first"));
        // The second text is far longer than "first", so a partial replacement would show in the
        // comparison.
        ASSERT_TRUE(FileUtils::writeFileAtomic(path, std::string(100000, 'x')));
        EXPECT_EQ(FileUtils::instance().readText(path), std::string(100000, 'x'));
        // A temporary file left beside the target would turn up here as a second name.
        for (const auto& entry : std::filesystem::directory_iterator(dir.path + "deep/er"))
            EXPECT_EQ(entry.path().filename(), "save.db");
    }
    FileUtils::setDurableWrites(true);
}

TEST(FileUtils, AFailedAtomicWriteKeepsTheOldFileAndSaysSo) {
    enginetest::TempDir dir;
    enginetest::LogCapture log;
    const std::string path = dir.path + "save.db";
    ASSERT_TRUE(FileUtils::writeFileAtomic(path, "old"));
    // A folder in the way of the rename.
    std::filesystem::create_directory(dir.path + "folder");
    writeFile(dir.path + "folder/inside", "x");
    EXPECT_FALSE(FileUtils::writeFileAtomic(dir.path + "folder", "new"));
    // A parent that is a file.
    EXPECT_FALSE(FileUtils::writeFileAtomic(path + "/child", "new"));
    EXPECT_EQ(FileUtils::instance().readText(path), "old");
    // The listing holds just the two entries made above, so neither failed write left a temporary
    // file behind.
    EXPECT_EQ(dir.files(), (std::vector<std::string>{"folder", "save.db"}));
    EXPECT_TRUE(log.contains("cannot"));
}

}  // namespace
