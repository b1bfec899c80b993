#pragma once

#include "base/decoded.hpp"
#include "crypto/secret_bytes.hpp"

#include <span>
#include <string>
#include <string_view>

namespace quillnest {

// Two forms of the standard alphabet (RFC 4648): the stored columns always pad with "=", the
// PHC string form never does. Decoding is strict for both: only canonical text decodes.
enum class Padding { Required, Forbidden };

std::string base64_encode(std::span<const unsigned char> bytes, Padding padding);

// The decoded bytes (wiped when dropped, as they may be key material), or why the text is not
// canonical Base64 of the given form.
Decoded<SecretBytes> base64_decode(std::string_view text, Padding padding);

// The two steps of base64_decode, for callers that decode many values into a buffer of their
// own: the size the text decodes to, or why its length is not canonical; then the decoding into
// `out`, of exactly that size.
Decoded<std::size_t> base64_decoded_size(std::string_view text, Padding padding);
Decoded<void> base64_decode_into(std::string_view text, Padding padding,
                                 std::span<unsigned char> out);

}  // namespace quillnest
