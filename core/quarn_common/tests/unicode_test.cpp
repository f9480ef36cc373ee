/*
 * Checks the Unicode property lookups and the display width against tables of hand-picked code
 * points. Each table is walked in one loop, with the code point added to the failure trace. The
 * cases favour edges: controls, combining marks, unassigned or surrogate values and characters
 * beyond the 16-bit range.
 */
#include "quarn/common/unicode.h"

#include <gtest/gtest.h>

namespace quarn {
namespace {

struct PropCase {
  char32_t c;
  bool id_start;
  bool id_continue;
  bool white_space;
};

// The underscore continues an identifier but does not start one, and the dollar sign does neither:
// these are the plain Unicode properties, so a language that allows more has to add it itself.
TEST(Unicode, Properties) {
  const PropCase cases[] = {
      {U'a', true, true, false},      {U'Z', true, true, false},
      {U'0', false, true, false},     {U'_', false, true, false},
      {U'$', false, false, false},    {U' ', false, false, true},
      {U'\t', false, false, true},    {U'\n', false, false, true},
      {0xA0, false, false, true},     {0x1680, false, false, true},
      {0x2028, false, false, true},   {0x3000, false, false, true},
      {0xFEFF, false, false, false},  {0x200C, false, true, false},
      {0x200D, false, true, false},   {0xE9, true, true, false},
      {0x4E00, true, true, false},    {0x0300, false, true, false},
      {0x00B7, false, true, false},   {0x2118, true, true, false},  // Other_ID_Start
      {0x1F600, false, false, false}, {0x20000, true, true, false},
      {0x2EBF0, true, true, false},                                 // CJK extension I, new in 15.1
      {0x1C89, true, true, false},    {0xA7CB, true, true, false},  // new in 16.0
      {0x0897, false, true, false},   {0x16EA0, true, true, false},
      {0x088F, true, true, false},    {0x0CDC, true, true, false},  // new in 17.0
      {0x18D80, true, true, false},   {0x10FFFF, false, false, false},
      {0xD800, false, false, false},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(static_cast<uint32_t>(t.c));
    EXPECT_EQ(is_id_start(t.c), t.id_start);
    EXPECT_EQ(is_id_continue(t.c), t.id_continue);
    EXPECT_EQ(is_unicode_white_space(t.c), t.white_space);
  }
}

// Width is 0 for controls and combining marks, 2 for wide characters and 1 otherwise. Neighbours
// can differ: U+3000 takes two columns but U+303F one, and U+1100 takes two while U+1160, which
// joins onto it, takes none.
TEST(Unicode, DisplayWidths) {
  const std::pair<char32_t, int> cases[] = {
      {U'a', 1},   {0x7F, 0},    {0x85, 0},    {0xA0, 1},     {0xAD, 0},    {0xE9, 1},
      {0x300, 0},  {0x200B, 0},  {0x2460, 1},  {0x4E00, 2},   {0x1F600, 2}, {0x3000, 2},
      {0x303F, 1}, {0x3099, 0},  {0xFF01, 2},  {0xFF61, 1},   {0xAC00, 2},  {0x1100, 2},
      {0x1160, 0}, {0x20000, 2}, {0x2FFFE, 1}, {0x10FFFF, 1}, {0xFE0F, 0},
  };
  for (const auto& [c, w] : cases) {
    SCOPED_TRACE(static_cast<uint32_t>(c));
    EXPECT_EQ(display_width(c), w);
  }
}

}  // namespace
}  // namespace quarn
