// The address checks and error texts both fetch backends (libcurl, the browser) share.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "engine/net/web_fetch.h"

namespace curbside::fetch_address {

inline constexpr std::size_t kMaxUrlLength = 8192;

// Addresses and server messages go into error texts that end up in the log: no raw control
// bytes, and at most maxLength characters.
std::string printable(std::string_view text, std::size_t maxLength = 200);

// Why an address is not fetched (too long, control characters, not http or https), or nothing.
// The transport enforces the protocols too; this gives the caller a plain reason up front.
std::optional<std::string> refusalReason(std::string_view url);

// A failed result naming the address: "GET <url>: <reason>".
FetchResult failure(std::string_view url, std::string_view reason);

}  // namespace curbside::fetch_address
