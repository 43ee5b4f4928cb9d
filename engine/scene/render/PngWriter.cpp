// savePng: encodes with SDL_image into memory, then replaces the file atomically.

#include <SDL.h>
#include <SDL_image.h>

#include <string>

#include "engine/base/Log.h"
#include "engine/base/SdlError.h"
#include "engine/io/FileUtils.h"
#include "engine/scene/Canvas.h"

namespace engine {

namespace {

/// An SDL_RWops that appends everything written to a string.
SDL_RWops* openStringWriter(std::string& out) {
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) return nullptr;
    rw->type = SDL_RWOPS_UNKNOWN;
    // The writer keeps only a pointer, so the string must outlive it.
    rw->hidden.unknown.data1 = &out;
    rw->size = [](SDL_RWops* ctx) -> Sint64 { return Sint64(static_cast<std::string*>(ctx->hidden.unknown.data1)->size()); };
    rw->seek = [](SDL_RWops* ctx, Sint64, int whence) -> Sint64 {
        // Only "where am I" questions are answered; the PNG encoder writes straight through.
        if (whence == RW_SEEK_END || whence == RW_SEEK_CUR)
            return Sint64(static_cast<std::string*>(ctx->hidden.unknown.data1)->size());
        return -1;
    };
    rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
    rw->write = [](SDL_RWops* ctx, const void* data, size_t size, size_t count) -> size_t {
        // SDL passes an element size and a count: 4 elements of 25 bytes append 100 bytes, and the
        // result is 4, the elements written rather than the bytes.
        static_cast<std::string*>(ctx->hidden.unknown.data1)->append(static_cast<const char*>(data), size * count);
        return count;
    };
    rw->close = [](SDL_RWops* ctx) -> int {
        // Frees the SDL_RWops alone; the string stays with savePng, which reads it afterwards.
        SDL_FreeRW(ctx);
        return 0;
    };
    return rw;
}

}  // namespace

bool savePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba) {
    // The size_t cast comes first so the product is not computed in int. A 2x2 image needs 16
    // bytes; a longer buffer passes and its tail is ignored.
    if (width <= 0 || height <= 0 || rgba.size() < size_t(width) * height * 4) {
        logLine("savePng: no %dx%d image to write to \"%s\"", width, height, path.c_str());
        return false;
    }
    // The surface borrows the caller's pixels, rows packed at width * 4 bytes, and SDL_FreeSurface
    // leaves them alone.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgba.data()), width, height, 32,
                                                              width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        logLine("savePng: cannot wrap the pixels for \"%s\": %s", path.c_str(), sdlErrorText().c_str());
        return false;
    }
    std::string encoded;
    SDL_RWops* writer = openStringWriter(encoded);
    // The last argument makes SDL_image close the writer, so closing it here too would free it
    // twice. A null writer joins the encoder's failure path.
    int status = writer ? IMG_SavePNG_RW(surface, writer, 1) : -1;
    SDL_FreeSurface(surface);
    if (status != 0 || encoded.empty()) {
        logLine("savePng: cannot encode \"%s\": %s", path.c_str(), sdlErrorText().c_str());
        return false;
    }
    // Reached only with a complete encoding, so a failed one leaves an existing file at the path
    // untouched.
    return FileUtils::writeFileAtomic(path, encoded);
}

}  // namespace engine
