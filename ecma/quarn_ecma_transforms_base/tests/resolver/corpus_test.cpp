// Real code: every JavaScript and TypeScript file of the packages the parser
// tests read resolves, a second run changes nothing, and the independent
// binding check finds no fault.

#include <gtest/gtest.h>

#include <filesystem>

#include "binding_check.h"
#include "quarn/common/testing/corpus.h"
#include "quarn/common/testing/missing_input.h"
#include "quarn/common/utf8.h"
#include "resolve_util.h"

namespace quarn::transforms::testing {
namespace {

namespace fs = std::filesystem;

using quarn::testing::node_modules;
using quarn::testing::read_file;

struct Outcome {
  bool parsed = false;
  bool stable = false;
  std::string faults;
  size_t references = 0;
};

// Files of a package parse as modules, or as scripts unless they hold module
// syntax.
enum class Mode { Module, Program };

Outcome check_file(const std::string& text, const Syntax& syntax, Mode mode, bool typescript,
                   bool allow_errors = false) {
  Outcome out;
  Globals globals;
  auto g = GLOBALS.enter(globals);
  ast::Arena arena;
  ast::ArenaScope scope(arena);
  auto name = std::make_shared<const FileName>(FileName::real("corpus.js"));
  SourceFile file(name, false, name, std::make_shared<const std::string>(text), BytePos(1));
  std::vector<ecma::ParseError> errors;
  ast::Program program;
  if (mode == Mode::Module) {
    auto parsed = ecma::parse_file_as_module(file, syntax, EsVersion::EsNext, nullptr, errors);
    if (!parsed.is_ok() || (!errors.empty() && !allow_errors)) return out;
    program = ast::Program(std::move(parsed).value());
  } else {
    auto parsed = ecma::parse_file_as_program(file, syntax, EsVersion::EsNext, nullptr, errors);
    if (!parsed.is_ok() || (!errors.empty() && !allow_errors)) return out;
    program = std::move(parsed).value();
  }
  out.parsed = true;
  Mark unresolved = Mark::make(), top_level = Mark::make();
  ScopeResolver first(unresolved, top_level, typescript);
  first.visit_mut_program(program);
  std::vector<uint32_t> once = contexts_of(program);
  ScopeResolver second(unresolved, top_level, typescript);
  second.visit_mut_program(program);
  out.stable = contexts_of(program) == once;
  if (!errors.empty()) return out;  // the check assumes a valid program
  BindingCheck check(SyntaxContext::empty().apply_mark(unresolved), program.is_script());
  out.faults = check.run(program);
  out.references = check.reference_count();
  return out;
}

// The check is not vacuous: a reference moved to an outer binding, and two
// bindings merged into one context, are both reported.
TEST(ResolverCorpus, CheckFindsFaults) {
  auto check = [](void (*corrupt)(std::vector<ast::Ident*>&)) {
    std::unique_ptr<Resolved> r = resolve("let a; { let a; a; } a;", Lang::Module);
    EXPECT_TRUE(r->parsed && r->stable);
    auto g = GLOBALS.enter(r->globals);
    struct All : ast::VisitMut {
      std::vector<ast::Ident*> ids;
      void visit_mut_ident(ast::Ident& n) override { ids.push_back(&n); }
    } all;
    all.visit_mut_program(r->program);
    EXPECT_EQ(all.ids.size(), 4u);
    BindingCheck clean(SyntaxContext::empty().apply_mark(r->unresolved_mark), false);
    EXPECT_EQ(BindingCheck(clean).run(r->program), "");
    corrupt(all.ids);
    return clean.run(r->program);
  };
  // ids: outer let a, inner let a, inner a, outer a
  EXPECT_NE(check([](auto& ids) {
              ids[2]->ctxt = ids[0]->ctxt;
            }).find("reference to the wrong declaration: a"),
            std::string::npos);
  EXPECT_NE(check([](auto& ids) {
              ids[1]->ctxt = ids[2]->ctxt = ids[0]->ctxt;
            }).find("one context in two regions: a"),
            std::string::npos);
}

// The name table is sized from the text; names far denser than real code
// make it grow while inner scopes shadow outer names and while a function's
// parameters are pending: every reference still finds its declaration.
TEST(ResolverCorpus, NameTableGrowsMidScope) {
  std::string names;
  for (int i = 0; i < 3000; ++i) names += (i ? ",v" : "v") + std::to_string(i);
  struct Case {
    const char* name;
    std::string text;
    Mode mode;
  };
  const Case cases[] = {
      {"block", "let x; { let x; let " + names + "; x; v7; } x;", Mode::Module},
      {"params", "var x; function f(x, " + names + ") { x; v2999; { let x; x; } } x;",
       Mode::Program},
      {"vars", "var x; function f() { x; var " + names + "; function x() {} } x; v1;",
       Mode::Program},
  };
  for (const Case& c : cases) {
    Outcome o = check_file(c.text, Syntax(), c.mode, false);
    ASSERT_TRUE(o.parsed) << c.name;
    EXPECT_TRUE(o.stable) << c.name;
    EXPECT_EQ(o.faults, "") << c.name;
    EXPECT_GE(o.references, 3u) << c.name;
  }
}

bool valid_utf8(const std::string& s) {
  for (size_t i = 0; i < s.size();) {
    size_t len = 0;
    decode_utf8(s, i, len);
    if (len == 0) return false;
    i += len;
  }
  return true;
}

// The inputs the fuzz targets start from and the ones they once failed on,
// in every syntax: any tree the parser gives (recovered errors included)
// resolves without failing and a second run changes nothing; an error-free
// one also passes the binding check.
TEST(ResolverCorpus, FuzzInputsResolve) {
  fs::path fuzz = node_modules().parent_path() / "fuzz";
  ASSERT_TRUE(fs::is_directory(fuzz / "corpus")) << fuzz;
  TsSyntax ts, tsx, dts;
  tsx.tsx = true;
  dts.dts = true;
  EsSyntax jsx;
  jsx.jsx = true;
  const Syntax syntaxes[] = {Syntax::make_es(jsx), Syntax::make_ts(ts), Syntax::make_ts(tsx),
                             Syntax::make_ts(dts)};
  size_t resolved = 0;
  for (const fs::path& f : quarn::testing::fuzz_inputs()) {
    std::string text = read_file(f);
    if (!valid_utf8(text)) continue;
    for (const Syntax& syntax : syntaxes) {
      Outcome o = check_file(text, syntax, Mode::Program, syntax.kind == Syntax::Kind::Typescript,
                             /*allow_errors=*/true);
      if (!o.parsed) continue;
      ++resolved;
      EXPECT_TRUE(o.stable) << f;
      EXPECT_EQ(o.faults, "") << f << " "
                              << (syntax.kind == Syntax::Kind::Typescript ? "ts" : "es");
    }
  }
  EXPECT_GT(resolved, 500u);
}

// Resolved with the names inside types left alone, a file's other names are
// told apart as with them resolved.
bool same_values_untyped(const std::string& text, const Syntax& syntax) {
  std::vector<uint32_t> classes[2];
  for (int untyped = 0; untyped < 2; ++untyped) {
    Globals globals;
    auto g = GLOBALS.enter(globals);
    ast::Arena arena;
    ast::ArenaScope scope(arena);
    auto name = std::make_shared<const FileName>(FileName::real("corpus.ts"));
    SourceFile file(name, false, name, std::make_shared<const std::string>(text), BytePos(1));
    std::vector<ecma::ParseError> errors;
    auto parsed = ecma::parse_file_as_module(file, syntax, EsVersion::EsNext, nullptr, errors);
    if (!parsed.is_ok()) return false;
    ast::Program program(std::move(parsed).value());
    ScopeResolver(Mark::make(), Mark::make(), true, untyped == 0).visit_mut_program(program);
    classes[untyped] = value_context_classes(program);
  }
  return classes[0] == classes[1];
}

TEST(ResolverCorpus, RealPackagesResolve) {
  if (!fs::exists(node_modules() / "lodash"))
    QUARN_SKIP_WITHOUT_INPUT() << "node_modules is absent: run npm ci in the repository root";
  size_t files = 0, references = 0;
  for (const quarn::testing::CorpusPackage& pkg : quarn::testing::kCorpusPackages) {
    ASSERT_TRUE(fs::is_directory(node_modules() / pkg.dir)) << pkg.dir;
    for (const fs::path& f : quarn::testing::package_files(pkg)) {
      std::string ext = f.extension().string();
      Syntax syntax;
      if (pkg.typescript) {
        TsSyntax ts;
        ts.dts = pkg.dts;
        syntax = Syntax::make_ts(ts);
      }
      Mode mode = pkg.module || pkg.typescript || ext == ".mjs" ? Mode::Module : Mode::Program;
      std::string text = read_file(f);
      Outcome o = check_file(text, syntax, mode, pkg.typescript);
      EXPECT_TRUE(o.parsed) << f;
      if (pkg.typescript) {
        EXPECT_TRUE(same_values_untyped(text, syntax)) << f;
      }
      EXPECT_TRUE(o.stable) << f << ": a second run changed contexts";
      EXPECT_EQ(o.faults, "") << f;
      ++files;
      references += o.references;
    }
  }
  EXPECT_GT(files, 300u);
  std::printf("resolved and checked %zu files, %zu references\n", files, references);
}

}  // namespace
}  // namespace quarn::transforms::testing
