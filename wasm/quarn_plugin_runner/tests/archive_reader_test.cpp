// The reader takes bytes a plugin wrote: damaged and hand-made archives give
// an error or a valid tree, never a read outside the buffer (the sanitizer
// builds check that) or an invalid node.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "archive_test_util.h"
#include "quarn/common/testing/small_stack.h"
#include "quarn/ecma/ast/node_ops.h"

namespace quarn::plugin_runner {
namespace {

using testing::i32_at;
using testing::u32_at;

std::vector<uint8_t> to_vector(const PluginSerializedBytes& b) {
  return std::vector<uint8_t>(b.bytes().begin(), b.bytes().end());
}

// Reads bytes back; when that succeeds the tree must archive again.
bool reads(const std::vector<uint8_t>& bytes) {
  ast::Arena arena;
  ast::ArenaScope scope(arena);
  auto r = deserialize_program(bytes);
  if (!r.is_ok()) {
    EXPECT_EQ(r.error(), kProgramDeserializeError);
    return false;
  }
  EXPECT_TRUE(serialize_program(r.value()).is_ok());
  return true;
}

std::vector<uint8_t> archive_of(const char* text, Syntax syntax = Syntax::make_es({})) {
  auto p = testing::parse_program(text, syntax, false);
  EXPECT_TRUE(p->ok);
  ast::ArenaScope scope(p->arena);
  return to_vector(serialize_program(p->program).value());
}

TEST(ArchiveReader, TruncatedAndBitFlipped) {
  TsSyntax ts;
  std::vector<uint8_t> good = archive_of(
      "let { a = 1n, [k]: [b, , ...c] } = f?.(`t${x}`, ...y) ?? new C<T>; "
      "class D { #m() { return this.#m, 'a longer string literal'; } }"
      "type U = keyof T | { [K in U]?: 1 };",
      Syntax::make_ts(ts));
  ASSERT_TRUE(reads(good));
  for (size_t n = 0; n < good.size(); ++n) {
    std::vector<uint8_t> cut(good.begin(), good.begin() + n);
    reads(cut);
    std::vector<uint8_t> tail(good.begin() + n, good.end());
    reads(tail);
  }
  for (size_t bit = 0; bit < good.size() * 8; ++bit) {
    std::vector<uint8_t> flipped = good;
    flipped[bit / 8] ^= static_cast<uint8_t>(1u << (bit % 8));
    reads(flipped);
  }
}

// script `true;`: the positions of its statement and expression records.
struct BoolScript {
  std::vector<uint8_t> bytes;
  uint32_t root, stmt, expr;
};

BoolScript bool_script() {
  BoolScript s;
  s.bytes = archive_of("true;");
  s.root = static_cast<uint32_t>(s.bytes.size() - 32);
  s.stmt = s.root + 12 + i32_at(s.bytes, s.root + 12);
  s.expr = s.stmt + 12 + i32_at(s.bytes, s.stmt + 12);
  EXPECT_EQ(u32_at(s.bytes, s.stmt), 18u);     // Stmt::Expr
  EXPECT_EQ(u32_at(s.bytes, s.expr), 15u);     // Expr::Lit
  EXPECT_EQ(u32_at(s.bytes, s.expr + 8), 1u);  // Lit::Bool
  return s;
}

TEST(ArchiveReader, HandBuilt) {
  BoolScript s = bool_script();
  auto patched = [&](uint32_t at, std::vector<uint8_t> bytes) {
    std::vector<uint8_t> b = s.bytes;
    std::memcpy(b.data() + at, bytes.data(), bytes.size());
    return b;
  };
  ast::Arena arena;
  ast::ArenaScope scope(arena);
  // A root tag other than 0 reads as a script.
  auto script = deserialize_program(patched(s.root, {7, 0, 0, 0}));
  ASSERT_TRUE(script.is_ok());
  EXPECT_TRUE(script.value().is_script());
  // A boolean byte other than 0 and 1 reads as true, and archives as 1.
  auto two = deserialize_program(patched(s.expr + 20, {2}));
  ASSERT_TRUE(two.is_ok());
  EXPECT_EQ(to_vector(serialize_program(two.value()).value()), s.bytes);
  // Tags past the last variant of a larger enumeration, and a statement
  // count past the buffer.
  EXPECT_FALSE(reads(patched(s.stmt, {19, 0, 0, 0})));
  EXPECT_FALSE(reads(patched(s.expr, {38, 0, 0, 0})));
  EXPECT_FALSE(reads(patched(s.expr + 8, {0xff, 0xff, 0xff, 0xff})));
  EXPECT_FALSE(reads(patched(s.root + 16, {0xff, 0xff, 0xff, 0x0f})));
  // A box before the buffer; a parenthesised expression that holds itself.
  EXPECT_FALSE(reads(patched(s.stmt + 12, {0x00, 0x00, 0x00, 0x80})));
  {
    std::vector<uint8_t> b = patched(s.expr, {23, 0, 0, 0});
    int32_t self = -12;  // the field at 12 back to the record
    std::memcpy(b.data() + s.expr + 12, &self, 4);
    EXPECT_FALSE(reads(b));
  }
  // A statement list that points back at the root over and over: the bytes
  // followed would pass the buffer's size.
  {
    std::vector<uint8_t> b = s.bytes;
    uint32_t n = 1000;
    std::memcpy(b.data() + s.root + 16, &n, 4);
    int32_t back = static_cast<int32_t>(s.stmt) - static_cast<int32_t>(s.root + 12);
    std::memcpy(b.data() + s.root + 12, &back, 4);
    EXPECT_FALSE(reads(b));
  }
}

// What a plugin hands back short (cut at any length, or set a second time
// with part of its length), padded, or with bytes nothing reaches: the root
// read from the wrong end reaches too little of the buffer.
TEST(ArchiveReader, CutPaddedOrUnreachedIsNoProgram) {
  for (const char* text : {"x;", "true;", "#!/usr/bin/env node\nlet a = 'a longer string literal';",
                           "function* g(a) { for (const x of a) yield x; } class K { #p = 1; }"}) {
    std::vector<uint8_t> good = archive_of(text);
    ASSERT_TRUE(reads(good)) << text;
    // The first 32 bytes alone are a root and nothing else: when they read
    // as an empty program, no byte contradicts them.
    for (size_t n = 0; n < good.size(); ++n)
      if (n != 32) {
        EXPECT_FALSE(reads(std::vector<uint8_t>(good.begin(), good.begin() + n)))
            << text << " cut at " << n;
      }
    for (size_t extra : {1, 4, 8, 32}) {
      std::vector<uint8_t> padded = good;
      padded.insert(padded.end(), extra, 0);
      EXPECT_FALSE(reads(padded)) << text << " padded by " << extra;
    }
    // Bytes in front of the first record (offsets are relative, so the
    // archive itself still reads): no writer puts anything there, not even
    // zeros, since nothing before position 0 needs aligning.
    std::vector<uint8_t> front(good.size() + 4, 0);
    std::copy(good.begin(), good.end(), front.begin() + 4);
    EXPECT_FALSE(reads(front)) << text;
    front[1] = 1;
    EXPECT_FALSE(reads(front)) << text;
  }
}

// A syntax context is one the compilation's table holds: a plugin makes its
// contexts through the host.
TEST(ArchiveReader, ContextsOutsideTheTable) {
  Globals globals;
  auto entered = GLOBALS.enter(globals);
  std::vector<uint8_t> good = archive_of("x;");
  uint32_t root = static_cast<uint32_t>(good.size() - 32);
  uint32_t stmt = root + 12 + i32_at(good, root + 12);
  uint32_t expr = stmt + 12 + i32_at(good, stmt + 12);
  ASSERT_EQ(u32_at(good, expr + 12), 0u);  // the identifier's context
  ASSERT_TRUE(reads(good));
  std::vector<uint8_t> b = good;
  uint32_t known = globals.context_count() - 1, unknown = globals.context_count();
  std::memcpy(b.data() + expr + 12, &known, 4);
  EXPECT_TRUE(reads(b));
  std::memcpy(b.data() + expr + 12, &unknown, 4);
  EXPECT_FALSE(reads(b));
}

TEST(ArchiveReader, KindsAndTexts) {
  ast::Arena arena;
  ast::ArenaScope scope(arena);
  // var x = 10n: the declaration kind, the BigInt text and the name's text.
  auto find = [](const std::vector<uint8_t>& b, std::string_view text) {
    auto it = std::search(b.begin(), b.end(), text.begin(), text.end());
    EXPECT_NE(it, b.end());
    return static_cast<uint32_t>(it - b.begin());
  };
  std::vector<uint8_t> good = archive_of("var x = 10n;");
  ASSERT_TRUE(reads(good));
  // The BigInt's digits are inline ("10", length 2 in byte 7).
  uint32_t digits = find(good, std::string_view("10\0\0\0\0\0\x02", 8));
  struct Case {
    std::string_view text;
    bool ok;
    const char* value;
  };
  const Case cases[] = {{"-0", true, "0"}, {"0", true, "0"},        {"-12", true, "-12"},
                        {"+5", true, "5"}, {"1_000", true, "1000"}, {"", false, ""},
                        {"-", false, ""},  {"-+1", false, ""},      {"_1", false, ""},
                        {"1a", false, ""}, {"++1", false, ""}};
  for (const Case& c : cases) {
    std::vector<uint8_t> b = good;
    std::memset(b.data() + digits, 0, 8);
    std::memcpy(b.data() + digits, c.text.data(), c.text.size());
    b[digits + 7] = static_cast<uint8_t>(c.text.size());
    auto r = deserialize_program(b);
    ASSERT_EQ(r.is_ok(), c.ok) << c.text;
    if (!c.ok) continue;
    const ast::Stmt& st = r.value().as_script().body[0];
    const ast::Expr& init = *st.as_decl().as_var()->decls[0].init.value();
    EXPECT_EQ(init.as_lit().as_big_int().value->to_string(10), c.value) << c.text;
  }
  // An inline text longer than 7 bytes.
  {
    std::vector<uint8_t> b = good;
    b[find(good, std::string_view("x\0\0\0\0\0\0\x01", 8)) + 7] = 9;
    EXPECT_FALSE(reads(b));
  }
}

// Well-formed archives of trees no parser makes, which the passes or the
// printer cannot take: an empty declarator list prints `const ;` (in a loop
// head `for (let  of a)`), two declarators or an initialiser in a for-of
// head print `for (let x, x of a)` and `for (let x = a of a)`, and a
// template whose texts and substitutions do not alternate fails the
// printer's and the lowering's reads of the missing element.
TEST(ArchiveReader, ShapesNoProgramHas) {
  using Edit = void (*)(ast::Script&);
  struct Row {
    const char* name;
    const char* text;
    Edit edit;
  };
  const Row rows[] = {
      {"var without declarators", "var x;",
       [](ast::Script& s) { s.body[0].as_decl().as_var()->decls.clear(); }},
      {"const without declarators", "const x = 1;",
       [](ast::Script& s) { s.body[0].as_decl().as_var()->decls.clear(); }},
      {"let without declarators in a for head", "for (let x;;);",
       [](ast::Script& s) { s.body[0].as_for().init->as_var_decl()->decls.clear(); }},
      {"using without declarators", "{ using x = a; }",
       [](ast::Script& s) { s.body[0].as_block().stmts[0].as_decl().as_using()->decls.clear(); }},
      {"for-of head without declarators", "for (let x of a);",
       [](ast::Script& s) { s.body[0].as_for_of().left.as_var_decl()->decls.clear(); }},
      {"for-in head without declarators", "for (var x in a);",
       [](ast::Script& s) { s.body[0].as_for_in().left.as_var_decl()->decls.clear(); }},
      {"for-of using head without declarators", "for (using x of a);",
       [](ast::Script& s) { s.body[0].as_for_of().left.as_using_decl()->decls.clear(); }},
      {"for-of head with two declarators", "for (let x of a);",
       [](ast::Script& s) {
         auto& decls = s.body[0].as_for_of().left.as_var_decl()->decls;
         decls.push_back(ast::clone(decls[0], ast::current_arena()));
       }},
      {"for-of head with an initialiser", "for (let x of a);",
       [](ast::Script& s) {
         ast::ForOfStmt& f = s.body[0].as_for_of();
         f.left.as_var_decl()->decls[0].init = ast::clone(f.right, ast::current_arena());
       }},
      {"for-in let head with an initialiser", "for (let x in a);",
       [](ast::Script& s) {
         ast::ForInStmt& f = s.body[0].as_for_in();
         f.left.as_var_decl()->decls[0].init = ast::clone(f.right, ast::current_arena());
       }},
      {"template without texts", "`a${b}c`;",
       [](ast::Script& s) { s.body[0].as_expr().expr->as_tpl().quasis.clear(); }},
      {"template with a text too few", "`a${b}c`;",
       [](ast::Script& s) { s.body[0].as_expr().expr->as_tpl().quasis.truncate(1); }},
      {"template without its substitution", "`a${b}c`;",
       [](ast::Script& s) { s.body[0].as_expr().expr->as_tpl().exprs.clear(); }},
      {"tagged template without texts", "t`a${b}c`;",
       [](ast::Script& s) { s.body[0].as_expr().expr->as_tagged_tpl().tpl->quasis.clear(); }},
  };
  EsSyntax es;
  es.explicit_resource_management = true;
  for (const Row& row : rows) {
    auto p = testing::parse_program(row.text, Syntax::make_es(es), false);
    ASSERT_TRUE(p->ok) << row.name;
    ast::ArenaScope scope(p->arena);
    ASSERT_TRUE(reads(to_vector(serialize_program(p->program).value()))) << row.name;
    row.edit(p->program.as_script());
    auto bytes = serialize_program(p->program);
    ASSERT_TRUE(bytes.is_ok()) << row.name;
    EXPECT_FALSE(reads(to_vector(bytes.value()))) << row.name;
  }
  // What the parser reads stays readable: an initialised `var` in a for-in
  // head (sloppy code), and a template of one text.
  for (const char* text : {"for (var x = 1 in a);", "`a`;", "t``;", "for (x of a);"})
    EXPECT_TRUE(reads(archive_of(text))) << text;
}

// A tree with an empty node (a union holding no variant) is refused.
TEST(ArchiveReader, EmptyNodeIsNotArchived) {
  ast::Arena arena;
  ast::ArenaScope scope(arena);
  ast::Script script;
  script.body.push_back(ast::Stmt());
  auto r = serialize_program(ast::Program(std::move(script)));
  ASSERT_FALSE(r.is_ok());
  EXPECT_EQ(r.error(), "the tree holds an empty node");
}

// A tree nested far deeper than a worker thread's stack would allow
// without the stack guard, archived and read back there.
TEST(ArchiveReader, DeepNestingOnSmallStack) {
  quarn::testing::run_on_small_stack([] {
    ast::Arena arena;
    ast::ArenaScope scope(arena);
    ast::Expr e{ast::Ident()};
    for (int i = 0; i < 200000; ++i) {
      ast::ParenExpr p;
      p.expr = ast::Box<ast::Expr>(std::move(e));
      e = ast::Expr(std::move(p));
    }
    ast::Script script;
    ast::ExprStmt st;
    st.expr = ast::Box<ast::Expr>(std::move(e));
    script.body.push_back(ast::Stmt(std::move(st)));
    ast::Program program(std::move(script));
    auto bytes = serialize_program(program);
    ASSERT_TRUE(bytes.is_ok());
    auto back = deserialize_program(bytes.value().bytes());
    ASSERT_TRUE(back.is_ok());
  });
}

}  // namespace
}  // namespace quarn::plugin_runner
