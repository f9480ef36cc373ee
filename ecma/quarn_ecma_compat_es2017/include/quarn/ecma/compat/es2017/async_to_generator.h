#pragma once
// Async functions for engines without them: each becomes a generator
// function handed to _async_to_generator (an async generator to
// _wrap_async_generator), `await x` becomes `yield x`, and for-await loops
// drive _async_iterator with a yield per step. A small forward function keeps
// the name, `length`, `this` and `arguments` each form needs.
// `async_generator_functions` converts async generators alone, for targets
// that have async functions: for-await loops in those become loops that
// await each step.
//
//   AsyncToGenerator pass = async_to_generator({}, comments, unresolved_mark);
//   pass.visit_mut_module_items(module.body);

#include <optional>
#include <unordered_map>

#include "quarn/common/comments.h"
#include "quarn/common/syntax_context.h"
#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/utils/subtree_census.h"
#include "quarn/ecma/visit/no_types.h"

namespace quarn::compat::es2017 {

struct AsyncToGeneratorConfig {
  bool ignore_function_name = false;
  bool ignore_function_length = false;
};

class AsyncToGenerator : public ast::NoTypesVisitMut {
 public:
  AsyncToGenerator(AsyncToGeneratorConfig config, std::optional<SingleThreadedComments> comments,
                   SyntaxContext unresolved_ctxt, bool generators_only = false)
      : config_(config),
        comments_(std::move(comments)),
        unresolved_ctxt_(unresolved_ctxt),
        generators_only_(generators_only) {}

  void visit_mut_module_items(ast::Vec<ast::ModuleItem>& items) override;
  void visit_mut_stmts(ast::Vec<ast::Stmt>& stmts) override;
  void visit_mut_class(ast::Class& c) override;
  void visit_mut_stmt(ast::Stmt& s) override;
  void visit_mut_expr(ast::Expr& e) override;
  void visit_mut_function(ast::Function& f) override;
  void visit_mut_constructor(ast::Constructor& c) override;
  void visit_mut_getter_prop(ast::GetterProp& p) override;
  void visit_mut_setter_prop(ast::SetterProp& p) override;

 private:
  template <class T>
  void visit_stmt_like(ast::Vec<T>& list, bool top_level = false);
  template <class T>
  void visit_top_list(ast::Vec<T>& list);

  AsyncToGeneratorConfig config_;
  std::optional<SingleThreadedComments> comments_;
  SyntaxContext unresolved_ctxt_;
  bool in_subclass_ = false;
  bool generators_only_;
  bool nested_ = false;
  // The functions around the list walked: outside them a script binds no
  // `arguments`, also in its blocks.
  uint32_t fn_depth_ = 0;
  // What the async finder read, while a top-level list is converted.
  utils::SubtreeCensus* census_ = nullptr;
  // The async arrows a conversion's hoister walked, while the outermost list
  // is converted.
  std::unordered_map<const ast::ArrowExpr*, Span>* walked_arrows_ = nullptr;
};

AsyncToGenerator async_to_generator(AsyncToGeneratorConfig config,
                                    std::optional<SingleThreadedComments> comments,
                                    Mark unresolved_mark);
AsyncToGenerator async_generator_functions(AsyncToGeneratorConfig config,
                                           std::optional<SingleThreadedComments> comments,
                                           Mark unresolved_mark);

// Any async function or arrow in the node (not entering them).
bool contains_async(const ast::Stmt& s);
bool contains_async(const ast::Expr& e);

// Replaces `stmt`, when it is a for-await loop in a body being converted (its
// awaits already yields), by the loop over _async_iterator.
void handle_await_for(ast::Stmt& stmt, bool is_async_generator);
// The loop of a for-await statement; `label`, when given, goes on the
// generated `for` so that `continue label` still names a loop. With
// `keep_await` each step is awaited (the loop stays in an async function)
// instead of yielded.
void lower_for_await(ast::Stmt& for_await, bool is_async_generator, ast::Option<ast::Ident> label,
                     bool keep_await = false);

}  // namespace quarn::compat::es2017
