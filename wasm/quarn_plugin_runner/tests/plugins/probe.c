// Calls the host functions and reports what they answered: the plugin
// fails with a PluginError whose text is "probe[" + report + "]".
#include <stdio.h>

#include "quarn_plugin.h"

QUARN_IMPORT(__get_transform_context) int32_t ctx_get(uint32_t key, void* ret);
QUARN_IMPORT(__copy_context_key_to_host_env) void ctx_key(const void* p, uint32_t n);
QUARN_IMPORT(__get_experimental_transform_context) int32_t ctx_experimental(void* ret);
// The import name must keep this spelling, because the host's table lists the function under it.
QUARN_IMPORT(__get_raw_experiemtal_transform_context) int32_t ctx_raw(void* ret);
QUARN_IMPORT(__mark_fresh_proxy) uint32_t mark_fresh(uint32_t parent);
QUARN_IMPORT(__mark_parent_proxy) uint32_t mark_parent(uint32_t mark);
QUARN_IMPORT(__mark_is_descendant_of_proxy) void mark_desc(uint32_t m, uint32_t a, void* out);
QUARN_IMPORT(__mark_least_ancestor) void mark_least(uint32_t a, uint32_t b, void* out);
QUARN_IMPORT(__syntax_context_apply_mark_proxy) uint32_t ctxt_apply(uint32_t c, uint32_t m);
QUARN_IMPORT(__syntax_context_remove_mark_proxy) void ctxt_remove(uint32_t c, void* out);
QUARN_IMPORT(__syntax_context_outer_proxy) uint32_t ctxt_outer(uint32_t c);
QUARN_IMPORT(__span_dummy_with_cmt_proxy) uint32_t dummy_pos(void);
QUARN_IMPORT(__copy_comment_to_host_env) void comment_copy(const void* p, uint32_t n);
QUARN_IMPORT(__add_leading_comment_proxy) void comment_add(uint32_t pos);
QUARN_IMPORT(__has_leading_comments_proxy) int32_t comment_has(uint32_t pos);
QUARN_IMPORT(__get_leading_comments_proxy) int32_t comment_get(uint32_t pos, void* ret);
QUARN_IMPORT(__take_leading_comments_proxy) int32_t comment_take(uint32_t pos, void* ret);
QUARN_IMPORT(__add_pure_comment_proxy) void comment_pure(uint32_t pos);
QUARN_IMPORT(__lookup_char_pos_source_map_proxy)
int32_t sm_char_pos(uint32_t pos, uint32_t file, void* ret);
QUARN_IMPORT(__span_to_source_proxy) int32_t sm_source(uint32_t lo, uint32_t hi, void* ret);
QUARN_IMPORT(__span_to_string_proxy) int32_t sm_string(uint32_t lo, uint32_t hi, void* ret);
QUARN_IMPORT(__merge_spans_proxy)
int32_t sm_merge(uint32_t a, uint32_t b, uint32_t c, uint32_t d, void* out);
QUARN_IMPORT(__doctest_offset_line_proxy) uint32_t sm_doctest(uint32_t line);

// Starts as an empty string because static storage is zeroed. The helpers append to it, each
// leaving a space after its entry.
static char report[1024];
// Takes three values whatever the format uses; printf functions ignore surplus arguments, so
// callers fill up with zeros.
static void add(const char* fmt, uint32_t a, uint32_t b, uint32_t c) {
  char part[128];
  snprintf(part, sizeof part, fmt, a, b, c);
  strcat(report, part);
  strcat(report, " ");
}

// Guest addresses are 32 bits wide, hence the step through uintptr_t.
static const uint8_t* reply(struct quarn_bytes_ref* r) {
  return (const uint8_t*)(uintptr_t)r->ptr;
}

// An optional text reply: "-" when absent.
static void add_optional(const char* label, struct quarn_bytes_ref* r) {
  const uint8_t* b = reply(r);
  // The root is the last 12 bytes of the reply: a presence byte at 0 and the text record at 4.
  const uint8_t* root = b + r->len - 12;
  strcat(report, label);
  if (!root[0]) {
    strcat(report, "- ");
    return;
  }
  // The text record at +4; an out-of-line offset counts from there.
  uint32_t n;
  // A length of 8 makes quarn_text take root + 4 itself as its record.
  const char* t = quarn_text(root + 4, 8, &n);
  strncat(report, t, n);
  strcat(report, " ");
}

// The text record ends at_end bytes before the end of the reply.
static void add_text(const char* label, struct quarn_bytes_ref* r, uint32_t at_end) {
  uint32_t n;
  const char* t = quarn_text(reply(r), r->len - at_end, &n);
  strcat(report, label);
  strncat(report, t, n);
  strcat(report, " ");
}

