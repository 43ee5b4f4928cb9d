/*
 * Draws random bytes from OpenSSL and spells them as base32 or base64url text, normalises typed
 * stage ids, and hashes text to hex. Ids and tokens share one byte source, which throws when the
 * generator fails; hashing throws on failure too. What is kept between calls is the digest
 * algorithm and one context per thread.
 */
#include "base/Secrets.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>
#include <stdexcept>
#include <vector>

namespace stageserver {
namespace {

constexpr const char* kCrockford = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";

std::vector<unsigned char> randomBytes(size_t n) {
    std::vector<unsigned char> bytes(n);
    if (RAND_bytes(bytes.data(), int(n)) != 1) throw std::runtime_error("the system's random generator failed");
    return bytes;
}

/// `chars` base32 characters from 5 bits each of fresh random bytes.
std::string randomCrockford(size_t chars) {
    const std::vector<unsigned char> bytes = randomBytes((chars * 5 + 7) / 8);
    std::string out;
    for (size_t i = 0; i < chars; ++i) {
        // Character i takes bits 5i to 5i+4, read through a 16-bit window that starts at the byte
        // holding its first bit. For i = 1 the window is bytes 0 and 1, and a shift of 11 - 5 = 6
        // leaves bits 5 to 9. The last byte has no follower, so zeros fill the window's low half.
        const size_t bit = i * 5;
        unsigned value = unsigned(bytes[bit / 8]) << 8 | (bit / 8 + 1 < bytes.size() ? bytes[bit / 8 + 1] : 0);
        out += kCrockford[(value >> (11 - bit % 8)) & 31];
    }
    return out;
}

}  // namespace

std::string randomStageId() { return randomCrockford(8); }

std::string randomPlayerId() { return randomCrockford(16); }

std::optional<std::string> normalStageId(const std::string& text) {
    if (text.size() != 8) return std::nullopt;
    std::string out;
    for (char c : text) {
        // Folding comes before the alphabet check, since I, L and O are not in the alphabet:
        // "abcdefgo" becomes "ABCDEFG0", while a U is turned down.
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
        if (c == 'I' || c == 'L') c = '1';
        if (c == 'O') c = '0';
        if (std::string_view(kCrockford).find(c) == std::string_view::npos) return std::nullopt;
        out += c;
    }
    return out;
}

std::string randomToken() {
    const std::vector<unsigned char> bytes = randomBytes(32);
    static constexpr const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string out;
    unsigned buffer = 0;
    int bits = 0;
    for (unsigned char b : bytes) {
        buffer = buffer << 8 | b;
        bits += 8;
        // At most 12 bits are pending here, so older bits shifted off the buffer's top are ones
        // already used.
        while (bits >= 6) {
            bits -= 6;
            out += kAlphabet[(buffer >> bits) & 63];
        }
    }
    // 256 bits make 42 full characters and leave 4 bits, padded with two zero bits for the 43rd.
    if (bits > 0) out += kAlphabet[(buffer << (6 - bits)) & 63];
    return out;
}

std::string sha256Hex(const std::string& data) {
    // The algorithm is looked up once, and each thread keeps its context: a
    // stage fetch digests its reply for the ETag, and the lookup costs more than the digest.
    static EVP_MD* const sha256 = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    thread_local const std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // Init resets the thread's kept context, so nothing of the previous digest carries over.
    if (!sha256 || !context || EVP_DigestInit_ex(context.get(), sha256, nullptr) != 1 ||
        EVP_DigestUpdate(context.get(), data.data(), data.size()) != 1 ||
        EVP_DigestFinal_ex(context.get(), digest, &length) != 1)
        throw std::runtime_error("SHA-256 failed");
    static constexpr const char* kHex = "0123456789abcdef";
    std::string out;
    out.reserve(2 * length);
    for (unsigned i = 0; i < length; ++i) {
        out += kHex[digest[i] >> 4];
        out += kHex[digest[i] & 15];
    }
    return out;
}

}  // namespace stageserver
