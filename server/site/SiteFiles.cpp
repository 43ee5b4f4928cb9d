/*
 * Maps a request path to a file under the root and builds the whole reply in memory. serve first
 * refuses odd paths, then resolves links and checks the result, and only then reads the file's
 * size and times, from which it makes the validators. A matching tag ends the work before the file
 * is opened. Otherwise the body is read and, for compressible types, may be swapped for a gzip
 * copy kept in a map that the mutex guards.
 */
#include "site/SiteFiles.h"

#include <sys/stat.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace stageserver {
namespace {

constexpr size_t kLargestFile = 256u << 20;

struct FileType {
    const char* extension;
    const char* type;
    bool compress;
};
const FileType kTypes[] = {
    {".html", "text/html", true},        {".js", "text/javascript", true},
    {".css", "text/css", true},          {".wasm", "application/wasm", true},
    {".data", "application/octet-stream", true}, {".webmanifest", "application/manifest+json", true},
    {".json", "application/json", true}, {".png", "image/png", false},
};

// Compares the end of the path with the known extensions, case included, so a name in capitals
// falls through to the plain binary type.
const FileType& typeOf(const std::string& path) {
    static const FileType other{"", "application/octet-stream", false};
    for (const FileType& t : kTypes) {
        const std::string ext = t.extension;
        if (path.size() >= ext.size() && path.compare(path.size() - ext.size(), ext.size(), ext) == 0) return t;
    }
    return other;
}

std::string cacheControlOf(const std::string& path) {
    if (path == "/service-worker.js") return "no-cache, no-store, must-revalidate";
    if (path.rfind("/server/", 0) == 0) return "public, max-age=300";
    return "no-cache";
}

std::string httpDate(time_t t) {
    char text[64];
    struct tm parts;
    gmtime_r(&t, &parts);
    std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &parts);
    return text;
}

}  // namespace

std::string gzipped(const std::string& data) {
    z_stream z{};
    // 15 is the largest window, and adding 16 asks zlib for a gzip wrapper instead of its own.
    if (deflateInit2(&z, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) throw std::runtime_error("zlib");
    std::string out(deflateBound(&z, uLong(data.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    // The buffer has deflateBound's size, so one call with Z_FINISH is enough; anything but
    // Z_STREAM_END counts as failure.
    const int rc = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    if (rc != Z_STREAM_END) throw std::runtime_error("zlib");
    return out;
}

SiteFiles::SiteFiles(const std::string& root) : root_(fs::canonical(root).string()) {}

std::optional<Reply> SiteFiles::serve(const std::string& path, const Request& request) const {
    if (path.empty() || path[0] != '/' || path.find('\0') != std::string::npos || path.find('\\') != std::string::npos)
        return std::nullopt;
    for (const fs::path& part : fs::path(path))
        if (part == "..") return std::nullopt;
    std::string wanted = path;
    if (wanted.back() == '/') wanted += "index.html";
    std::error_code ec;
    // The file itself, after every link, must still lie inside the folder.
    const fs::path real = fs::canonical(fs::path(root_) / fs::path(wanted).relative_path(), ec);
    // The added slash keeps out a sibling whose name merely starts the same: with root /srv/site,
    // /srv/site-old/a.js fails here.
    if (ec || real.string().rfind(root_ + "/", 0) != 0) return std::nullopt;
    struct stat info {};
    if (stat(real.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || size_t(info.st_size) > kLargestFile) return std::nullopt;

    char tag[64];
    // Hexadecimal seconds and size: a file of 255 bytes changed at second 4096 gets "1000-ff",
    // quotes included, as the header needs.
    std::snprintf(tag, sizeof tag, "\"%llx-%llx\"", static_cast<unsigned long long>(info.st_mtime),
                  static_cast<unsigned long long>(info.st_size));
    const FileType& type = typeOf(wanted);
    Reply reply;
    reply.setHeader("Content-Type", type.type);
    reply.setHeader("Cache-Control", cacheControlOf(wanted));
    reply.setHeader("ETag", tag);
    reply.setHeader("Last-Modified", httpDate(info.st_mtime));
    if (type.compress) reply.setHeader("Vary", "Accept-Encoding");
    if (request.header("if-none-match") == tag) {
        reply.status = 304;
        return reply;
    }
    std::ifstream in(real, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    reply.body = content.str();
    const bool gzip = type.compress && reply.body.size() >= 1024 &&
                      request.header("accept-encoding").find("gzip") != std::string::npos;
    if (gzip) {
        const int64_t modified = int64_t(info.st_mtime) * 1000000000 + info.st_mtim.tv_nsec;
        std::lock_guard lock(mutex_);
        // A new entry starts empty and is filled below; if compression throws, the next request
        // tries again. The lock is held while compressing, so requests arriving together do not
        // pack the same file version twice.
        Packed& packed = packed_[real.string()];
        if (packed.modified != modified || packed.gzip.empty()) packed = {modified, gzipped(reply.body)};
        reply.body = packed.gzip;
        reply.setHeader("Content-Encoding", "gzip");
    }
    return reply;
}

}  // namespace stageserver
