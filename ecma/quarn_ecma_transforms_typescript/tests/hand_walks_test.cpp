// The TypeScript passes take the commonest nodes apart by hand. On real TypeScript, the type
// strip must leave no type the generic walk would reach.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "quarn/common/file_name.h"
#include "quarn/common/source_map.h"
#include "quarn/common/testing/corpus.h"
#include "quarn/common/testing/missing_input.h"
#include "quarn/ecma/ast/arena.h"
#include "quarn/ecma/parser/parser.h"
#include "quarn/ecma/visit/visit.h"
#include "strip_type.h"

namespace quarn::transforms::typescript {
namespace {

namespace fs = std::filesystem;

// The TypeScript of the corpus: its packages' sources and declaration files, and the .tsx
// components of the installed UI packages.
std::vector<fs::path> typescript_files() {
  // Duplicates are not removed. From the UI packages, only .tsx paths that contain /src/ are
  // taken.
  std::vector<fs::path> files;
  for (const quarn::testing::CorpusPackage& pkg : quarn::testing::kCorpusPackages)
    if (pkg.typescript)
      for (const fs::path& p : quarn::testing::package_files(pkg)) files.push_back(p);
  fs::path radix = quarn::testing::node_modules() / "@radix-ui";
  for (const fs::path& p : quarn::testing::files_under(radix, true, {".tsx"}))
    if (p.string().find("/src/") != std::string::npos) files.push_back(p);
  return files;
}

// Returns false only when too few files are found, which the caller treats as a missing corpus. A
// fatal failure inside `f` returns true, so it is not mistaken for that.
template <class F>
bool for_each_typescript_module(F&& f) {
  std::vector<fs::path> files = typescript_files();
  if (files.size() < 100) return false;
  SourceMap cm;
  for (const fs::path& path : files) {
    SCOPED_TRACE(path.string());
    // Each file gets its own arena, declared before the module so that it is destroyed after it.
    ast::Arena arena;
    ast::ArenaScope scope(arena);
    std::vector<ecma::ParseError> errors;
    auto file = cm.new_source_file(std::make_shared<const FileName>(FileName::real(path)),
                                   quarn::testing::read_file(path));
    TsSyntax ts;
    ts.tsx = path.extension() == ".tsx";
    // The extension of `a.d.ts` is just `.ts`, so declaration files are told apart by the end of
    // the whole path.
    ts.dts = path.string().ends_with(".d.ts");
    ts.decorators = true;
    auto parsed =
        ecma::parse_file_as_module(*file, Syntax::make_ts(ts), EsVersion::EsNext, nullptr, errors);
    // Files the parser rejects are passed over; the floor on the type count in the test guards
    // against passing over too many.
    if (!parsed.is_ok()) continue;
    ast::Module m = std::move(parsed).value();
    f(m);
    // An ASSERT inside `f` leaves only `f`, so the loop has to look for the failure itself.
    if (::testing::Test::HasFatalFailure()) return true;
  }
  return true;
}

// What only the type checker reads, as the generic walk meets it.
struct Types final : ast::Visit {
  // The overrides for annotations, parameters and declarations do not descend, so `let x:
  // Array<number>` adds one.
  size_t n = 0;
  void visit_ts_type_ann(const ast::TsTypeAnn&) override { ++n; }
  void visit_ts_type_param_decl(const ast::TsTypeParamDecl&) override { ++n; }
  void visit_ts_type_param_instantiation(const ast::TsTypeParamInstantiation&) override { ++n; }
  void visit_ts_interface_decl(const ast::TsInterfaceDecl&) override { ++n; }
  void visit_ts_type_alias_decl(const ast::TsTypeAliasDecl&) override { ++n; }
  void visit_expr(const ast::Expr& e) override {
    switch (e.kind()) {
      case ast::Expr::Kind::TsTypeAssertion:
      case ast::Expr::Kind::TsConstAssertion:
      case ast::Expr::Kind::TsNonNull:
      case ast::Expr::Kind::TsAs:
      case ast::Expr::Kind::TsInstantiation:
      case ast::Expr::Kind::TsSatisfies:
        ++n;
        break;
      default:
        break;
    }
    // Goes on into the operand, so both wrappers of `a! as T` are counted.
    ast::Visit::visit_expr(e);
  }
};

TEST(HandWalks, TypeStripLeavesNoTypeOnRealCode) {
  size_t types = 0;
  bool found = for_each_typescript_module([&](ast::Module& m) {
    Types before;
    ast::visit_with(m, before);
    types += before.n;
    (void)strip_module_items(m.body);
    // A new visitor is needed because the count accumulates.
    Types after;
    ast::visit_with(m, after);
    ASSERT_EQ(after.n, 0u);
  });
  if (!found) QUARN_SKIP_WITHOUT_INPUT() << "rxjs and zrender are not installed";
  // Without this floor the test would pass on files that hold no types at all.
  EXPECT_GT(types, 10000u);
}

}  // namespace
}  // namespace quarn::transforms::typescript
