// The TypeScript passes take the commonest nodes apart by hand. On real TypeScript, the type
// strip must leave no type the generic walk would reach, and the lowering's walks must enter
// what the generic walk would.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "quarn/common/file_name.h"
#include "quarn/common/handler.h"
#include "quarn/common/hygiene.h"
#include "quarn/common/source_map.h"
#include "quarn/common/testing/corpus.h"
#include "quarn/common/testing/missing_input.h"
#include "quarn/ecma/ast/arena.h"
#include "quarn/ecma/parser/parser.h"
#include "quarn/ecma/testing/corpus_modules.h"
#include "quarn/ecma/transforms/base/resolver.h"
#include "quarn/ecma/visit/visit.h"
#include "strip_type.h"
#include "transform.h"

namespace quarn::transforms::typescript {
namespace {

namespace fs = std::filesystem;

// The TypeScript of the corpus: its packages' sources and declaration files, and the .tsx
// components of the installed UI packages.
std::vector<fs::path> typescript_files() {
  std::vector<fs::path> files;
  for (const quarn::testing::CorpusPackage& pkg : quarn::testing::kCorpusPackages)
    if (pkg.typescript)
      for (const fs::path& p : quarn::testing::package_files(pkg)) files.push_back(p);
  fs::path radix = quarn::testing::node_modules() / "@radix-ui";
  for (const fs::path& p : quarn::testing::files_under(radix, true, {".tsx"}))
    if (p.string().find("/src/") != std::string::npos) files.push_back(p);
  return files;
}

// Calls f(parse) on every TypeScript file of the corpus, each in an arena of its own: each call
// of parse() reads the file anew, a module or nothing when it does not parse.
template <class F>
bool for_each_typescript_file(F&& f) {
  std::vector<fs::path> files = typescript_files();
  if (files.size() < 100) return false;
  SourceMap cm;
  for (const fs::path& path : files) {
    SCOPED_TRACE(path.string());
    ast::Arena arena;
    ast::ArenaScope scope(arena);
    auto file = cm.new_source_file(std::make_shared<const FileName>(FileName::real(path)),
                                   quarn::testing::read_file(path));
    TsSyntax ts;
    ts.tsx = path.extension() == ".tsx";
    ts.dts = path.string().ends_with(".d.ts");
    ts.decorators = true;
    auto parse = [&] { return ast::testing::parse_module(*file, Syntax::make_ts(ts)); };
    f(parse);
    if (::testing::Test::HasFatalFailure()) return true;
  }
  return true;
}

// What only the type checker reads, as the generic walk meets it.
struct Types final : ast::Visit {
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
    ast::Visit::visit_expr(e);
  }
};

TEST(TypeScriptWalks, TypeStripLeavesNoTypeOnRealCode) {
  size_t types = 0;
  bool found = for_each_typescript_file([&](auto& parse) {
    std::optional<ast::Module> parsed = parse();
    if (!parsed) return;
    ast::Module& m = *parsed;
    Types before;
    ast::visit_with(m, before);
    types += before.n;
    (void)strip_module_items(m.body);
    Types after;
    ast::visit_with(m, after);
    ASSERT_EQ(after.n, 0u);
  });
  if (!found) QUARN_SKIP_WITHOUT_INPUT() << "rxjs and zrender are not installed";
  EXPECT_GT(types, 10000u);
}

class DropEmitter final : public DiagnosticEmitter {
 public:
  void emit(const DiagnosticBuilder&) override {}
};

// The lowering and the enum inlining take the commonest expressions and statements apart
// themselves. After the resolver and the strip, each must enter the expressions it would enter
// through the generic walk alone, in the same order.
TEST(TypeScriptWalks, LoweringWalksEnterWhatTheGenericWalkEntersOnRealCode) {
  size_t entered = 0;
  bool found = for_each_typescript_file([&](auto& parse) {
    Globals globals;
    auto g = GLOBALS.enter(globals);
    Handler handler(true, false, std::make_unique<DropEmitter>());
    auto h = HANDLER.enter(handler);
    testing::WalksEntered walks[2];
    for (bool own : {true, false}) {
      std::optional<ast::Module> parsed = parse();
      if (!parsed) return;
      ast::Program program(std::move(*parsed));
      Mark unresolved = Mark::make(), top_level = Mark::make();
      resolver(unresolved, top_level, true).visit_mut_program(program);
      (void)strip_module_items(program.as_module().body);
      walks[own] = testing::lower_typescript_entered(program, {}, unresolved, top_level, own);
    }
    ASSERT_EQ(walks[true].lowering, walks[false].lowering);
    ASSERT_EQ(walks[true].inlining, walks[false].inlining);
    entered += walks[true].lowering.size() + walks[true].inlining.size();
  });
  if (!found) QUARN_SKIP_WITHOUT_INPUT() << "rxjs and zrender are not installed";
  EXPECT_GT(entered, 100000u);
}

}  // namespace
}  // namespace quarn::transforms::typescript
