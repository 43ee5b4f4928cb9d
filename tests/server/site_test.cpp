// The page's files as nginx would serve them (docs/web.md): types, caching,
// gzip from 1 KiB, 304 on a matching tag, and nothing outside the folder.

#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>

#include "site/SiteFiles.h"

namespace stageserver {
namespace {

namespace fs = std::filesystem;

// A folder of its own for each test: page/ is what the server may hand out, secret.txt lies beside
// it, and page/leak.txt is a link from the inside to the outside. The files are real, so paths and
// links resolve as they would on a server.
struct Site {
    Site() {
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not
        // a pointer to a literal.
        char pattern[] = "/tmp/pomu-site-XXXXXX";
        root = mkdtemp(pattern);
        fs::create_directories(root / "page" / "server" / "plus");
        write("page/index.html", "<!doctype html>" + std::string(2000, 'x'));
        write("page/pomu-plus.wasm", std::string(4096, '\1'));
        write("page/service-worker.js", "self.addEventListener('fetch', () => {});");
        write("page/server/plus/count.json", "{\"count\":4}");
        write("page/icon.png", "\x89PNG");
        write("secret.txt", "not for the page");
        fs::create_symlink(root / "secret.txt", root / "page" / "leak.txt");
        // Built last, so the folder is complete whether files are read now or on request.
        files = std::make_unique<SiteFiles>((root / "page").string());
    }
    // remove_all deletes the link itself and does not follow it; secret.txt goes because it is
    // under root too.
    ~Site() { fs::remove_all(root); }
    // The temporary stream closes at the end of the statement, so the text is on disk when write
    // returns. It makes no folders: those must exist first.
    void write(const std::string& name, const std::string& text) { std::ofstream(root / name, std::ios::binary) << text; }
    // The headers go into the request as given, with no parser between, so tests spell their names
    // in lower case. An empty optional means the path is not served.
    std::optional<Reply> get(const std::string& path, std::map<std::string, std::string> headers = {}) {
        Request request;
        request.headers = std::move(headers);
        return files->serve(path, request);
    }
    fs::path root;
    std::unique_ptr<SiteFiles> files;
};

std::string gunzip(const std::string& data) {
    z_stream z{};
    // 15 is the largest window and the added 16 makes zlib accept a gzip wrapper only, so a bare
    // zlib stream would not unpack here.
    inflateInit2(&z, 15 + 16);
    // Z_FINISH unpacks in a single call, so the output has to fit in this 1 MiB; total_out then
    // cuts the string to the real length.
    std::string out(1 << 20, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    inflate(&z, Z_FINISH);
    out.resize(z.total_out);
    inflateEnd(&z);
    return out;
}

TEST(SiteFiles, TypesAndCachingAsTheNginxConfiguration) {
    Site site;
    const struct {
        const char *path, *type, *cache;
    } cases[] = {
        {"/", "text/html", "no-cache"},
        {"/pomu-plus.wasm", "application/wasm", "no-cache"},
        {"/service-worker.js", "text/javascript", "no-cache, no-store, must-revalidate"},
        {"/server/plus/count.json", "application/json", "public, max-age=300"},
        {"/icon.png", "image/png", "no-cache"},
    };
    for (const auto& c : cases) {
        std::optional<Reply> reply = site.get(c.path);
        ASSERT_TRUE(reply) << c.path;
        EXPECT_EQ(reply->status, 200);
        EXPECT_EQ(reply->header("Content-Type"), c.type) << c.path;
        EXPECT_EQ(reply->header("Cache-Control"), c.cache) << c.path;
        EXPECT_FALSE(reply->header("ETag").empty());
    }
}

TEST(SiteFiles, LargeTextIsGzippedForClientsThatTakeIt) {
    Site site;
    std::optional<Reply> plain = site.get("/pomu-plus.wasm");
    std::optional<Reply> packed = site.get("/pomu-plus.wasm", {{"accept-encoding", "gzip, br"}});
    ASSERT_TRUE(plain && packed);
    EXPECT_EQ(plain->header("Content-Encoding"), "");
    EXPECT_EQ(packed->header("Content-Encoding"), "gzip");
    EXPECT_LT(packed->body.size(), plain->body.size());
    EXPECT_EQ(gunzip(packed->body), plain->body);
    // Under 1 KiB, and pictures, stay as they are.
    EXPECT_EQ(site.get("/service-worker.js", {{"accept-encoding", "gzip"}})->header("Content-Encoding"), "");
    EXPECT_EQ(site.get("/icon.png", {{"accept-encoding", "gzip"}})->header("Content-Encoding"), "");
}

TEST(SiteFiles, AMatchingTagIs304) {
    Site site;
    // The tag goes back exactly as it came, quotes included.
    const std::string tag = site.get("/")->header("ETag");
    std::optional<Reply> again = site.get("/", {{"if-none-match", tag}});
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 304);
    EXPECT_TRUE(again->body.empty());
}

TEST(SiteFiles, NothingOutsideTheFolderIsReachable) {
    Site site;
    // Dots that climb out, a link that leads out, a missing file, a folder with and without its
    // slash, a path without a leading slash, and backslashes as separators: each must give no
    // reply at all.
    for (const char* path : {"/../secret.txt", "/server/../../secret.txt", "/leak.txt", "/missing.js", "/server",
                             "/server/", "relative", "/a\\..\\secret.txt"})
        EXPECT_FALSE(site.get(path)) << path;
}

}  // namespace
}  // namespace stageserver
