// The expression walk the JSX and pure-annotation passes build on takes the commonest nodes
// apart by hand. It must reach every expression the generic walk reaches, in its order, but
// the leaves (names, literals, `this`), which it passes over, and what it ignores by design:
// types, import and re-export declarations.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "expr_walk.h"
#include "quarn/common/file_name.h"
#include "quarn/common/source_map.h"
#include "quarn/common/testing/corpus.h"
#include "quarn/common/testing/missing_input.h"
#include "quarn/ecma/ast/arena.h"
#include "quarn/ecma/parser/parser.h"
#include "quarn/ecma/testing/corpus_modules.h"
#include "quarn/ecma/visit/visit.h"

namespace quarn::transforms::react {
namespace {

// Both collectors apply this filter before recording. The hand-written walk does not visit leaves,
// so without it the generic list would hold extra entries and the two could not match.
bool is_leaf(const ast::Expr& n) {
  return n.is_ident() || n.is_lit() || n.is_this() || n.is_private_name() || n.is_meta_prop();
}

// Records each address before descending, so the list is in pre-order. Comparing addresses checks
// identity as well as order, which works only as long as neither walk replaces a node.
struct WalkExprs final : ExprWalk {
  std::vector<const ast::Expr*> seen;
  void visit_mut_expr(ast::Expr& n) override {
    if (!is_leaf(n)) seen.push_back(&n);
    ExprWalk::visit_mut_expr(n);
  }
};

struct GenericExprs final : ast::Visit {
  std::vector<const ast::Expr*> seen;
  void visit_expr(const ast::Expr& n) override {
    if (!is_leaf(n)) seen.push_back(&n);
    ast::Visit::visit_expr(n);
  }
  // The base method is what descends into children, so an empty override cuts off the whole
  // subtree. These five match what ExprWalk ignores; a change to that set has to be made here too.
  void visit_ts_type(const ast::TsType&) override {}
  void visit_ts_type_ann(const ast::TsTypeAnn&) override {}
  void visit_import_decl(const ast::ImportDecl&) override {}
  void visit_named_export(const ast::NamedExport&) override {}
  void visit_export_all(const ast::ExportAll&) override {}
};

// The .tsx sources of the corpus: the components of the installed UI packages.
std::vector<std::filesystem::path> tsx_files() {
  std::vector<std::filesystem::path> files;
  std::filesystem::path dir = quarn::testing::node_modules() / "@radix-ui";
  // A missing directory gives an empty list, which the caller turns into a skip.
  if (!std::filesystem::is_directory(dir)) return files;
  for (const std::filesystem::path& p : quarn::testing::files_under(dir, true, {".tsx"}))
    if (p.string().find("/src/") != std::string::npos) files.push_back(p);
  return files;
}

// Both walks run over the same module object, as the recorded pointers would not be comparable
// otherwise. `exprs` adds up across calls, so the callers can check how much was covered.
void compare(ast::Module& m, size_t& exprs) {
  GenericExprs generic;
  ast::visit_with(m, generic);
  WalkExprs walk;
  ast::visit_mut_with(m, walk);
  ASSERT_EQ(walk.seen, generic.seen);
  exprs += generic.seen.size();
}

TEST(ExprWalk, ReachesWhatTheGenericWalkReachesOnRealCode) {
  size_t exprs = 0;
  bool found = ast::testing::for_each_corpus_module([&](ast::Module& m) { compare(m, exprs); });
  if (!found) QUARN_SKIP_WITHOUT_INPUT() << "typescript and rxjs are not installed";
  // Two empty lists are equal as well, so this floor keeps a nearly empty corpus from passing.
  EXPECT_GT(exprs, 100000u);
}

TEST(ExprWalk, ReachesWhatTheGenericWalkReachesOnTsx) {
  std::vector<std::filesystem::path> files = tsx_files();
  if (files.size() < 20) QUARN_SKIP_WITHOUT_INPUT() << "the @radix-ui sources are not installed";
  SourceMap cm;
  size_t exprs = 0;
  size_t jsx = 0;
  for (const std::filesystem::path& path : files) {
    SCOPED_TRACE(path.string());
    // The arena and its scope are declared before the module, so they outlive it within each
    // round.
    ast::Arena arena;
    ast::ArenaScope scope(arena);
    std::vector<ecma::ParseError> errors;
    auto file = cm.new_source_file(std::make_shared<const FileName>(FileName::real(path)),
                                   quarn::testing::read_file(path));
    TsSyntax ts;
    ts.tsx = true;
    auto parsed =
        ecma::parse_file_as_module(*file, Syntax::make_ts(ts), EsVersion::EsNext, nullptr, errors);
    ASSERT_TRUE(parsed.is_ok());
    ast::Module m = std::move(parsed).value();
    compare(m, exprs);
    // A failed ASSERT inside `compare` returns from `compare` only, so the loop must stop by
    // itself.
    if (HasFatalFailure()) return;
    struct Jsx final : ast::Visit {
      size_t n = 0;
      void visit_jsx_element(const ast::JSXElement& e) override {
        ++n;
        ast::Visit::visit_jsx_element(e);
      }
    } count;
    ast::visit_with(m, count);
    jsx += count.n;
  }
  EXPECT_GT(exprs, 10000u);
  // Shows that the files did exercise JSX nodes and not just plain TypeScript.
  EXPECT_GT(jsx, 500u);
}

}  // namespace
}  // namespace quarn::transforms::react
