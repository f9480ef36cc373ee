// Alias collection, the known globals and the early-end test.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "quarn/common/file_name.h"
#include "quarn/common/hygiene.h"
#include "quarn/common/source_map.h"
#include "quarn/ecma/ast/arena.h"
#include "quarn/ecma/parser/parser.h"
#include "quarn/ecma/transforms/base/resolver.h"
#include "quarn/ecma/usage_analyzer/alias.h"

namespace quarn::usage_analyzer {
namespace {

// Keeps a parsed program together with what it depends on, so a test can inspect it after parse
// returns. Members are destroyed in reverse order, so the program goes before its arena and
// globals.
struct Parsed {
  Globals globals;
  ast::Arena arena;
  ast::Program program;
  // The mark the resolver puts on names without a binding. Tests hand it to the analysis, which
  // needs it to tell the global Math from a local one.
  Mark unresolved;
};

// `var b, c, f, q, x;` declared before `code`.
void parse(const std::string& code, Parsed& out) {
  // This guard ends with parse, so callers enter the same globals again before they use the marks.
  auto guard = GLOBALS.enter(out.globals);
  ast::ArenaScope scope(out.arena);
  SourceMap cm;
  // The prefix gives b, c, f, q and x local bindings, while a name such as `document` stays
  // unresolved. It is also the first statement, which is why tests look at body.back().
  SourceFilePtr fm = cm.new_source_file_named(FileName::anon(), "var b, c, f, q, x;\n" + code);
  std::vector<ecma::ParseError> errors;
  auto parsed =
      ecma::parse_file_as_program(*fm, Syntax::make_es({}), EsVersion::EsNext, nullptr, errors);
  ASSERT_TRUE(parsed.is_ok()) << code;
  out.program = std::move(parsed).value();
  out.unresolved = Mark::make();
  transforms::resolver(out.unresolved, Mark::make(), false).visit_mut_program(out.program);
}

// The aliases of the last statement's expression, sorted: "name" for a
// reference, "name()" inside a callee.
std::string aliases(const std::string& code, bool track_members = false) {
  Parsed p;
  parse(code, p);
  auto guard = GLOBALS.enter(p.globals);
  AliasConfig config;
  config.marks = Marks::make();
  config.marks->unresolved = p.unresolved;
  config.track_member_objects = track_members;
  const ast::Expr& e = *p.program.as_script().body.back().as_expr().expr;
  std::vector<std::string> names;
  for (const AliasAccess& a : collect_alias_accesses_of_expr(e, config))
    names.push_back(std::string(a.id.sym.str()) + (a.kind == AliasKind::Call ? "()" : ""));
  // Sorting makes a row independent of collection order: `f(b)` is always "b f()".
  std::sort(names.begin(), names.end());
  std::string out;
  for (const std::string& n : names) out += (out.empty() ? "" : " ") + n;
  return out;
}

TEST(MinifyAliases, Collection) {
  const std::pair<const char*, const char*> rows[] = {
      {"b || c", "b c"},
      {"b + c", ""},
      {"x ? b : c", "b c"},
      {"b.c", ""},
      {"delete b", "b"},
      {"f(b)", "b f()"},
      {"b ?? c ** q", "b c q"},
      {"-b, !c, b++", ""},
      {"[b, { k: c }]", "b c"},
      // Bound inside, so no alias; what it reads is.
      {"(function () { var t = q; return t; })", "q"},
      // Harmless unresolved globals are no aliases; other globals are.
      {"Math || JSON || document", "document"},
      {"b = c", "b c"},
      {"f.g(b)", "b"},
  };
  for (const auto& [code, expected] : rows) EXPECT_EQ(aliases(code), expected) << code;
  // The same read gives no alias in the rows above; only the flag makes the object `b` count.
  EXPECT_EQ(aliases("b.c", true), "b");
  // The declaration binds Math, so it no longer carries the unresolved mark and loses the
  // exemption for harmless globals.
  EXPECT_EQ(aliases("var Math; Math || b"), "Math b");
}

TEST(MinifyAliases, KnownGlobals) {
  for (const char* n : {"Set", "Math", "setImmediate", "decodeURIComponent", "ReferenceError"})
    EXPECT_TRUE(is_pure_member_global(n)) << n;
  // Case matters: `json` is refused here, although the Collection rows treat `JSON` as harmless.
  for (const char* n : {"Infinity", "undefined", "document", "json", ""})
    EXPECT_FALSE(is_pure_member_global(n)) << n;

  // The callee of the last statement's call; `b`, `c`, `f`, `q`, `x` local.
  const std::pair<const char*, bool> rows[] = {
      {"Date()", false},
      {"Math.max(b)", false},
      {"' a '.trim()", false},
      {"JSON.stringify(b)", false},
      {"parseInt(b)", false},
      {"(function (a) {})(b)", false},
      {"Object.assign(b, c)", true},
      {"foo(b)", true},
      {"a.b.c(b)", true},
      {"f(b)", true},
      {"Array(b)", true},
  };
  for (const auto& [code, mutates] : rows) {
    Parsed p;
    parse(code, p);
    auto guard = GLOBALS.enter(p.globals);
    const ast::Expr& call = *p.program.as_script().body.back().as_expr().expr;
    // This is the context of an unresolved name. It separates a global callee such as `parseInt`
    // from the local `f`, for which the expected answer is true.
    utils::EvalContext ctx{SyntaxContext::empty().apply_mark(p.unresolved)};
    // As the minifier sees it: parentheses gone.
    const ast::Expr& callee = ast::unwrap_parens(*call.as_call().callee.as_expr());
    EXPECT_EQ(call_may_mutate_args(callee, ctx), mutates) << code;
  }
}

TEST(MinifyAliases, StatementsThatMayEndEarly) {
  // The form of the branch decides: `if (b) return;` gives true, but the same return inside a
  // block gives false, as does a bare `return;`.
  const std::pair<const char*, bool> rows[] = {
      {"while (b) break;", true},
      {"switch (b) { case 1: f(); return; }", true},
      {"if (b) return;", true},
      {"if (b) f(); else for (;;) continue;", true},
      {"if (b) { return; }", false},
      {"return;", false},
      {"throw b;", false},
      {"L: { break L; }", false},
      {"try { return; } finally {}", false},
  };
  for (const auto& [code, ends] : rows) {
    Parsed p;
    // The wrapper function makes `return` legal in a row.
    parse("function g() { " + std::string(code) + " }", p);
    auto guard = GLOBALS.enter(p.globals);
    const ast::Stmt& fn = p.program.as_script().body.back();
    // Only the first statement of the body is tested, so each row must hold exactly one.
    const ast::Stmt& s = fn.as_decl().as_fn().function->body->stmts[0];
    EXPECT_EQ(stmt_may_end_early(s), ends) << code;
  }
}

}  // namespace
}  // namespace quarn::usage_analyzer
