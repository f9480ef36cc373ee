#pragma once
// Isolated declarations: rewrites a TypeScript module into its declaration
// form using that module alone (no checker). Types the source leaves to
// inference are read off the syntax of initialisers; what cannot be typed
// becomes an issue, and `any` where the declaration needs a type.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "quarn/common/file_name.h"
#include "quarn/common/pos.h"
#include "quarn/ecma/ast/node_ops.h"

namespace quarn::isolated_declarations {

enum class DeclarationIssueKind : uint8_t {
  NotInferred = 0,
  AnyFallback = 1,
  PropertySkipped = 2,
  SpreadSkipped = 3,
  UsingSkipped = 4,
};

struct DeclarationIssue {
  DeclarationIssueKind kind;
  Span span;
};

std::string_view dts_issue_message(DeclarationIssueKind kind);

// The state of one run over one file.
class DeclarationEmitter {
 public:
  explicit DeclarationEmitter(std::shared_ptr<const FileName> file = nullptr)
      : file_(std::move(file)) {}

  // Rewrites `module` (a copy the caller owns) in place; returns the issues in
  // the order found. Needs the arena the module lives in to be current.
  std::vector<DeclarationIssue> emit_isolated_declarations(ast::Module& module);

  // Type inference of one expression (consumed); a null type when none can be read.
  ast::TsType infer_expr_type(ast::Expr expr, bool const_context, bool readonly_context);
  ast::Box<ast::TsTypeAnn> infer_or_any(ast::Expr expr);

  const std::vector<DeclarationIssue>& issues() const { return issues_; }

 private:
  friend class Reducer;
  void record(DeclarationIssueKind kind, Span span) { issues_.push_back({kind, span}); }
  Atom next_name();
  ast::TsType infer_expr_type_inner(ast::Expr expr, bool const_context, bool readonly_context);
  ast::Option<ast::TsFnParam> param_to_fn_type_param(ast::Pat pat);

  std::shared_ptr<const FileName> file_;
  std::vector<DeclarationIssue> issues_;
  uint32_t name_counter_ = 0;
  bool at_top_level_ = false;
};

// The driver's entry: runs `emitter` over `module`.
std::vector<DeclarationIssue> fast_dts_transform(DeclarationEmitter& emitter, ast::Module& module);

}  // namespace quarn::isolated_declarations
