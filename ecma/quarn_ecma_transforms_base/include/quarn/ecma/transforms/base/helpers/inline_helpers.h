#pragma once
// Copying helpers into the program: the process-wide cache of parsed helper
// texts, the marker that gives a copy its syntax contexts, and the build of
// every requested helper's statements.

#include <cstddef>
#include <memory>
#include <span>
#include <string_view>

#include <absl/container/flat_hash_map.h>

#include "quarn/common/atom.h"
#include "quarn/common/syntax_context.h"
#include "quarn/ecma/ast/ast.h"
#include "quarn/ecma/transforms/base/helpers/helpers.h"
#include "quarn/ecma/visit/visit.h"

namespace quarn::helpers {

// Parses one helper text as an ES5 script into the current arena, with every
// span reset to the dummy span. A text that does not parse stops with
// "Error occurred while parsing error: " and the error's debug form.
ast::Vec<ast::Stmt> parse_helper_source(std::string_view text);

// Cells of parsed statements, each filled at most once, on first use, by
// whichever thread asks first (others wait). The statements live in an arena
// of the cell's own and are only read afterwards. A cell whose text failed to
// parse stays failed: every later use stops with the same message.
class HelperStatementCache {
 public:
  explicit HelperStatementCache(std::span<const std::string_view> texts);
  ~HelperStatementCache();
  HelperStatementCache(const HelperStatementCache&) = delete;
  HelperStatementCache& operator=(const HelperStatementCache&) = delete;

  const ast::Vec<ast::Stmt>& get(std::size_t index);
  std::size_t size() const { return size_; }
  // How many texts have been parsed so far (each at most once).
  std::size_t parse_count() const;

 private:
  struct Cell;
  struct Shared;
  std::unique_ptr<Cell[]> cells_;
  std::unique_ptr<Shared> shared_;
  std::size_t size_;
};

// The cache over the embedded helper texts; lives for the process.
HelperStatementCache& process_helper_cache();

// The cached statements of one helper.
const ast::Vec<ast::Stmt>& helper_statements(HelperId id);

// Gives every identifier of one copied statement its context: names a function
// declares get a context of that function's own, everything else the helper
// context `base` (the helper's own names, other helpers, globals).
class HelperMarker : public ast::VisitMut {
 public:
  HelperMarker(SyntaxContext base, SyntaxContext decl_ctxt) : base_(base), decl_ctxt_(decl_ctxt) {}

  void visit_mut_ident(ast::Ident& n) override;
  void visit_mut_fn_decl(ast::FnDecl& n) override;
  void visit_mut_fn_expr(ast::FnExpr& n) override;
  void visit_mut_param(ast::Param& n) override;
  void visit_mut_var_declarator(ast::VarDeclarator& n) override;

 private:
  void mark_function(ast::Function& f);

  absl::flat_hash_map<Atom, SyntaxContext> decls_;
  SyntaxContext base_;
  SyntaxContext decl_ctxt_;
  int function_depth_ = 0;
};

// Appends the marked copies of every requested helper's statements, helpers in
// table order. Needs GLOBALS and HELPERS.
void build_inline_helpers(ast::Vec<ast::Stmt>& out);

}  // namespace quarn::helpers
