// Base64url without padding (RFC 4648, section 5): bytes as text that a link's fragment and a
// text file carry as they are (a replay in a shared link, a ghost in the data folder).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace rf {

std::string EncodeBase64Url(std::string_view bytes);
// The bytes, or nullopt for a character outside the alphabet ('=' included), a length no
// encoding has (4k + 1), or unused low bits that are not zero: each bytes have one spelling.
std::optional<std::string> DecodeBase64Url(std::string_view text);

}  // namespace rf
