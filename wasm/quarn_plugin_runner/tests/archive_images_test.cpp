// Known byte images of archived programs, nodes and small values.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "archive_test_util.h"
#include "quarn/plugin_runner/source_map_replies.h"
#include "quarn/plugin_runner/text_map.h"

namespace quarn::plugin_runner {
namespace {

using detail::ProgramWriter;
using testing::archive_node;
using testing::hex;
using testing::i32_at;
using testing::u32_at;
using testing::zeros;

// Sets the name alone; the other fields keep their defaults, which the expected images rely on.
ast::Ident ident(const char* name) {
  ast::Ident id;
  id.sym = Atom(name);
  return id;
}

TEST(ArchiveImages, Programs) {
  ast::Arena arena;
  ast::ArenaScope scope(arena);
  auto image = [](ast::Program p) {
    // In the images each group is one little-endian 32-bit word. Pointers are signed distances
    // from the field that holds them: f4ffffff is -12, and stored at byte 12 it points to byte 0.
    auto r = serialize_program(p);
    EXPECT_TRUE(r.is_ok());
    return hex(r.value().bytes());
  };
  // The empty body's target is position 0, where the root itself starts.
  EXPECT_EQ(image(ast::Program(ast::Script())),
            "01000000 00000000 00000000 f4ffffff 00000000 00000000 00000000 00000000");
  EXPECT_EQ(image(ast::Program(ast::Module())),
            "00000000 00000000 00000000 f4ffffff 00000000 00000000 00000000 00000000");
  ast::Module m;
  // The text fills bytes 0 to 18 and one zero pads it to 20, where the root starts. The body's
  // pointer at 32 is e0ffffff, or -32, and the text's is d4ffffff, or -44, counted from its length
  // word at 44; both lead to byte 0.
  m.shebang = Atom("/usr/bin/env nodejs");  // 19 bytes
  EXPECT_EQ(image(ast::Program(std::move(m))),
            "2f757372 2f62696e 2f656e76 206e6f64 656a7300 "  // text, one zero byte
            "00000000 00000000 00000000 e0ffffff 00000000 01000000 13000000 d4ffffff");
}

TEST(ArchiveImages, Statements) {
  ast::Arena arena;
  ast::ArenaScope scope(arena);
  // A break without a label: the span, then 28 zero bytes.
  ast::BreakStmt brk;
  brk.span = Span(5, 11);
  auto b = archive_node(brk, &ProgramWriter::pre_break_stmt, &ProgramWriter::put_break_stmt,
                        "BreakStmt");
  EXPECT_EQ(hex(b.bytes()),
            "05000000 0b000000 00000000 00000000 00000000 00000000 00000000 00000000 00000000");

  // try {} finally {}: no handler (tag 0 at 28, zeros to 99), the finalizer
  // present (tag 1 at 100) with its block at 104.
  ast::TryStmt t;
  t.span = Span(1, 17);
  t.block.span = Span(5, 7);
  ast::BlockStmt fin;
  fin.span = Span(15, 17);
  t.finalizer = std::move(fin);
  auto tb = archive_node(t, &ProgramWriter::pre_try_stmt, &ProgramWriter::put_try_stmt, "TryStmt");
  auto bytes = tb.bytes();
  // Nothing is stored outside the record here, so the output is exactly one record long.
  ASSERT_EQ(bytes.size(), testing::layout_of("TryStmt").size);
  // The block follows the statement's own 8-byte span, so its start position 5 is at byte 8.
  EXPECT_EQ(u32_at(bytes, 8), 5u);
  EXPECT_EQ(bytes[28], 0);
  EXPECT_TRUE(zeros(bytes, 29, 100));
  EXPECT_EQ(bytes[100], 1);
  EXPECT_EQ(u32_at(bytes, 104), 15u);
  EXPECT_EQ(u32_at(bytes, 108), 17u);
}

TEST(ArchiveImages, TypesAndExpressions) {
  ast::Arena arena;
  ast::ArenaScope scope(arena);
  // keyof T: tag 14, the operator 0 at 12, the operand's offset at 16 to
  // its own 8-aligned record, written first.
  ast::TsTypeRef ref;
  ref.type_name = ast::TsEntityName(ident("T"));
  ast::TsTypeOperator op;
  op.op = ast::TsTypeOperatorOp::KeyOf;
  op.type_ann = ast::Box<ast::TsType>(ast::TsType(std::move(ref)));
  ast::TsType keyof(std::move(op));
  auto k = archive_node(keyof, &ProgramWriter::pre_ts_type, &ProgramWriter::put_ts_type, "TsType");
  auto kb = k.bytes();
  uint32_t size = testing::layout_of("TsType").size;
  // Two records of equal size: the operand T at 0 and the operator type at `size`. All later
  // offsets are therefore counted from `size`.
  ASSERT_EQ(kb.size(), 2 * size);
  EXPECT_EQ(u32_at(kb, size), 14u);
  EXPECT_EQ(u32_at(kb, size + 12), 0u);
  // The pointer field is at `size + 16` and the operand at 0, so the stored distance is minus its
  // own position.
  EXPECT_EQ(i32_at(kb, size + 16), -static_cast<int32_t>(size + 16));
  EXPECT_TRUE(zeros(kb, size + 20, 2 * size));

  // The literal type 1: tag 17, the literal's tag 0 at 16, the f64 at 32.
  ast::Number one;
  one.value = 1;
  one.raw = Atom("1");
  ast::TsLitType lit;
  lit.lit = ast::TsLit(std::move(one));
  ast::TsType lt(std::move(lit));
  auto l = archive_node(lt, &ProgramWriter::pre_ts_type, &ProgramWriter::put_ts_type, "TsType");
  auto lb = l.bytes();
  // The number and its short raw text fit in the record, so no second one is written.
  ASSERT_EQ(lb.size(), size);
  EXPECT_EQ(u32_at(lb, 0), 17u);
  EXPECT_EQ(u32_at(lb, 16), 0u);
  double d;
  std::memcpy(&d, lb.data() + 32, 8);
  EXPECT_EQ(d, 1.0);
  // The optional raw text has its flag at 40 and its 8-byte text value from 44 to 51. The last of
  // those bytes is the length, 1 for the text "1".
  EXPECT_EQ(lb[40], 1);    // raw present
  EXPECT_EQ(lb[44], '1');  // inline text
  EXPECT_EQ(lb[51], 1);    // its length

  // new X: tag 12, no argument list (tag 0 at 20, zeros to 31).
  ast::NewExpr ne;
  ne.span = Span(1, 6);
  ne.callee = ast::Box<ast::Expr>(ast::Expr(ident("X")));
  ast::Expr e(std::move(ne));
  auto n = archive_node(e, &ProgramWriter::pre_expr, &ProgramWriter::put_expr, "Expr");
  auto nb = n.bytes();
  ASSERT_EQ(nb.size(), 128u);  // the callee's record, then this one
  EXPECT_EQ(u32_at(nb, 64), 12u);
  // The callee pointer is at 64 + 16 = 80 and holds -80, which leads to the callee's record at 0.
  EXPECT_EQ(i32_at(nb, 64 + 16), -(64 + 16));
  EXPECT_EQ(nb[64 + 20], 0);
  EXPECT_TRUE(zeros(nb, 64 + 21, 64 + 32));
  EXPECT_EQ(nb[64 + 32], 0);
}

TEST(ArchiveImages, SmallValues) {
  // A text value takes 8 bytes. Up to 7 bytes of text are kept inside, with the length in the last
  // byte.
  EXPECT_EQ(hex(serialize_text("").bytes()), "00000000 00000000");
  EXPECT_EQ(hex(serialize_text("seven!!").bytes()), "73657665 6e212107");
  // One byte more than fits inside, so the text is written first and its value holds the length 8
  // and the distance -8, counted from the value's start at byte 8.
  EXPECT_EQ(hex(serialize_text("eight!!!").bytes()), "65696768 74212121 08000000 f8ffffff");
  EXPECT_EQ(hex(serialize_comments({}).bytes()), "00000000 00000000");
  Comment c;
  c.kind = CommentKind::Block;
  c.span = Span(2, 9);
  c.text = Atom("abc");
  // The 20-byte comment comes first: kind 1, the span 2 to 9 and the inline text "abc". The list
  // at byte 20 then holds ecffffff, or -20, and the count 1.
  EXPECT_EQ(hex(serialize_comments(std::span<const Comment>(&c, 1)).bytes()),
            "01000000 02000000 09000000 61626300 00000003 ecffffff 01000000");
  EXPECT_EQ(hex(serialize_file_name(FileName::anon()).bytes()), "03000000 00000000 00000000");
  // The 12 bytes of text come first, then tag 0 at byte 12. The text value at 16 holds the length
  // 12 and the distance f0ffffff, or -16, back to byte 0.
  EXPECT_EQ(hex(serialize_file_name(FileName::real("/src/main.ts")).bytes()),
            "2f737263 2f6d6169 6e2e7473 00000000 0c000000 f0ffffff");
  EXPECT_EQ(hex(serialize_allocated_bytes_ref({0x10, 1}).bytes()), "10000000 01000000");
}

TEST(ArchiveImages, SmallValuesReadBack) {
  auto t = deserialize_text(serialize_text("a text of some length").bytes());
  ASSERT_TRUE(t.is_ok());
  EXPECT_EQ(t.value(), "a text of some length");
  // One text is stored inside its record and the other outside, so reading back takes both paths.
  // The first comment keeps its default kind and span.
  std::vector<Comment> cs(2);
  cs[0].text = Atom("short");
  cs[1].kind = CommentKind::Block;
  cs[1].span = Span(3, 40);
  cs[1].text = Atom("a block comment's longer text");
  auto back = deserialize_comments(serialize_comments(cs).bytes());
  ASSERT_TRUE(back.is_ok());
  EXPECT_EQ(back.value(), cs);
  // Not UTF-8, a comment kind past Block, a text past the buffer.
  const uint8_t bad_text[] = {0xff, 0xfe, 0, 0, 0, 0, 0, 2};
  // The last byte gives an inline length of 2, and 0xff and 0xfe cannot occur in UTF-8.
  EXPECT_FALSE(deserialize_text(bad_text).is_ok());
  auto bytes = serialize_comments(cs);
  std::vector<uint8_t> bad(bytes.bytes().begin(), bytes.bytes().end());
  // The list itself takes the last 8 bytes and the two comments the 40 before them, so this byte
  // is the kind of the first comment.
  bad[bad.size() - 8 - 40] = 2;
  EXPECT_FALSE(deserialize_comments(bad).is_ok());
  // The value claims 64 bytes of text at -8 from its start. It is at byte 0, so the text would
  // begin ahead of the buffer.
  const uint8_t far[] = {0x40, 0, 0, 0, 0xf8, 0xff, 0xff, 0xff};
  EXPECT_FALSE(deserialize_text(far).is_ok());
}

TEST(ArchiveImages, Diagnostics) {
  // Nothing but a level: the 60-byte root alone.
  Diagnostic empty;
  empty.level = Level::Warning;
  auto e = serialize_diagnostic(empty);
  ASSERT_EQ(e.size(), 60u);
  // The level is the first word of the root, and Warning is stored as 4.
  EXPECT_EQ(u32_at(e.bytes(), 0), 4u);
  EXPECT_TRUE(zeros(e.bytes(), 12, 16));
  // Each listed offset starts a sequence of a pointer and a count, so the word 4 bytes further on
  // is the count, 0 for all five.
  for (uint32_t seq : {4u, 28u, 36u, 44u, 52u}) EXPECT_EQ(u32_at(e.bytes(), seq + 4), 0u);

  // The values fill the parts left empty above: an id, two message pieces, a labelled span, a
  // child and a suggestion. Short and long texts are mixed so that inline and separate storage
  // both occur.
  Diagnostic d(Level::Error, DiagnosticId{DiagnosticId::Kind::Lint, "no-unused-vars"},
               "an unused variable here");
  d.message.push_back({"x", Style{Style::Kind::Level, Level::Help}});
  d.span = MultiSpan::from_span(Span(3, 9));
  d.span.push_span_label(Span(3, 4), "declared here, long label");
  d.add_child(Level::Note, "a note", MultiSpan::from_span(Span(1, 2)), MultiSpan());
  d.add_code_suggestion(Span(3, 9), "remove it", "");
  auto bytes = serialize_diagnostic(d);
  auto back = deserialize_diagnostic(bytes.bytes());
  ASSERT_TRUE(back.is_ok()) << back.error();
  EXPECT_EQ(back.value(), d);
  // Damaged copies fail or read; never read outside the buffer.
  for (size_t bit = 0; bit < bytes.size() * 8; ++bit) {
    // Each damaged copy has its own vector of the exact size, so a memory checker can notice a
    // read past its end.
    std::vector<uint8_t> b(bytes.bytes().begin(), bytes.bytes().end());
    b[bit / 8] ^= static_cast<uint8_t>(1u << (bit % 8));
    auto r = deserialize_diagnostic(b);
    // Success is accepted too, since a changed bit in a position or a text can still give a valid
    // value. What is fixed is the message of a failure.
    if (!r.is_ok()) {
      EXPECT_EQ(r.error(), "failed to deserialize `quarn_common::errors::diagnostic::Diagnostic`");
    }
  }
  std::vector<uint8_t> bad_level(bytes.bytes().begin(), bytes.bytes().end());
  // The root is the last 60 bytes and starts with the level, so this writes a level of 9, which
  // must be refused.
  bad_level[bad_level.size() - 60] = 9;
  EXPECT_FALSE(deserialize_diagnostic(bad_level).is_ok());
}

TEST(ArchiveImages, SetupValues) {
  EXPECT_EQ(hex(serialize_mark_context_record({1, 2, 3}).bytes()), "01000000 02000000 03000000");
  CorePackageDiagnostics d;
  d.texts = {"1.2.3", "a longer second text", ""};
  d.ast_schema_version = 7;
  auto db = serialize_core_package_diagnostics(d);
  // The second text has 20 bytes and is stored outside. The root takes 28: three text values of 8
  // bytes, with the short and the empty text inside theirs, and the 4-byte version.
  EXPECT_EQ(db.size(), 20u + 28u);
  auto dback = deserialize_core_package_diagnostics(db.bytes());
  ASSERT_TRUE(dback.is_ok());
  EXPECT_EQ(dback.value().texts, d.texts);
  EXPECT_EQ(dback.value().ast_schema_version, 7u);
  auto eb = serialize_plugin_error({2, "the plugin failed"});
  auto eback = deserialize_plugin_error(eb.bytes());
  ASSERT_TRUE(eback.is_ok());
  EXPECT_EQ(eback.value().tag, 2u);
  EXPECT_EQ(eback.value().message, "the plugin failed");
  // Three bytes are fewer than the root of either type needs, so both readers have to check the
  // size before reading fields.
  const uint8_t short_bytes[] = {1, 0, 0};
  EXPECT_FALSE(deserialize_plugin_error(short_bytes).is_ok());
  EXPECT_FALSE(deserialize_mark_context_record(short_bytes).is_ok());
}

TEST(ArchiveImages, SourceMapReplies) {
  LocationReply none;
  none.line = 3;
  none.col = 4;
  none.col_display = 5;
  // Without a file the first two words, flag and pointer, are zero. Line, column and display
  // column follow in that order.
  EXPECT_EQ(hex(serialize_location_reply(none).bytes()),
            "00000000 00000000 03000000 04000000 05000000");

  // One shared name for both names of the file: written once. The text is
  // 7 bytes, so inline at 20 of the file's 16-aligned record.
  auto name = std::make_shared<const FileName>(FileName::anon());
  auto file = std::make_shared<const SourceFile>(
      name, false, name, std::make_shared<const std::string>("let x=1"), BytePos(40));
  LocationReply with{file, 1, 2, 2};
  auto b = serialize_location_reply(with);
  auto bytes = b.bytes();
  // The name takes 12 bytes and the line start 4, the file record runs from 16 to 112, and the
  // reply adds 20 more.
  ASSERT_EQ(bytes.size(), 132u);
  EXPECT_EQ(hex(bytes.first(12)), "03000000 00000000 00000000");  // the name
  EXPECT_EQ(u32_at(bytes, 12), 40u);                              // the one line start
  const uint32_t f = 16;
  // This pointer at 16 and the one at 28 below both lead to byte 0, which shows that the shared
  // name was stored once.
  EXPECT_EQ(i32_at(bytes, f), -16);
  EXPECT_EQ(bytes[f + 8], 1);
  EXPECT_EQ(i32_at(bytes, f + 12), -28);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data() + f + 20), 7), "let x=1");
  EXPECT_EQ(bytes[f + 27], 7);
  EXPECT_EQ(u32_at(bytes, f + 48), 40u);
  // The file starts at position 40 and has 7 bytes of text, so it ends at 47.
  EXPECT_EQ(u32_at(bytes, f + 52), 47u);
  // The list of line starts points back to byte 12, and its count in the next word is 1.
  EXPECT_EQ(i32_at(bytes, f + 56), 12 - static_cast<int32_t>(f + 56));
  EXPECT_EQ(u32_at(bytes, f + 60), 1u);
  EXPECT_EQ(bytes[112], 1);
  EXPECT_EQ(i32_at(bytes, 116), 16 - 116);
  EXPECT_EQ(u32_at(bytes, 120), 1u);

  auto off = serialize_byte_offset_reply({file, 5});
  // The same 112 bytes of name, line start and file, followed by a root of just a pointer and the
  // offset.
  EXPECT_EQ(off.size(), 120u);
  EXPECT_EQ(i32_at(off.bytes(), 112), 16 - 112);
  EXPECT_EQ(u32_at(off.bytes(), 116), 5u);
}

