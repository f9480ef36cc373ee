#pragma once
// Unicode character properties (Unicode 15.1): identifier and white-space
// classes for the lexers, terminal display widths for diagnostics columns.

namespace quarn {

bool is_id_start(char32_t c);
bool is_id_continue(char32_t c);
// The White_Space property.
bool is_unicode_white_space(char32_t c);
// Terminal display width of a code point: 0, 1 or 2. Characters of ambiguous
// East Asian width count as 1; control characters (below U+0020 and
// U+007F..U+009F) count as 0.
int display_width(char32_t c);

}  // namespace quarn
