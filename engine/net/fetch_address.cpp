// The address checks and error texts both fetch backends share.
#include "engine/net/fetch_address.h"

#include <algorithm>

namespace curbside::fetch_address {
namespace {

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    const char c = text[i];
    const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    if (lower != prefix[i]) return false;
  }
  return true;
}

}  // namespace

// A control byte becomes a four-character escape, so a newline comes out as \x0a. Bytes from 0x80
// up pass through unchanged.
std::string printable(std::string_view text, std::size_t maxLength) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (const char c : text) {
    if (out.size() >= maxLength) {
      out += "...";
      break;
    }
    // Where char is signed, bytes from 0x80 up are negative and would count as below 0x20 without
    // this cast.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    } else {
      out += c;
    }
  }
  return out;
}

std::optional<std::string> refusalReason(std::string_view url) {
  if (url.size() > kMaxUrlLength) return "address is longer than 8192 bytes";
  if (std::any_of(url.begin(), url.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
      })) {
    return "address holds control characters";
  }
  if (!startsWithNoCase(url, "http://") && !startsWithNoCase(url, "https://")) {
    return "only http and https addresses are fetched";
  }
  return std::nullopt;
}

// The address may be one refused for its control characters or its length, so it goes through
// printable; reason is added as given.
FetchResult failure(std::string_view url, std::string_view reason) {
  FetchResult r;
  r.error = "GET " + printable(url) + ": ";
  r.error += reason;
  return r;
}

}  // namespace curbside::fetch_address
