/*
 * Reads addresses as raw bytes, tests them against configured blocks bit by bit, and walks a
 * forwarded header from its right end to name the client. Blocks and the addresses tested against
 * them go through the same parser, so an IPv4 address in mapped IPv6 form matches IPv4 blocks.
 * Text that does not parse belongs to no block and is therefore not trusted.
 */
#include "safety/ClientAddress.h"

#include <arpa/inet.h>

#include <array>
#include <cstring>

namespace stageserver {
namespace {

/// `text` as 16 bytes (an IPv4 address in the first 4), or nullopt.
std::optional<std::pair<bool, std::array<uint8_t, 16>>> parseAddress(const std::string& text) {
    std::array<uint8_t, 16> bytes{};
    if (inet_pton(AF_INET, text.c_str(), bytes.data()) == 1) return std::make_pair(true, bytes);
    if (inet_pton(AF_INET6, text.c_str(), bytes.data()) == 1) {
        // An IPv4 address written as IPv6 (::ffff:a.b.c.d) is that IPv4 address.
        static const uint8_t mapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
        if (std::memcmp(bytes.data(), mapped, 12) == 0) {
            std::array<uint8_t, 16> v4{};
            std::memcpy(v4.data(), bytes.data() + 12, 4);
            return std::make_pair(true, v4);
        }
        return std::make_pair(false, bytes);
    }
    return std::nullopt;
}

std::string trim(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos) return "";
    return s.substr(a, s.find_last_not_of(" \t") - a + 1);
}

}  // namespace

std::optional<AddressBlock> AddressBlock::parse(const std::string& text) {
    const size_t slash = text.find('/');
    const auto address = parseAddress(text.substr(0, slash));
    if (!address) return std::nullopt;
    AddressBlock block;
    block.v4 = address->first;
    std::memcpy(block.bytes, address->second.data(), 16);
    // A bare address gets the full width, so it matches only itself. The width follows the parsed
    // family, so a mapped IPv6 address takes at most 32 bits.
    const int most = block.v4 ? 32 : 128;
    block.bits = most;
    if (slash != std::string::npos) {
        const std::string bits = text.substr(slash + 1);
        if (bits.empty() || bits.size() > 3 || bits.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
        // At most three digits reach this call, so it can neither throw nor overflow; 999 is
        // turned away by the check below.
        block.bits = std::stoi(bits);
        if (block.bits > most) return std::nullopt;
    }
    return block;
}

bool AddressBlock::contains(const std::string& text) const {
    const auto address = parseAddress(text);
    if (!address || address->first != v4) return false;
    for (int i = 0; i < bits; ++i) {
        // Bit 0 is the top bit of byte 0: for i = 9 this looks at byte 1 with mask 0x40. A /12
        // block thus compares byte 0 and the upper half of byte 1, and /0 compares nothing and
        // matches the whole family.
        const int mask = 0x80 >> (i % 8);
        if ((address->second[size_t(i / 8)] & mask) != (bytes[i / 8] & mask)) return false;
    }
    return true;
}

bool TrustedProxies::trusts(const std::string& address) const {
    for (const AddressBlock& block : blocks_)
        if (block.contains(address)) return true;
    return false;
}

std::string TrustedProxies::clientOf(const std::string& peer, const std::string& forwardedFor) const {
    if (forwardedFor.empty() || !trusts(peer)) return peer;
    std::string client = peer;
    size_t end = forwardedFor.size();
    // From the right: each hop a trusted proxy appended, until the first one that is not ours.
    for (;;) {
        const size_t comma = forwardedFor.rfind(',', end == 0 ? 0 : end - 1);
        const size_t start = comma == std::string::npos ? 0 : comma + 1;
        const std::string hop = trim(forwardedFor.substr(start, end - start));
        if (!parseAddress(hop)) return client;  // a malformed entry: stop at the last good one
        client = hop;
        if (!trusts(hop) || comma == std::string::npos) return client;
        end = comma;
    }
}

}  // namespace stageserver
