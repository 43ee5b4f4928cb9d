#pragma once
// A request as Beast parsed it off the wire, turned into the API's Request:
// the header names in lower case, a repeated field joined into one list.

#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>

#include "http/Message.h"

namespace stageserver {

/// The most header bytes a request may send (431 past it).
inline constexpr size_t kHeaderLimit = 16 * 1024;

Request requestFromWire(boost::beast::http::request<boost::beast::http::string_body>&& message, const std::string& peer);

}  // namespace stageserver
