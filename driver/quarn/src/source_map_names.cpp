#include "quarn/driver/source_map_names.h"

#include <algorithm>

#include "quarn/common/internal_error.h"
#include "quarn/ecma/ast/deep.h"
#include "quarn/ecma/visit/leaves.h"
#include "quarn/ecma/visit/no_types.h"

namespace quarn::driver {

namespace {

// A list of a larger room is freed rather than kept.
constexpr size_t kMaxKeptBytes = size_t{4} << 20;
thread_local std::vector<SourceMapNames::Item> kept_items;

}  // namespace

SourceMapNames::SourceMapNames() : items_(std::move(kept_items)) {
  kept_items = {};
  items_.clear();
}

SourceMapNames::~SourceMapNames() {
  if (items_.capacity() * sizeof(Item) > kMaxKeptBytes ||
      items_.capacity() <= kept_items.capacity())
    return;
  kept_items = std::move(items_);
}

void SourceMapNames::finish() {
  if (sorted_) return;
  // Stable: of the names at one position the last added stays last, and wins.
  auto before = [](const Item& a, const Item& b) { return a.first.value < b.first.value; };
  // The walk meets names nearly in order, so most are moved into place one
  // by one; a name passes only names after it, so that equal positions keep
  // their order even when the moves run out and the sort finishes the work.
  size_t moves = 4 * items_.size() + 64;
  // The lowest place a name moved to: an equal pair lies no further back
  // than the place before it (the names before that were in order, one a
  // position).
  size_t lowest = first_unsorted_;
  for (size_t i = first_unsorted_; i < items_.size() && moves != 0; ++i) {
    if (!before(items_[i], items_[i - 1])) continue;
    Item item = items_[i];
    size_t j = i;
    for (; j > 0 && moves != 0 && before(item, items_[j - 1]); --j, --moves)
      items_[j] = items_[j - 1];
    items_[j] = item;
    lowest = std::min(lowest, j);
  }
  if (moves == 0) {
    std::stable_sort(items_.begin(), items_.end(), before);
    lowest = 0;
  }
  size_t out = lowest == 0 ? 0 : lowest - 1;
  for (size_t i = out; i < items_.size(); ++i) {
    if (i + 1 < items_.size() && items_[i + 1].first == items_[i].first) continue;
    items_[out++] = items_[i];
  }
  items_.resize(out);
  sorted_ = true;
}

const SourceMapNames::Item* SourceMapNames::find(BytePos pos) const {
  auto it = std::lower_bound(items_.begin(), items_.end(), pos.value,
                             [](const Item& a, uint32_t p) { return a.first.value < p; });
  return it != items_.end() && it->first == pos ? &*it : nullptr;
}

const Atom& SourceMapNames::at(BytePos pos) const {
  const Item* item = find(pos);
  if (!item) internal_error("no source-map name at " + pos.to_debug_string());
  return item->second;
}

namespace {

// Type syntax names nothing that survives into the output; literals and the
// text of templates name nothing at all.
//
// The generic walk reaches an identifier through a call for its union, a
// stack check and a call for the identifier itself; the unions that hold most
// identifiers take them here at once, in the walk's order, and leave every
// other member to the walk.
class SourceMapNameCollector final : public ast::LeafSkippingVisit<ast::NoTypesVisit> {
 public:
  explicit SourceMapNameCollector(SourceMapNames& names) : names_(names) {}

