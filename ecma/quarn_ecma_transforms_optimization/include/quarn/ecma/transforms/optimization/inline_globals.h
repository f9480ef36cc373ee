#pragma once
// Global inlining: references to configured global names, reads of
// `process.env.NAME`, `typeof NAME` tests and configured global expressions
// are replaced by expressions from the options. Names the file declares are
// left alone, except inside configured expressions and `process.env` reads.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>

#include "quarn/common/handler.h"
#include "quarn/common/source_map.h"
#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/transforms/optimization/values.h"
#include "quarn/ecma/utils/ident_visitors.h"
#include "quarn/ecma/visit/visit.h"

namespace quarn::transforms::optimization {

// Name (text) -> value; shared and never changed once built.
using GlobalValueMap = absl::flat_hash_map<std::string, const SharedExpr*>;
// Expression keys, compared ignoring spans and contexts, in option order.
using GlobalExprMap = std::vector<std::pair<const SharedExpr*, const SharedExpr*>>;
using TypeofMap = absl::flat_hash_map<std::string, std::string>;

struct InlineGlobalsMaps {
  std::shared_ptr<const GlobalValueMap> envs;
  std::shared_ptr<const GlobalValueMap> globals;
  std::shared_ptr<const GlobalExprMap> global_exprs;
  std::shared_ptr<const TypeofMap> typeofs;
};

// The options as texts, in their order.
struct InlineGlobalsOptions {
  std::vector<std::pair<std::string, std::string>> vars;
  bool envs_is_map = false;
  std::vector<std::string> env_names;
  std::vector<std::pair<std::string, std::string>> env_map;
  std::vector<std::pair<std::string, std::string>> typeofs;
};

// Builds the maps, or takes them from the process-wide caches (keyed by the
// option entries; an environment list reads the environment once per key).
// A text that is not an expression reports its syntax errors through
// `handler` and stops the compilation with "<text> is not a valid expression".
InlineGlobalsMaps build_inline_globals_maps(const InlineGlobalsOptions& options, SourceMap& cm,
                                            Handler& handler);

class InlineGlobals : public ast::VisitMut {
 public:
  explicit InlineGlobals(InlineGlobalsMaps maps) : maps_(std::move(maps)) {}

  void visit_mut_module(ast::Module& m) override;
  void visit_mut_script(ast::Script& s) override;
  void visit_mut_expr(ast::Expr& e) override;
  void visit_mut_prop(ast::Prop& p) override;
  void visit_mut_prop_or_spreads(ast::Vec<ast::PropOrSpread>& n) override;
  void visit_mut_expr_or_spreads(ast::Vec<ast::ExprOrSpread>& n) override;
  void visit_mut_opt_vec_expr_or_spreads(ast::Vec<ast::Option<ast::ExprOrSpread>>& n) override;
  void visit_mut_exprs(ast::Vec<ast::Box<ast::Expr>>& n) override;

  InlineGlobals worker_copy() const { return *this; }
  void merge_worker(InlineGlobals&&) {}

 private:
  bool declared(const ast::Ident& i) const;
  // A global's value, walked by this pass with that entry switched off (a
  // value that holds its own key is not expanded again).
  ast::Box<ast::Expr> expand(const SharedExpr& value, const void* entry);

  InlineGlobalsMaps maps_;
  std::shared_ptr<const absl::flat_hash_set<ast::Id, utils::IdHash>> declared_;
  std::vector<const void*> expanding_;
};

InlineGlobals inline_globals(InlineGlobalsMaps maps);

}  // namespace quarn::transforms::optimization
