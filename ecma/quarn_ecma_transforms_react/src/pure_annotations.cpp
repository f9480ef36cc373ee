/*
 * Marks calls of listed React functions with the pure comment by matching their callees against
 * the module's imports. `begin_module` has to run first, because it fills the import table that
 * `check_call` and `add_callee_roots` read. `walk_list` keeps the statement positions by which a
 * call that already has the comment is recognized. `visit_mut_module` runs this sequence itself;
 * another walk can use the same methods in the same order and close with `end_module`.
 */
#include <algorithm>
#include <span>
#include <string_view>
#include <type_traits>

#include "passes.h"
#include "quarn/common/hygiene.h"
#include "util.h"

namespace quarn::transforms::react {

namespace {

// Made once for the process: atoms made during a compilation are interned anew in each.
const Atom kDefault("default");
const Atom kStar("*");

}  // namespace

namespace {

constexpr std::string_view kReactPure[] = {
    "memo",          "lazy",          "createRef",     "forwardRef",     "cloneElement",
    "createContext", "createElement", "createFactory", "isValidElement",
};
constexpr std::string_view kReactDomPure[] = {"createPortal"};

}  // namespace

std::span<const std::string_view> pure_react_members(std::string_view module) {
  if (module == "react") return kReactPure;
  if (module == "react-dom") return kReactDomPure;
  return {};
}

bool is_pure_react_callee(std::string_view module, std::string_view name) {
  std::span<const std::string_view> members = pure_react_members(module);
  return std::find(members.begin(), members.end(), name) != members.end();
}

// Resets what the last module left, so one instance can serve several modules in turn.
bool PureAnnotations::begin_module(const ast::Module& n) {
  imports_.clear();
  import_names_ = 0;
  waiting_ = nullptr;
  first_item_ = directive_count(n.body);
  if (!comments_) return false;
  for (const ast::ModuleItem& item : n.body) {
    const ast::ModuleDecl* decl = item.get_module_decl();
    const ast::ImportDecl* import = decl ? decl->get_import() : nullptr;
    if (!import || (import->src->value != "react" && import->src->value != "react-dom")) continue;
    Atom module = import->src->value;
    for (const ast::ImportSpecifier& s : import->specifiers) {
      switch (s.kind()) {
        case ast::ImportSpecifier::Kind::Named: {
          const ast::ImportNamedSpecifier& named = s.as_named();
          // `import { memo as m }` stores `m` with the name `memo`; a plain `import { memo }` has
          // no `imported` and is stored under its local name.
          const ast::Ident* imported = named.imported ? named.imported->get_ident() : nullptr;
          add_import(named.local, module, imported ? imported->sym : named.local.sym);
          break;
        }
        case ast::ImportSpecifier::Kind::Default:
          add_import(s.as_default().local, module, kDefault);
          break;
        case ast::ImportSpecifier::Kind::Namespace:
          add_import(s.as_namespace().local, module, kStar);
          break;
      }
    }
  }
  // Imports that can never match count too: `import { useState } from "react"` alone still gives
  // true, and the calls are sorted out in `is_pure_call`.
  return !imports_.empty();
}

void PureAnnotations::add_callee_roots(std::vector<CalleeRoot>& out) const {
  for (const auto& [local, from] : imports_) {
    // `import { default as R }` is recorded with the name `default`, so it takes this branch like
    // `import R`. Such roots carry the members to look for; a named import is itself the function
    // and gets an empty list.
    if (from.second == kDefault || from.second == kStar) {
      std::span<const std::string_view> members = pure_react_members(from.first.str());
      if (!members.empty()) out.push_back({local.sym.str(), members});
    } else if (is_pure_react_callee(from.first.str(), from.second.str())) {
      out.push_back({local.sym.str(), {}});
    }
  }
}

void PureAnnotations::end_module(bool imports_inserted) {
  // The waiting call was skipped because a comment after the last directive already marks it.
  // Imports put between the two part them, so the call needs its own mark. `waiting_` points into
  // the tree, so the node must not have moved since the walk.
  if (imports_inserted && waiting_) annotate(*waiting_);
  waiting_ = nullptr;
}

void PureAnnotations::visit_mut_module(ast::Module& n) {
  if (!begin_module(n)) return;
  ast::visit_mut_children_with(n, *this);
  end_module(false);
}

bool PureAnnotations::is_pure_call(const ast::CallExpr& n) const {
  const ast::Box<ast::Expr>* callee = n.callee.get_expr();
  if (!callee) return false;
  if (const ast::Ident* id = (*callee)->get_ident()) {
    // A clear bit proves the name is not imported; a set bit may be a collision, so the lookup
    // below still decides.
    if (!may_be_import(id->sym)) return false;
    auto it = imports_.find(ast::to_id(*id));
    return it != imports_.end() &&
           is_pure_react_callee(it->second.first.str(), it->second.second.str());
  }
  const ast::MemberExpr* m = (*callee)->get_member();
  if (!m) return false;
  const ast::Ident* obj = m->obj->get_ident();
  const ast::IdentName* prop = m->prop.get_ident();
  if (!obj || !prop || !may_be_import(obj->sym)) return false;
  auto it = imports_.find(ast::to_id(*obj));
  if (it == imports_.end()) return false;
  // With `import * as R from "react"`, `R.memo(f)` passes here and `memo` is checked next. With
  // `import { memo }`, `memo.x()` stops here, since the member belongs to the imported value and
  // not to the module.
  if (it->second.second != kDefault && it->second.second != kStar) return false;
  return is_pure_react_callee(it->second.first.str(), prop->sym.str());
}

bool is_pure_text(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '*')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '*')) text.remove_suffix(1);
  return text == "#__PURE__" || text == "@__PURE__";
}

// `x; /*#__PURE__*/ f()`: the annotation is the trailing comment of `x;`.
bool PureAnnotations::annotated_before(BytePos lo) const {
  // In `const a = f()` the call starts after its statement, so a comment before the statement is
  // not its own. A zero `prev_hi_` means the first item of a list, with nothing before it.
  if (lo != stmt_lo_ || prev_hi_.value == 0) return false;
  std::optional<CommentList> list = comments_->get_trailing_comments(prev_hi_);
  if (!list || list->empty()) return false;
  const Comment& last = list->back();
  return last.kind == CommentKind::Block && is_pure_text(last.text.str());
}

void PureAnnotations::visit_mut_module_items(ast::Vec<ast::ModuleItem>& items) {
  walk_list(items, [this](ast::ModuleItem& item) { visit_mut_module_item(item); });
}

void PureAnnotations::visit_mut_stmts(ast::Vec<ast::Stmt>& stmts) {
  walk_list(stmts, [this](ast::Stmt& stmt) { visit_mut_stmt(stmt); });
}

void PureAnnotations::annotate(ast::CallExpr& n) {
  // Comments are stored by position, so a call without one is given a position first.
  if (n.span.lo.value == 0) n.span.lo = dummy_with_cmt().lo;
  comments_->add_pure_comment(n.span.lo);
}

void PureAnnotations::check_call(ast::CallExpr& n) {
  if (!comments_ || !is_pure_call(n)) return;
  if (annotated_before(n.span.lo)) {
    // Only the first item after the directives can be cut off from its comment by inserted
    // imports, so no other call has to be remembered.
    if (at_first_item_) waiting_ = &n;
    return;
  }
  annotate(n);
}

void PureAnnotations::visit_mut_call_expr(ast::CallExpr& n) {
  check_call(n);
  walk_call(n);
}

}  // namespace quarn::transforms::react
