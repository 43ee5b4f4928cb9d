#pragma once
// Who a request comes from. Behind a reverse proxy the peer is the proxy, so
// the client's address is read from X-Forwarded-For, but only when the peer
// is one of the configured proxies (anyone else could write any address
// there): the rightmost address in the header that is not itself a trusted
// proxy.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace stageserver {

/// An address block: "127.0.0.1", "10.0.0.0/8", "::1", "fd00::/8".
struct AddressBlock {
    uint8_t bytes[16] = {};
    int bits = 0;
    bool v4 = true;
    /// The block `text` names, or nullopt when it is not an address or block.
    static std::optional<AddressBlock> parse(const std::string& text);
    bool contains(const std::string& address) const;
};

class TrustedProxies {
public:
    TrustedProxies() = default;
    explicit TrustedProxies(std::vector<AddressBlock> blocks) : blocks_(std::move(blocks)) {}
    bool trusts(const std::string& address) const;
    /// The client of a request from `peer` carrying `forwardedFor` (the
    /// X-Forwarded-For header, "" when absent).
    std::string clientOf(const std::string& peer, const std::string& forwardedFor) const;

private:
    std::vector<AddressBlock> blocks_;
};

}  // namespace stageserver