TEST(ArchiveImages, SourceMapErrorReplies) {
  auto a = std::make_shared<const FileName>(FileName::real("/a/first.js"));
  auto b = std::make_shared<const FileName>(FileName::anon());
  // The name (its text first), then the 4-byte root.
  EXPECT_EQ(hex(serialize_file_name_reply(*a).bytes()),
            "2f612f66 69727374 2e6a7300 00000000 0b000000 f0ffffff f4ffffff");

  SpanLines lines;
  lines.lines = {{0, 2, 5}, {1, 0, 3}};
  auto ok = serialize_lines_reply(lines, false);
  // The two lines take 12 bytes each. The list pointer at byte 36 is dcffffff, or -36, which leads
  // to the first of them, and the count 2 follows.
  EXPECT_EQ(hex(ok.bytes()),
            "00000000 02000000 05000000 01000000 00000000 03000000 "
            "00000000 00000000 00000000 dcffffff 02000000");
  LinesError distinct{DifferentFiles{{a, BytePos(1)}, {b, BytePos(30)}}};
  auto bad = serialize_lines_reply(Result<SpanLines, LinesError>(Err{distinct}), true);
  auto bb = bad.bytes();
  // name a (text, record), name b, the error record at 36, the root at 56.
  ASSERT_EQ(bb.size(), 76u);
  EXPECT_EQ(u32_at(bb, 36), 1u);
  // The pointer leads to byte 12, where the record of name a begins after its 12 bytes of text.
  // Name b needs no separate text, so its record at 24 follows directly.
  EXPECT_EQ(i32_at(bb, 40), 12 - 40);
  EXPECT_EQ(u32_at(bb, 44), 1u);
  EXPECT_EQ(i32_at(bb, 48), 24 - 48);
  EXPECT_EQ(u32_at(bb, 52), 30u);
  // Flag 1 marks the error case, and the pointer at 60 goes back 24 bytes to the error record.
  EXPECT_EQ(bb[56], 1);
  EXPECT_EQ(i32_at(bb, 60), 36 - 60);

  EXPECT_EQ(hex(serialize_source_text_reply(std::string("x = 1")).bytes()),
            "00000000 78203d20 31000005");
  SourceTextError unavailable{SourceTextError::SourceUnavailable{b}};
  // The error record fills the first 20 bytes: tag 4, then the anonymous name with its own tag 3.
  // The root at 20 has flag 1 and, at byte 24, the distance e8ffffff, or -24, back to the record.
  EXPECT_EQ(hex(serialize_source_text_reply(Result<std::string, SourceTextError>(Err{unavailable}))
                    .bytes()),
            "04000000 03000000 00000000 00000000 00000000 01000000 e8ffffff 00000000");
  SourceTextError lookup{PositionLookupError{BytePos(77)}};
  // The same shape with tag 5; the looked-up position 77 is 4d in the third word.
  EXPECT_EQ(
      hex(serialize_source_text_reply(Result<std::string, SourceTextError>(Err{lookup})).bytes()),
      "05000000 00000000 4d000000 00000000 00000000 01000000 e8ffffff 00000000");
}

