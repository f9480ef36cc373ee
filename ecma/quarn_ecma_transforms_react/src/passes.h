#pragma once
// The passes of the React group other than JSX lowering, each over a whole
// program.

#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include <absl/container/flat_hash_map.h>

#include "expr_walk.h"
#include "jsx/call_marks.h"
#include "quarn/common/comments.h"
#include "quarn/common/source_map.h"
#include "quarn/ecma/ast/ast.h"
#include "quarn/ecma/visit/visit.h"

namespace quarn::transforms::react {

// Development: `__source` with the file, line and column of each element.
class JsxSrc final : public ast::VisitMut {
 public:
  JsxSrc(std::shared_ptr<SourceMap> cm, bool development)
      : cm_(std::move(cm)), development_(development) {}
  void visit_mut_jsx_opening_element(ast::JSXOpeningElement& n) override;

 private:
  std::shared_ptr<SourceMap> cm_;
  bool development_;
};

// Development: `__self` holding `this`. It never enters attribute values.
class JsxSelf final : public ast::VisitMut {
 public:
  explicit JsxSelf(bool development) : development_(development) {}
  void visit_mut_jsx_opening_element(ast::JSXOpeningElement& n) override;

 private:
  bool development_;
};

// `createReactClass(...)` or `React.createClass(...)`: the only calls the display-name pass
// changes.
bool is_class_factory_call(const ast::CallExpr& call);

// `displayName` for class components made by createReactClass or
// React.createClass, from the name the result is stored under.
class DisplayName final : public ast::VisitMut {
 public:
  void visit_mut_var_declarator(ast::VarDeclarator& n) override;
  void visit_mut_assign_expr(ast::AssignExpr& n) override;
  void visit_mut_prop(ast::Prop& n) override;
  void visit_mut_module_decl(ast::ModuleDecl& n) override;
};

// The pure annotation on calls of side-effect-free functions imported from
// "react" and "react-dom".
class PureAnnotations final : public ExprWalk {
 public:
  explicit PureAnnotations(std::optional<SingleThreadedComments> comments)
      : comments_(std::move(comments)) {}
  void visit_mut_module(ast::Module& n) override;
  void visit_mut_script(ast::Script&) override {}
  void visit_mut_call_expr(ast::CallExpr& n) override;
  void visit_mut_module_items(ast::Vec<ast::ModuleItem>& items) override;
  void visit_mut_stmts(ast::Vec<ast::Stmt>& stmts) override;

  // The JSX walk meets every call of the program it leaves, so it annotates them as it goes
  // through these instead of a second walk. `begin_module` reads the imports and is false when
  // no call can be annotated; `walk_list` goes through a statement list (each item handed to
  // `visit`), `check_call` annotates a call; `end_module` is told whether imports were put
  // after the directives, as if they had been there for the walk.
  bool begin_module(const ast::Module& n);
  void check_call(ast::CallExpr& n);
  template <class T, class Visit>
  void walk_list(ast::Vec<T>& list, const Visit& visit);
  void end_module(bool imports_inserted);
  // After `begin_module`: the local names the calls this annotates start with.
  void add_callee_roots(std::vector<CalleeRoot>& out) const;

 private:
  bool is_pure_call(const ast::CallExpr& n) const;
  bool annotated_before(BytePos lo) const;
  void annotate(ast::CallExpr& n);
  // The start of the statement being walked and the end of the one before:
  // a comment after that one's `;` on its line is kept as its trailing comment.
  BytePos stmt_lo_;
  BytePos prev_hi_;
  uint32_t depth_ = 0;
  // The first top-level item after the directives: imports inserted there would stand
  // before it, so its call's annotation waits for `end_module`.
  uint32_t first_item_ = 0;
  bool at_first_item_ = false;
  ast::CallExpr* waiting_ = nullptr;
  std::optional<SingleThreadedComments> comments_;
  // Local binding -> (module, imported name: the export, "default" or "*").
  absl::flat_hash_map<ast::Id, std::pair<Atom, Atom>> imports_;
  // A bit per name of `imports_`: most callees are none of them, known without a lookup.
  uint64_t import_names_ = 0;
  // From the atom's address: the callee's text is not read.
  static uint64_t name_bit(Atom sym) { return uint64_t{1} << (absl::Hash<Atom>{}(sym) >> 58); }
  bool may_be_import(Atom sym) const { return (import_names_ & name_bit(sym)) != 0; }
  void add_import(const ast::Ident& local, Atom module, Atom imported) {
    imports_[ast::to_id(local)] = {module, imported};
    import_names_ |= name_bit(local.sym);
  }
};

template <class T, class Visit>
void PureAnnotations::walk_list(ast::Vec<T>& list, const Visit& visit) {
  BytePos saved_lo = stmt_lo_, saved_hi = prev_hi_;
  bool saved_first = at_first_item_;
  bool top = depth_++ == 0;
  prev_hi_ = BytePos();
  for (uint32_t i = 0; i < list.size(); ++i) {
    T& item = list[i];
    stmt_lo_ = ast::span_lo(item);
    at_first_item_ = top && i == first_item_;
    visit(item);
    prev_hi_ = ast::span_of(item).hi;
  }
  --depth_;
  stmt_lo_ = saved_lo;
  prev_hi_ = saved_hi;
  at_first_item_ = saved_first;
}

bool is_pure_react_callee(std::string_view module, std::string_view name);
// The members of a default or namespace import of `module` whose calls get the annotation.
std::span<const std::string_view> pure_react_members(std::string_view module);

}  // namespace quarn::transforms::react
