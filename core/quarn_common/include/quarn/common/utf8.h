#pragma once
// UTF-8 decoding for code that walks text that may be malformed.

#include <cstddef>
#include <string>
#include <string_view>

namespace quarn {

// Decodes the scalar value at s[i] and sets `len` to its byte length. A
// malformed sequence (bad lead or continuation, overlong form, surrogate,
// truncated) decodes as U+FFFD with `len` 0; callers step one byte then.
char32_t decode_utf8(std::string_view s, std::size_t i, std::size_t& len);

// Replaces every malformed byte by U+FFFD.
std::string utf8_lossy(std::string_view bytes);

// The length of the longest prefix of ASCII bytes (all of `s` when it is
// ASCII), found 32 bytes at a time.
std::size_t ascii_prefix_length(std::string_view s);

}  // namespace quarn