TEST(ArchiveImages, TextMap) {
  // An empty map is just its 12-byte root: count 0 and two pointers at 4 and 8, both leading to
  // byte 0.
  EXPECT_EQ(hex(serialize_text_map({}).bytes()), "00000000 fcffffff f8ffffff");
  std::vector<std::pair<std::string, std::string>> one = {{"env", "prod"}};
  auto m = serialize_text_map(one);
  // One placement word, then key and value of 8 bytes each, then the root at 20. Both pointers
  // hold -24, from byte 24 to the placement word at 0 and from 28 to the entry at 4.
  EXPECT_EQ(hex(m.bytes()),
            "00000000 656e7600 00000003 70726f64 00000004 01000000 e8ffffff e8ffffff");
  EXPECT_EQ(text_map_lookup(m.bytes(), "env"), "prod");
  EXPECT_EQ(text_map_lookup(m.bytes(), "other"), std::nullopt);
  EXPECT_EQ(text_map_lookup(serialize_text_map({}).bytes(), "env"), std::nullopt);
}

TEST(ArchiveImages, TextMapFindsEveryKey) {
  // Enough keys that buckets of two and more are placed by seeds.
  std::vector<std::pair<std::string, std::string>> entries;
  // Every third value, starting with the first, is too long to be kept inside its entry, so
  // lookups return both kinds of text.
  for (int i = 0; i < 200; ++i)
    entries.emplace_back("key number " + std::to_string(i), i % 3 ? "v" : "a longer value text");
  auto m = serialize_text_map(entries);
  size_t seeded = 0;
  // The image starts with one placement word for each of the 200 keys. Words with the top bit set
  // are counted as seeds, the others place a key directly.
  for (uint32_t i = 0; i < 200; ++i) seeded += u32_at(m.bytes(), 4 * i) >= 0x80000000u;
  // Without this check the lookups below could pass on keys that were all placed directly, and the
  // seeded case would go untested.
  EXPECT_GT(seeded, 0u);
  for (const auto& [k, v] : entries) EXPECT_EQ(text_map_lookup(m.bytes(), k), v) << k;
  // A key that is not in the map can still lead to an occupied place, so the lookup has to compare
  // the stored key before it answers.
  EXPECT_EQ(text_map_lookup(m.bytes(), "key number 200"), std::nullopt);
}

TEST(ArchiveImages, SeaHashPublishedVector) {
  std::string_view text = "to be or not to be";
  // Comparing with a fixed number catches a change that writer and reader share, which a round
  // trip would not show. The length is that of the view, so no closing zero is hashed.
  EXPECT_EQ(sea_hash({reinterpret_cast<const uint8_t*>(text.data()), text.size()}),
            1988685042348123509ULL);
}

}  // namespace
}  // namespace quarn::plugin_runner
