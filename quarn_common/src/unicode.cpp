// Placeholder until the generated tables land: ASCII only.
#include "quarn/common/unicode.h"

namespace quarn {

bool is_id_start(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_id_continue(char32_t c) { return is_id_start(c) || (c >= '0' && c <= '9'); }
bool is_unicode_white_space(char32_t c) { return c == ' ' || (c >= 9 && c <= 13); }
int display_width(char32_t) { return 1; }

}  // namespace quarn
