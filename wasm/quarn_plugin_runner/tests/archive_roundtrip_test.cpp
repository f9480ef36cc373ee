// Programs survive the archive: parse, archive, read back, and the tree is
// the same (the generated equality, and the bytes of a second archive, which
// hold every span, context and raw text too).

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "archive_test_util.h"
#include "quarn/common/testing/corpus.h"
#include "quarn/common/testing/missing_input.h"
#include "quarn/ecma/ast/node_ops.h"

namespace quarn::plugin_runner {
namespace {

namespace fs = std::filesystem;
using testing::parse_program;

// Archives `program`, reads it back, archives the copy; both archives must
// be equal byte for byte and the copy equal to the original.
::testing::AssertionResult round_trips(const ast::Program& program) {
  auto first = serialize_program(program);
  if (!first.is_ok()) return ::testing::AssertionFailure() << first.error();
  // The copy gets an arena of its own, apart from the one the caller's program lives in. It is
  // declared before the scope and the result, so it outlives both.
  ast::Arena arena;
  ast::ArenaScope scope(arena);
  auto back = deserialize_program(first.value().bytes());
  if (!back.is_ok()) return ::testing::AssertionFailure() << back.error();
  // This runs before the byte comparison, so a difference in the tree itself is reported as that
  // and not as two unequal archives.
  if (!ast::eq_ignore_span(back.value(), program))
    return ::testing::AssertionFailure() << "the tree read back differs";
  auto second = serialize_program(back.value());
  if (!second.is_ok()) return ::testing::AssertionFailure() << second.error();
  const auto& a = first.value();
  const auto& b = second.value();
  // The sizes are compared first: memcmp reads a.size() bytes from both archives, which would run
  // past the end of a shorter second one.
  if (a.size() != b.size() || std::memcmp(a.data(), b.data(), a.size()) != 0)
    return ::testing::AssertionFailure() << "the archive of the tree read back differs";
  return ::testing::AssertionSuccess();
}

TEST(ArchiveRoundTrip, Snippets) {
  struct Case {
    const char* text;
    bool ts;
    bool jsx;
  };
  // Each row gives a text and two flags: ts picks the TypeScript syntax, and jsx turns on JSX in
  // whichever syntax was picked. The last row sets both and so parses as TSX.
  const Case cases[] = {
      {"#!/usr/bin/env node\nlet a = 1, b = -0, c = 1n, d = 123456789012345678901234567890n;",
       false, false},
      {"label: for (const [x, , ...y] of z) { if (x) break label; else continue; }", false, false},
      {"class A extends B { #p = 1; static { this.x = 2; } get [k]() { return super.k?.(); } "
       "set v(w) {} accessor q; static async *m() { yield* await new.target; } }",
       false, false},
      {"({ a, b: [c = 1], ...d } = e); x ?\?= y ||= z; f`a${b}c${d}`; new X; new Y(1, ...z);",
       false, false},
      {"var a, c; import d, * as ns from 'm' with { type: 'json' }; export * from 'n'; "
       "export { a as b, c as 'string name' }; export default function () {}",
       false, false},
      {"try { t() } catch ({ message }) { } finally { f() } switch (v) { case 1: default: }", false,
       false},
      {"/ab+c/giu.test('stringliteral longer than seven'); `\\u{1F600} raw`; 0x1F; 1e400;", false,
       false},
      {"const el = <A.B x=\"1\" {...p} y={<c:d />}>text {v} <>frag</></A.B>;", false, true},
      {"type T<U extends keyof V = 1> = { readonly [K in U]?: V[K] } | [a?: string, ...b: 1[]];"
       "enum E { A = 1, 'b' } declare module 'm' { export = x; } namespace N.M { }"
       "abstract class C<T> implements I { constructor(private readonly p: T) { super(); } "
       "abstract m?(): asserts this is T; }"
       "function f(this: Window, ...r: typeof import('x').y<z>[]): unique symbol {}"
       "let v = a as const satisfies B; let w = <T>x!; let g = f<string>;",
       true, false},
      {"const x = <T,>(a: T): JSX.Element => <div key={a as any} />;", true, true},
  };
  for (const Case& c : cases) {
    Syntax syntax = Syntax::make_es({});
    if (c.ts) {
      TsSyntax ts;
      ts.tsx = c.jsx;
      syntax = Syntax::make_ts(ts);
    } else {
      EsSyntax es;
      es.jsx = c.jsx;
      // The rows with `with { type: 'json' }` and `accessor q` rely on this option and the next
      // one; a row that fails to parse ends the test.
      es.import_attributes = true;
      es.auto_accessors = true;
      syntax = Syntax::make_es(es);
    }
    // RealCode passes its module flag in this place. Here it is false for every row, including the
    // one with import and export declarations, which must parse all the same.
    auto p = parse_program(c.text, syntax, false);
    ASSERT_TRUE(p->ok) << c.text;
    // The scope is declared after p and so ends before p, and the arena inside it, is destroyed.
    // round_trips opens a nested scope for its copy.
    ast::ArenaScope scope(p->arena);
    EXPECT_TRUE(round_trips(p->program)) << c.text;
  }
}

// Number values keep their bits: NaN payloads, infinities and negative zero.
TEST(ArchiveRoundTrip, NumberBitsSurvive) {
  // In order: a quiet NaN with payload 1, a negative signalling NaN, negative zero, positive
  // infinity and the smallest subnormal.
  const uint64_t patterns[] = {0x7ff8000000000001ULL, 0xfff4000000dead00ULL, 0x8000000000000000ULL,
                               0x7ff0000000000000ULL, 0x0000000000000001ULL};
  for (uint64_t bits : patterns) {
    ast::Arena arena;
    ast::ArenaScope scope(arena);
    double value;
    // Copying the bytes keeps the pattern; a cast would convert the integer to the nearest double
    // instead.
    std::memcpy(&value, &bits, 8);
    ast::Number num;
    num.span = Span(1, 2);
    num.value = value;
    // The tree is built by hand because no numeric literal yields a NaN, and `-0` in source is a
    // unary minus applied to 0.
    ast::Script script;
    ast::ExprStmt stmt;
    stmt.expr = ast::Box<ast::Expr>(ast::Expr(ast::Lit(std::move(num))));
    script.body.push_back(ast::Stmt(std::move(stmt)));
    ast::Program program(std::move(script));
    auto bytes = serialize_program(program);
    ASSERT_TRUE(bytes.is_ok());
    auto back = deserialize_program(bytes.value().bytes());
    ASSERT_TRUE(back.is_ok());
    const ast::Expr& e = *back.value().as_script().body[0].as_expr().expr;
    double got = e.as_lit().as_num().value;
    // The check compares integers, since as doubles a NaN is unequal to itself and 0.0 equals
    // -0.0, which would hide a lost sign.
    uint64_t got_bits;
    std::memcpy(&got_bits, &got, 8);
    EXPECT_EQ(got_bits, bits);
  }
}

// Every file of the real-code corpora, JavaScript and TypeScript.
TEST(ArchiveRoundTrip, RealCode) {
  fs::path nm = quarn::testing::node_modules();
  // The lodash directory stands for the whole install: without it the test is skipped before any
  // package is walked.
  if (!fs::exists(nm / "lodash"))
    QUARN_SKIP_WITHOUT_INPUT() << "node_modules is absent: run npm ci in the repository root";
  size_t files = 0;
  for (const quarn::testing::CorpusPackage& pkg : quarn::testing::kCorpusPackages) {
    for (const fs::path& f : quarn::testing::package_files(pkg)) {
      std::string text = quarn::testing::read_file(f);
      Syntax syntax = Syntax::make_es({});
      // A package marked as a module, an .mjs file or any file of a TypeScript package is parsed
      // as a module; the rest are not.
      bool module = pkg.module || f.extension() == ".mjs";
      if (pkg.typescript) {
        TsSyntax ts;
        ts.dts = pkg.dts;
        syntax = Syntax::make_ts(ts);
        module = true;
      }
      auto p = parse_program(text, syntax, module);
      // A file that does not parse ends the test here, while a failed round trip below is recorded
      // and the walk goes on.
      ASSERT_TRUE(p->ok) << f;
      ast::ArenaScope scope(p->arena);
      EXPECT_TRUE(round_trips(p->program)) << f;
      ++files;
    }
  }
  // Without this floor, a walk that found no files would pass having checked nothing.
  EXPECT_GT(files, 1000u);
}

}  // namespace
}  // namespace quarn::plugin_runner
