#pragma once
// UTF-8 text to and from code points, for text layout (UI labels, 3D labels) and typed input.

#include <string>
#include <string_view>

namespace engine {

// UTF-8 to code points; a malformed or cut-off byte becomes U+FFFD and decoding goes on after it.
std::u32string DecodeUtf8(std::string_view text);
// The same into `out` (replaced; its memory is reused, for text decoded every frame).
void DecodeUtf8(std::string_view text, std::u32string& out);
// Appends one code point as UTF-8.
void AppendUtf8(std::string& out, char32_t codepoint);

}  // namespace engine
