#pragma once
// The constant value of an expression in a given module, for callers outside
// the minifier (style templates): the compressor runs once over a copy of the
// module and records the values it settles on; expressions are then folded
// against those records.

#include <memory>
#include <mutex>
#include <optional>

#include <absl/container/flat_hash_map.h>

#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/usage_analyzer/marks.h"

namespace quarn::minifier {

// A literal (string, boolean, null, number or big integer), or `undefined`.
struct EvalResult {
  std::optional<ast::Lit> lit;
  bool is_undefined() const { return !lit.has_value(); }
};

class Evaluator {
 public:
  Evaluator(ast::Module module, const usage_analyzer::Marks& marks);
  // Nothing when the value is not known. Runs the compressor on first need.
  std::optional<EvalResult> eval(const ast::Expr& e);

  struct Store {
    std::mutex mu;
    absl::flat_hash_map<ast::Id, ast::Box<ast::Expr>> values;
  };

 private:
  void run();
  std::optional<ast::Expr> eval_as_expr(const ast::Expr& e);
  std::optional<EvalResult> eval_tpl(const ast::Tpl& t, bool raw);

  ast::Module module_;
  usage_analyzer::Marks marks_;
  std::shared_ptr<Store> store_ = std::make_shared<Store>();
  bool done_ = false;
};

}  // namespace quarn::minifier
