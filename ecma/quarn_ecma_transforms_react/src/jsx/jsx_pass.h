#pragma once
// The state of the JSX pass for one compilation, and its lowering of elements
// and fragments into calls of the classic or the automatic runtime.

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "expr_walk.h"
#include "passes.h"
#include "quarn/common/comments.h"
#include "quarn/common/source_map.h"
#include "quarn/ecma/transforms/react/jsx.h"
#include "quarn/ecma/visit/visit.h"

namespace quarn::transforms::react {

struct JsxPass {
  std::optional<SingleThreadedComments> comments;  // copies share the store
  std::shared_ptr<SourceMap> cm;
  std::string import_source;
  // Null until first used while `pragmas_waiting`, the option's text then in the `_text` beside
  // it (empty for the default): read them through jsx_pragma and jsx_pragma_frag.
  ast::Box<ast::Expr> pragma;
  ast::Box<ast::Expr> pragma_frag;
  std::string pragma_text;
  std::string pragma_frag_text;
  bool pragmas_waiting = false;
  // The runtime's names, made on first use and imported at the end of the file.
  std::optional<ast::Ident> jsx_local;
  std::optional<ast::Ident> jsxs_local;
  std::optional<ast::Ident> create_element_local;
  std::optional<ast::Ident> fragment_local;
  Mark top_level_mark;
  Mark unresolved_mark;
  // Where the program starts: the comments there print before the runtime
  // import that goes first, so a call there needs a position of its own.
  BytePos program_start;
  JsxRuntime runtime = JsxRuntime::Classic;
  bool development = false;
  bool throw_if_namespace = true;

  Comments* comments_store() { return comments ? &*comments : nullptr; }
};

// Parses the pragmas of the config (which may stop the compilation).
JsxPass make_jsx_pass(std::shared_ptr<SourceMap> cm, std::optional<SingleThreadedComments> comments,
                      const ReactConfig& config, Mark top_level_mark, Mark unresolved_mark);

// The pragmas of the classic runtime, built on first use.
const ast::Box<ast::Expr>& jsx_pragma(JsxPass& pass);
const ast::Box<ast::Expr>& jsx_pragma_frag(JsxPass& pass);

// Reads the directives in the leading comments at `pos` (putting them back) and
// applies them; true when one was found.
bool jsx_apply_comment_directives(JsxPass& pass, BytePos pos);

ast::Expr lower_jsx_element(JsxPass& pass, ast::JSXElement element);
ast::Expr lower_jsx_fragment(JsxPass& pass, ast::JSXFragment fragment);
bool has_key_after_spread(const ast::Vec<ast::JSXAttrOrSpread>& attrs);

// The whole-program pass: directives, lowering, then the runtime's imports or
// requires.
class JsxLowering final : public ExprWalk {
 public:
  explicit JsxLowering(JsxPass pass) : pass_(std::move(pass)) {}
  // Makes the pass in place (it is large, and one is made per compilation).
  JsxLowering(std::shared_ptr<SourceMap> cm, std::optional<SingleThreadedComments> comments,
              const ReactConfig& config, Mark top_level_mark, Mark unresolved_mark)
      : pass_(make_jsx_pass(std::move(cm), std::move(comments), config, top_level_mark,
                            unresolved_mark)) {}
  JsxPass& pass() { return pass_; }
  // Whether the program, once lowered, holds a call the display-name pass would change; the walk
  // meets every expression of the result, so without one that pass can be left out.
  bool saw_class_factory_call() const { return saw_class_factory_call_; }

  // Pure annotations are added as this walk meets the calls of its result, as `pure` would add
  // them walking the program after it.
  void annotate_pure_calls(PureAnnotations& pure) { pure_ = &pure; }
  // The starts of the JSX expressions of the next program as parsed, ascending, its spans
  // nesting as parsed: the walk then passes over statements that hold none and no call it acts
  // on. None: it walks all.
  void read_jsx_starts(std::optional<std::span<const uint32_t>> starts) { jsx_starts_ = starts; }

  void visit_mut_module(ast::Module& n) override;
  void visit_mut_script(ast::Script& n) override;
  void visit_mut_expr(ast::Expr& n) override;
  void visit_mut_call_expr(ast::CallExpr& n) override;
  void visit_mut_module_items(ast::Vec<ast::ModuleItem>& n) override;
  void visit_mut_stmts(ast::Vec<ast::Stmt>& n) override;

 private:
  JsxPass pass_;
  bool saw_class_factory_call_ = false;
  PureAnnotations* pure_ = nullptr;
  bool pure_on_ = false;
  std::optional<std::span<const uint32_t>> jsx_starts_;
  std::vector<CalleeRoot> callee_roots_;
  CallFinder calls_;
  // Sets `marks_` for the program spanning `span`, where its text can tell.
  void start_marks(Span span);
};

}  // namespace quarn::transforms::react