  void visit_ident(const ast::Ident& n) override { names_.add(n.span.lo, n.sym); }
  void visit_ident_name(const ast::IdentName& n) override { names_.add(n.span.lo, n.sym); }
  void visit_expr(const ast::Expr& n) override {
    switch (n.kind()) {
      case ast::Expr::Kind::Ident:
        visit_ident(n.as_ident());
        return;
      case ast::Expr::Kind::Lit:
      case ast::Expr::Kind::This:
        return;
      case ast::Expr::Kind::Member: {
        const ast::MemberExpr& m = n.as_member();
        if (m.obj->kind() == ast::Expr::Kind::Ident) {
          visit_ident(m.obj->as_ident());
          visit_member_prop(m.prop);
        } else {
          ast::deep([&] {
            visit_expr(*m.obj);
            visit_member_prop(m.prop);
          });
        }
        return;
      }
      // The commonest nodes that hold expressions, entered here rather than
      // through the generic walk's union call (the stack check kept).
      case ast::Expr::Kind::Call:
        ast::deep([&] { visit_call_expr(n.as_call()); });
        return;
      case ast::Expr::Kind::Bin:
        ast::deep([&] {
          const ast::BinExpr& b = n.as_bin();
          visit_expr(*b.left);
          visit_expr(*b.right);
        });
        return;
      case ast::Expr::Kind::Cond:
        ast::deep([&] {
          const ast::CondExpr& c = n.as_cond();
          visit_expr(*c.test);
          visit_expr(*c.cons);
          visit_expr(*c.alt);
        });
        return;
      case ast::Expr::Kind::Paren:
        ast::deep([&] { visit_expr(*n.as_paren().expr); });
        return;
      case ast::Expr::Kind::Unary:
        ast::deep([&] { visit_expr(*n.as_unary().arg); });
        return;
      case ast::Expr::Kind::Assign:
        ast::deep([&] { visit_assign_expr(n.as_assign()); });
        return;
      case ast::Expr::Kind::Fn:
        ast::deep([&] {
          const ast::FnExpr& f = n.as_fn();
          if (f.ident) visit_ident(*f.ident);
          visit_function(*f.function);
        });
        return;
      case ast::Expr::Kind::New:
        ast::deep([&] {
          const ast::NewExpr& e = n.as_new();
          visit_expr(*e.callee);
          if (e.args) visit_expr_or_spreads(*e.args);
        });
        return;
      case ast::Expr::Kind::Object:
        ast::deep([&] { visit_prop_or_spreads(n.as_object().props); });
        return;
      default:
        break;
    }
    ast::visit_children_with(n, *this);
  }
  // A name or a member as the target, mostly.
  void visit_assign_expr(const ast::AssignExpr& n) override {
    if (n.left.kind() == ast::AssignTarget::Kind::Simple) {
      const ast::SimpleAssignTarget& t = n.left.as_simple();
      if (t.kind() == ast::SimpleAssignTarget::Kind::Ident) {
        visit_ident(t.as_ident().id);
      } else if (t.kind() == ast::SimpleAssignTarget::Kind::Member) {
        const ast::MemberExpr& m = t.as_member();
        visit_expr(*m.obj);
        visit_member_prop(m.prop);
      } else {
        visit_simple_assign_target(t);
      }
    } else {
      visit_assign_target(n.left);
    }
    visit_expr(*n.right);
  }
  // Declarations of functions and variables go to their members at once
  // (those leave out what is only declared).
  void visit_decl(const ast::Decl& n) override {
    switch (n.kind()) {
      case ast::Decl::Kind::Fn:
        visit_fn_decl(n.as_fn());
        return;
      case ast::Decl::Kind::Var:
        visit_var_decl(*n.as_var());
        return;
      default:
        ast::visit_children_with(n, *this);
    }
  }
  void visit_expr_or_spread(const ast::ExprOrSpread& n) override { visit_expr(*n.expr); }
  void visit_expr_or_spreads(const ast::Vec<ast::ExprOrSpread>& n) override {
    for (const ast::ExprOrSpread& x : n) visit_expr(*x.expr);
  }
  void visit_callee(const ast::Callee& n) override {
    if (n.kind() == ast::Callee::Kind::Expr)
      visit_expr(*n.as_expr());
    else
      ast::visit_children_with(n, *this);
  }
  void visit_stmt(const ast::Stmt& n) override {
    switch (n.kind()) {
      case ast::Stmt::Kind::Expr:
        visit_expr(*n.as_expr().expr);
        return;
      case ast::Stmt::Kind::Return:
        if (const auto& arg = n.as_return().arg) visit_expr(**arg);
        return;
      case ast::Stmt::Kind::Block:
        ast::deep([&] { visit_stmts(n.as_block().stmts); });
        return;
      case ast::Stmt::Kind::Decl:
        ast::deep([&] { visit_decl(n.as_decl()); });
        return;
      case ast::Stmt::Kind::If:
        ast::deep([&] {
          const ast::IfStmt& s = n.as_if();
          visit_expr(*s.test);
          visit_stmt(*s.cons);
          if (s.alt) visit_stmt(**s.alt);
        });
        return;
      default:
        ast::visit_children_with(n, *this);
    }
  }
  void visit_stmts(const ast::Vec<ast::Stmt>& n) override {
    for (const ast::Stmt& x : n) visit_stmt(x);
  }
  void visit_block_stmt(const ast::BlockStmt& n) override { visit_stmts(n.stmts); }
  void visit_pats(const ast::Vec<ast::Pat>& n) override {
    for (const ast::Pat& x : n) visit_pat(x);
  }
  void visit_export_decl(const ast::ExportDecl& n) override { visit_decl(n.decl); }
  void visit_function(const ast::Function& n) override {
    visit_params(n.params);
    if (!n.decorators.empty()) visit_decorators(n.decorators);
    if (n.body) visit_block_stmt(*n.body);
  }
  void visit_arrow_expr(const ast::ArrowExpr& n) override {
    visit_pats(n.params);
    visit_block_stmt_or_expr(*n.body);
  }
  void visit_prop(const ast::Prop& n) override {
    switch (n.kind()) {
      case ast::Prop::Kind::Shorthand:
        visit_ident(n.as_shorthand());
        return;
      case ast::Prop::Kind::KeyValue: {
        const ast::KeyValueProp& kv = n.as_key_value();
        visit_prop_name(kv.key);
        visit_expr(*kv.value);
        return;
      }
      default:
        ast::visit_children_with(n, *this);
    }
  }
  void visit_prop_or_spreads(const ast::Vec<ast::PropOrSpread>& n) override {
    for (const ast::PropOrSpread& x : n) {
      if (x.kind() == ast::PropOrSpread::Kind::Prop)
        visit_prop(*x.as_prop());
      else
        visit_expr(*x.as_spread().expr);
    }
  }
  void visit_object_pat_props(const ast::Vec<ast::ObjectPatProp>& n) override {
    for (const ast::ObjectPatProp& x : n) {
      switch (x.kind()) {
        case ast::ObjectPatProp::Kind::KeyValue: {
          const ast::KeyValuePatProp& kv = x.as_key_value();
          visit_prop_name(kv.key);
          visit_pat(*kv.value);
          break;
        }
        case ast::ObjectPatProp::Kind::Assign: {
          const ast::AssignPatProp& a = x.as_assign();
          visit_ident(a.key.id);
          if (a.value) visit_expr(**a.value);
          break;
        }
        default:
          visit_object_pat_prop(x);
      }
    }
  }
  // JSX attributes: a name and mostly a text or an expression.
  void visit_jsx_attr_or_spreads(const ast::Vec<ast::JSXAttrOrSpread>& n) override {
    for (const ast::JSXAttrOrSpread& x : n) {
      if (x.kind() != ast::JSXAttrOrSpread::Kind::JSXAttr) {
        visit_jsx_attr_or_spread(x);
        continue;
      }
      const ast::JSXAttr& a = x.as_jsx_attr();
      if (a.name.kind() == ast::JSXAttrName::Kind::Ident)
        visit_ident_name(a.name.as_ident());
      else
        visit_jsx_attr_name(a.name);
      if (a.value) visit_jsx_attr_value(*a.value);
    }
  }
  void visit_jsx_attr_value(const ast::JSXAttrValue& n) override {
    switch (n.kind()) {
      case ast::JSXAttrValue::Kind::Lit:
        return;
      case ast::JSXAttrValue::Kind::JSXExprContainer:
        visit_jsx_expr_container(n.as_jsx_expr_container());
        return;
      default:
        ast::visit_children_with(n, *this);
    }
  }
  void visit_jsx_expr_container(const ast::JSXExprContainer& n) override {
    if (n.expr.kind() == ast::JSXExpr::Kind::Expr) visit_expr(*n.expr.as_expr());
  }
  void visit_member_prop(const ast::MemberProp& n) override {
    if (n.kind() == ast::MemberProp::Kind::Ident)
      visit_ident_name(n.as_ident());
    else
      ast::visit_children_with(n, *this);
  }
  void visit_prop_name(const ast::PropName& n) override {
    if (n.kind() == ast::PropName::Kind::Ident)
      visit_ident_name(n.as_ident());
    else
      ast::visit_children_with(n, *this);
  }
  // A binding's type annotation names nothing.
  void visit_pat(const ast::Pat& n) override {
    if (n.kind() == ast::Pat::Kind::Ident)
      visit_ident(n.as_ident().id);
    else
      ast::visit_children_with(n, *this);
  }
  // Imports and exports, the lists of parameters and declarators, and calls:
  // their fields in the walk's order, without a call for each span.
  void visit_module_items(const ast::Vec<ast::ModuleItem>& n) override {
    for (const ast::ModuleItem& item : n) {
      if (item.kind() == ast::ModuleItem::Kind::Stmt)
        visit_stmt(item.as_stmt());
      else
        visit_module_decl(item.as_module_decl());
    }
  }
  void visit_module_decl(const ast::ModuleDecl& n) override {
    switch (n.kind()) {
      case ast::ModuleDecl::Kind::Import:
        visit_import_decl(n.as_import());
        return;
      case ast::ModuleDecl::Kind::ExportDecl:
        visit_decl(n.as_export_decl().decl);
        return;
      case ast::ModuleDecl::Kind::ExportNamed:
        visit_named_export(n.as_export_named());
        return;
      default:
        ast::visit_children_with(n, *this);
    }
  }
  void visit_import_decl(const ast::ImportDecl& n) override {
    for (const ast::ImportSpecifier& x : n.specifiers) {
      switch (x.kind()) {
        case ast::ImportSpecifier::Kind::Named: {
          const ast::ImportNamedSpecifier& named = x.as_named();
          visit_ident(named.local);
          if (named.imported) visit_module_export_name(*named.imported);
          break;
        }
        case ast::ImportSpecifier::Kind::Default:
          visit_ident(x.as_default().local);
          break;
        case ast::ImportSpecifier::Kind::Namespace:
          visit_ident(x.as_namespace().local);
          break;
      }
    }
    visit_opt_object_lit(n.with);
  }
  void visit_named_export(const ast::NamedExport& n) override {
    for (const ast::ExportSpecifier& x : n.specifiers) {
      switch (x.kind()) {
        case ast::ExportSpecifier::Kind::Named: {
          const ast::ExportNamedSpecifier& named = x.as_named();
          visit_module_export_name(named.orig);
          if (named.exported) visit_module_export_name(*named.exported);
          break;
        }
        case ast::ExportSpecifier::Kind::Default:
          visit_ident(x.as_default().exported);
          break;
        case ast::ExportSpecifier::Kind::Namespace:
          visit_module_export_name(x.as_namespace().name);
          break;
      }
    }
    visit_opt_object_lit(n.with);
  }
  void visit_module_export_name(const ast::ModuleExportName& n) override {
    if (n.kind() == ast::ModuleExportName::Kind::Ident) visit_ident(n.as_ident());
  }
  void visit_params(const ast::Vec<ast::Param>& n) override {
    for (const ast::Param& x : n) {
      if (!x.decorators.empty()) visit_decorators(x.decorators);
      visit_pat(x.pat);
    }
  }
  void visit_var_declarators(const ast::Vec<ast::VarDeclarator>& n) override {
    for (const ast::VarDeclarator& x : n) {
      visit_pat(x.name);
      if (x.init) visit_expr(**x.init);
    }
  }
  void visit_call_expr(const ast::CallExpr& n) override {
    visit_callee(n.callee);
    visit_expr_or_spreads(n.args);
  }
  // A class's heritage is walked before its body, as it is written: the
  // names then come in order and need not be moved into place (a name met
  // after a whole body passes every name of it).
  void visit_class(const ast::Class& n) override {
    visit_decorators(n.decorators);
    visit_opt_expr(n.super_class);
    visit_class_members(n.body);
  }
  void visit_tpl_elements(const ast::Vec<ast::TplElement>&) override {}
  void visit_jsx_text(const ast::JSXText&) override {}

 private:
  SourceMapNames& names_;
};

}  // namespace

void collect_source_map_names(const ast::Program& program, SourceMapNames& names) {
  SourceMapNameCollector collector(names);
  // About a name every 16 bytes of source, or fewer.
  auto reserve = [&](Span span) {
    if (span.hi.value > span.lo.value) names.reserve((span.hi.value - span.lo.value) / 16);
  };
  if (const ast::Module* m = program.get_module()) {
    reserve(m->span);
    collector.visit_module_items(m->body);
  } else {
    reserve(program.as_script().span);
    collector.visit_stmts(program.as_script().body);
  }
  names.finish();
}

}  // namespace quarn::driver