QUARN_EXPORT(__transform_plugin_process_impl)
int32_t transform(const uint8_t* program, uint32_t len, uint32_t unresolved, uint32_t comments) {
  (void)program;
  (void)len;
  // Reused by nearly every call below, so a reply has to be read before the next call overwrites
  // it.
  struct quarn_bytes_ref r;
  uint32_t rec[3];
  add("comments=%u", comments, 0, 0);
  // Context.
  add("ctx1=%d", (uint32_t)ctx_get(1, &r), 0, 0);
  add_optional("file=", &r);
  ctx_get(2, &r);
  add_optional("env=", &r);
  // An inline text: its bytes come first and byte 7 holds the length, here "x" with length 1.
  static const uint8_t key[8] = {'x', 0, 0, 0, 0, 0, 0, 1};
  ctx_key(key, 8);
  add("experimental=%d", (uint32_t)ctx_experimental(&r), 0, 0);
  ctx_raw(&r);
  add("raw=%u:%08x", r.len, ((const uint32_t*)reply(&r))[1], 0);
  // Hygiene.
  uint32_t m1 = mark_fresh(0), m2 = mark_fresh(m1);
  // Marks are compared and not printed, so the report does not depend on the numbers the host
  // hands out.
  add("fresh_after_unresolved=%u parent=%u", m1 > unresolved, mark_parent(m2) == m1, 0);
  add("root_parent=%u", mark_parent(0), 0, 0);
  mark_desc(m2, m1, rec);
  add("desc=%u,%u,%u", rec[0] == m2, rec[1], rec[2]);
  mark_desc(0, m1, rec);
  add("desc_root=%u,%u,%u", rec[0], rec[1], rec[2]);
  mark_least(m2, m1, rec);
  add("least=%u,%u,%u", rec[0] == m2, rec[1] == m1, rec[2] == m1);
  uint32_t c = ctxt_apply(0, m1);
  // Reports 1 when applying the same mark to the same context gives the same context again.
  add("apply_again=%u outer=%u", ctxt_apply(0, m1) == c, ctxt_outer(c) == m1, 0);
  ctxt_remove(c, rec);
  add("remove=%u,%u,%u", rec[0], rec[1], rec[2] == m1);
  // Context 0 carries no mark to compare with, so the three words are printed as they come.
  ctxt_remove(0, rec);
  add("remove_empty=%u,%u,%u", rec[0], rec[1], rec[2]);
  uint32_t d1 = dummy_pos(), d2 = dummy_pos();
  add("dummy_next=%u", d2 == d1 + 1, 0, 0);
  // Comments, at a position no node has: a block comment "hi".
  const uint32_t pos = 0x7fff0000u;
  uint8_t comment[20] = {1, 0, 0, 0};
  // The text record fills bytes 12 to 19, so the length 2 goes to byte 12 + 7 = 19.
  memcpy(comment + 12, "hi", 2);
  comment[19] = 2;
  add("has_before=%d", (uint32_t)comment_has(pos), 0, 0);
  // Adding a comment takes just a position, so its content has to be copied to the host first.
  comment_copy(comment, 20);
  comment_add(pos);
  add("has=%d get=%d", (uint32_t)comment_has(pos), (uint32_t)comment_get(pos, &r), 0);
  add("get_len=%u", r.len, 0, 0);
  add("take=%d has_after=%d", (uint32_t)comment_take(pos, &r), (uint32_t)comment_has(pos), 0);
  add("take_missing=%d", (uint32_t)comment_take(pos, &r), 0, 0);
  // Asked twice for one position; the list length reported below shows whether the second request
  // added anything.
  comment_pure(pos + 1);
  comment_pure(pos + 1);
  comment_get(pos + 1, &r);
  add("pure_list_len=%u", r.len, 0, 0);
  // Source map: the file starts at position 1 and reads "let foo".
  sm_source(1, 4, &r);
  // The reply ends in a 12-byte root: a tag byte, reported here, and in its last 8 bytes the text
  // that add_text reads.
  add("source_ok=%u", reply(&r)[r.len - 12], 0, 0);
  add_text("source=", &r, 0);
  // Position 5 is the "f" of "foo".
  sm_char_pos(5, 0, &r);
  // The root is the last 20 bytes, five words, of which words 2 and 3 are reported as line and
  // column.
  const uint32_t* loc = (const uint32_t*)(reply(&r) + r.len - 20);
  add("line=%u col=%u len=%u", loc[2], loc[3], r.len);
  sm_string(1, 4, &r);
  add_text("string=", &r, 0);
  uint32_t merged[2] = {0, 0};
  add("merge=%d:%u-%u", (uint32_t)sm_merge(1, 2, 3, 4, merged), merged[0], merged[1]);
  add("merge_back=%d", (uint32_t)sm_merge(3, 4, 1, 2, merged), 0, 0);
  add("doctest=%u", sm_doctest(5), 0, 0);

  static uint8_t record[1200];
  char text[1100];
  snprintf(text, sizeof text, "probe[%s]", report);
  uint32_t n = (uint32_t)strlen(text), padded = (n + 3) & ~3u, tag = 1;
  // The offset counts from the length field at padded + 4 back to the text at 0. A text of 10
  // bytes is padded to 12, so the root starts at 12, the offset is -16 and 24 bytes are handed
  // over.
  int32_t offset = -(int32_t)(padded + 4);
  memcpy(record, text, n);
  memcpy(record + padded, &tag, 4);
  memcpy(record + padded + 4, &n, 4);
  memcpy(record + padded + 8, &offset, 4);
  quarn_set_result(record, padded + 12);
  // The report travels as an error, so the probe fails even when every host function answered as
  // expected.
  return 1;
}
