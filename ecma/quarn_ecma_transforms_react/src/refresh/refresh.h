#pragma once
// Fast refresh: the registration of top-level components (mod.cpp) and the
// hook signatures of the functions that call hooks (hook.cpp).

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "quarn/common/comments.h"
#include "quarn/common/source_map.h"
#include "quarn/ecma/ast/ast.h"
#include "quarn/ecma/transforms/react/react.h"
#include "quarn/ecma/visit/visit.h"

namespace quarn::transforms::react {

// ---- hook signatures

struct HookUse {
  // The callee identifier, or the object of a member callee.
  ast::Box<ast::Expr> callee;
  bool member = false;
  Atom name;  // the identifier's name or the member's property
  std::string key;
};

struct HookSignature {
  ast::Ident handle;
  std::vector<HookUse> uses;
};

bool is_standard_hook_name(std::string_view name);
// "use" followed by an upper-case letter (ASCII or with the Unicode Uppercase property).
bool is_hook_like_name(std::string_view name);

// Signs the functions that call hooks: a handle call at the start of the body,
// and the signature call around the function or after its declaration.
class SignatureRegistrar final : public ast::VisitMut {
 public:
  SignatureRegistrar(const RefreshConfig& options, std::shared_ptr<SourceMap> cm,
                     SyntaxContext top_level_ctxt, bool reset_requested)
      : options_(options), cm_(std::move(cm)), reset_requested_(reset_requested) {
    enclosing_scopes_.push_back(top_level_ctxt);
  }

  void visit_mut_block_stmt(ast::BlockStmt& n) override;
  void visit_mut_expr(ast::Expr& n) override;
  void visit_mut_fn_decl(ast::FnDecl& n) override;
  void visit_mut_default_decl(ast::DefaultDecl& n) override;
  void visit_mut_var_declarators(ast::Vec<ast::VarDeclarator>& n) override;

  bool has_pending_handles() const { return !pending_handles_.empty(); }
  // Takes the pending handles: `var _s = $RefreshSig$(), ...`.
  ast::Stmt signature_handle_declaration();
  std::vector<ast::Stmt> take_queued_statements() { return std::move(queued_statements_); }

  // The signature call of a function expression: `_s(fn, key, ...)`.
  ast::Expr build_signature_call(const ast::Ident& handle, ast::Box<ast::Expr> fn,
                                 const std::vector<HookUse>& uses);
  // Signs a function or arrow expression in place; true when it had hooks.
  bool sign_expression(ast::Expr& n);

 private:
  void queue_signature_statement(const ast::Ident& name, HookSignature signature);
  void walk_function(ast::Function& f);

  const RefreshConfig& options_;
  std::shared_ptr<SourceMap> cm_;
  bool reset_requested_;
  std::vector<ast::Ident> pending_handles_;
  std::vector<ast::Stmt> queued_statements_;
  std::vector<SyntaxContext> enclosing_scopes_;
};

std::optional<HookSignature> function_body_signature(ast::BlockStmt& body, const SourceMap& cm);
std::optional<HookSignature> arrow_body_signature(ast::BlockStmtOrExpr& body, const SourceMap& cm);

// ---- registration

class FastRefresh final : public ast::VisitMut {
 public:
  // `enabled`: development is on and refresh options were given.
  FastRefresh(RefreshConfig options, std::shared_ptr<SourceMap> cm,
              std::optional<SingleThreadedComments> comments, Mark top_level_mark, bool enabled)
      : options_(std::move(options)),
        cm_(std::move(cm)),
        comments_(std::move(comments)),
        top_level_mark_(top_level_mark),
        enabled_(enabled) {}

  void visit_mut_module(ast::Module& n) override;
  void visit_mut_script(ast::Script&) override {}

 private:
  RefreshConfig options_;
  std::shared_ptr<SourceMap> cm_;
  std::optional<SingleThreadedComments> comments_;
  Mark top_level_mark_;
  bool enabled_;
  bool reset_requested_ = false;
};

}  // namespace quarn::transforms::react
