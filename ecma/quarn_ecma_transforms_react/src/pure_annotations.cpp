#include <type_traits>

#include "passes.h"
#include "quarn/common/hygiene.h"

namespace quarn::transforms::react {

bool is_pure_react_callee(std::string_view module, std::string_view name) {
  if (module == "react")
    return name == "memo" || name == "lazy" || name == "createRef" || name == "forwardRef" ||
           name == "cloneElement" || name == "createContext" || name == "createElement" ||
           name == "createFactory" || name == "isValidElement";
  if (module == "react-dom") return name == "createPortal";
  return false;
}

void PureAnnotations::visit_mut_module(ast::Module& n) {
  for (const ast::ModuleItem& item : n.body) {
    const ast::ModuleDecl* decl = item.get_module_decl();
    const ast::ImportDecl* import = decl ? decl->get_import() : nullptr;
    if (!import || (import->src->value != "react" && import->src->value != "react-dom")) continue;
    Atom module = import->src->value;
    for (const ast::ImportSpecifier& s : import->specifiers) {
      switch (s.kind()) {
        case ast::ImportSpecifier::Kind::Named: {
          const ast::ImportNamedSpecifier& named = s.as_named();
          const ast::Ident* imported = named.imported ? named.imported->get_ident() : nullptr;
          imports_[ast::to_id(named.local)] = {module, imported ? imported->sym : named.local.sym};
          break;
        }
        case ast::ImportSpecifier::Kind::Default:
          imports_[ast::to_id(s.as_default().local)] = {module, Atom("default")};
          break;
        case ast::ImportSpecifier::Kind::Namespace:
          imports_[ast::to_id(s.as_namespace().local)] = {module, Atom("*")};
          break;
      }
    }
  }
  if (imports_.empty()) return;
  ast::visit_mut_children_with(n, *this);
}

bool PureAnnotations::is_pure_call(const ast::CallExpr& n) const {
  const ast::Box<ast::Expr>* callee = n.callee.get_expr();
  if (!callee) return false;
  if (const ast::Ident* id = (*callee)->get_ident()) {
    auto it = imports_.find(ast::to_id(*id));
    return it != imports_.end() &&
           is_pure_react_callee(it->second.first.str(), it->second.second.str());
  }
  const ast::MemberExpr* m = (*callee)->get_member();
  if (!m) return false;
  const ast::Ident* obj = m->obj->get_ident();
  const ast::IdentName* prop = m->prop.get_ident();
  if (!obj || !prop) return false;
  auto it = imports_.find(ast::to_id(*obj));
  if (it == imports_.end()) return false;
  if (it->second.second != "default" && it->second.second != "*") return false;
  return is_pure_react_callee(it->second.first.str(), prop->sym.str());
}

bool is_pure_text(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '*')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '*')) text.remove_suffix(1);
  return text == "#__PURE__" || text == "@__PURE__";
}

// `x; /*#__PURE__*/ f()`: the annotation is the trailing comment of `x;`.
bool PureAnnotations::annotated_before(BytePos lo) const {
  if (lo != stmt_lo_ || prev_hi_.value == 0) return false;
  std::optional<CommentList> list = comments_->get_trailing_comments(prev_hi_);
  if (!list || list->empty()) return false;
  const Comment& last = list->back();
  return last.kind == CommentKind::Block && is_pure_text(last.text.str());
}

template <class T>
void PureAnnotations::walk_list(ast::Vec<T>& list) {
  BytePos saved_lo = stmt_lo_, saved_hi = prev_hi_;
  prev_hi_ = BytePos();
  for (T& item : list) {
    stmt_lo_ = ast::span_lo(item);
    if constexpr (std::is_same_v<T, ast::Stmt>)
      visit_mut_stmt(item);
    else
      visit_mut_module_item(item);
    prev_hi_ = ast::span_of(item).hi;
  }
  stmt_lo_ = saved_lo;
  prev_hi_ = saved_hi;
}

void PureAnnotations::visit_mut_module_items(ast::Vec<ast::ModuleItem>& items) {
  walk_list(items);
}

void PureAnnotations::visit_mut_stmts(ast::Vec<ast::Stmt>& stmts) {
  walk_list(stmts);
}

void PureAnnotations::visit_mut_call_expr(ast::CallExpr& n) {
  if (comments_ && is_pure_call(n) && !annotated_before(n.span.lo)) {
    if (n.span.lo.value == 0) n.span.lo = dummy_with_cmt().lo;
    comments_->add_pure_comment(n.span.lo);
  }
  ast::visit_mut_children_with(n, *this);
}

}  // namespace quarn::transforms::react
