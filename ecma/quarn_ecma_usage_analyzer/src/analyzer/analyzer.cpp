// The usage analysis walk.
#include "quarn/ecma/usage_analyzer/analyzer.h"

#include "quarn/common/scoped_assign.h"
#include "quarn/ecma/utils/pat_ids.h"
#include "quarn/ecma/visit/visit.h"

namespace quarn::usage_analyzer {
namespace {

enum class DeclKind : uint8_t { Var, Parameter, Function, FunctionExpressionName, Catch, Other };

class Analyzer final : public ast::Visit {
 public:
  explicit Analyzer(SyntaxContext unresolved) : unresolved_(unresolved) {}
  ProgramData data;

  void walk(const ast::Program& p) {
    ScopedAssign top(at_top_level_, true);
    if (const ast::Module* m = p.get_module()) {
      for (const ast::ModuleItem& item : m->body) visit_module_item(item);
    } else {
      for (const ast::Stmt& s : p.as_script().body) visit_stmt(s);
    }
  }

  // Reads.
  void visit_ident(const ast::Ident& id) override { report_usage(id); }

  // Assignment targets (declarations walk their patterns with `in_decl_`).
  void visit_binding_ident(const ast::BindingIdent& b) override {
    if (in_decl_) return;
    report_usage(b.id);
    report_assign(b.id);
  }

  void visit_update_expr(const ast::UpdateExpr& n) override {
    if (n.arg->is_ident()) {
      report_usage(n.arg->as_ident());
      report_assign(n.arg->as_ident());
      return;
    }
    ast::Visit::visit_update_expr(n);
  }

  void visit_call_expr(const ast::CallExpr& n) override {
    if (n.callee.is_expr() && n.callee.as_expr()->is_ident() &&
        n.callee.as_expr()->as_ident().sym == "eval") {
      scope().has_eval_call = true;
      data.top.has_eval_call = true;
    }
    ast::Visit::visit_call_expr(n);
  }

  void visit_with_stmt(const ast::WithStmt& n) override {
    scope().has_with_stmt = true;
    data.top.has_with_stmt = true;
    ast::Visit::visit_with_stmt(n);
  }

  void visit_var_decl(const ast::VarDecl& n) override {
    for (const ast::VarDeclarator& d : n.decls) {
      if (d.init) visit_expr(**d.init);
      declare_pat(d.name, DeclKind::Var, d.init.has_value());
    }
  }

  void visit_for_in_stmt(const ast::ForInStmt& n) override {
    visit_for_head(n.left);
    visit_expr(*n.right);
    visit_loop_body(*n.body);
  }
  void visit_for_of_stmt(const ast::ForOfStmt& n) override {
    visit_for_head(n.left);
    visit_expr(*n.right);
    visit_loop_body(*n.body);
  }

  void visit_fn_decl(const ast::FnDecl& n) override {
    declare(n.ident, DeclKind::Function, true);
    visit_function(*n.function);
  }
  void visit_fn_expr(const ast::FnExpr& n) override {
    if (n.ident) declare(*n.ident, DeclKind::FunctionExpressionName, true);
    visit_function(*n.function);
  }
  void visit_class_decl(const ast::ClassDecl& n) override {
    declare(n.ident, DeclKind::Other, true);
    visit_class(*n.class_);
  }
  void visit_class_expr(const ast::ClassExpr& n) override {
    if (n.ident) declare(*n.ident, DeclKind::Other, true);
    visit_class(*n.class_);
  }

  void visit_function(const ast::Function& n) override {
    ScopedAssign depth(function_depth_, function_depth_ + 1);
    ScopedAssign top(at_top_level_, false);
    ScopedAssign ctxt(scope_ctxt_, n.ctxt.value);
    ast::Visit::visit_function(n);
  }
  void visit_arrow_expr(const ast::ArrowExpr& n) override {
    ScopedAssign depth(function_depth_, function_depth_ + 1);
    ScopedAssign top(at_top_level_, false);
    ScopedAssign ctxt(scope_ctxt_, n.ctxt.value);
    for (const ast::Pat& p : n.params) declare_pat(p, DeclKind::Parameter, false);
    visit_block_stmt_or_expr(*n.body);
  }
  void visit_constructor(const ast::Constructor& n) override {
    ScopedAssign depth(function_depth_, function_depth_ + 1);
    ScopedAssign top(at_top_level_, false);
    ScopedAssign ctxt(scope_ctxt_, n.ctxt.value);
    ast::Visit::visit_constructor(n);
  }
  void visit_getter_prop(const ast::GetterProp& n) override {
    ScopedAssign depth(function_depth_, function_depth_ + 1);
    ScopedAssign top(at_top_level_, false);
    ast::Visit::visit_getter_prop(n);
  }
  void visit_setter_prop(const ast::SetterProp& n) override {
    ScopedAssign depth(function_depth_, function_depth_ + 1);
    ScopedAssign top(at_top_level_, false);
    visit_prop_name(n.key);
    declare_pat(*n.param, DeclKind::Parameter, false);
    if (n.body) visit_block_stmt(*n.body);
  }
  void visit_param(const ast::Param& n) override {
    visit_decorators(n.decorators);
    declare_pat(n.pat, DeclKind::Parameter, false);
  }
  void visit_catch_clause(const ast::CatchClause& n) override {
    if (n.param) declare_pat(*n.param, DeclKind::Catch, true);
    visit_block_stmt(n.body);
  }
  void visit_block_stmt(const ast::BlockStmt& n) override {
    ScopedAssign top(at_top_level_, false);
    ast::Visit::visit_block_stmt(n);
  }

  void visit_import_decl(const ast::ImportDecl& n) override {
    for (const ast::ImportSpecifier& s : n.specifiers) {
      const ast::Ident& local = s.is_named()     ? s.as_named().local
                                : s.is_default() ? s.as_default().local
                                                 : s.as_namespace().local;
      declare(local, DeclKind::Other, true);
    }
  }

  void visit_export_decl(const ast::ExportDecl& n) override {
    ScopedAssign exported(exporting_, true);
    ast::Visit::visit_export_decl(n);
  }

  // Labels are not variables.
  void visit_labeled_stmt(const ast::LabeledStmt& n) override { visit_stmt(*n.body); }
  void visit_break_stmt(const ast::BreakStmt&) override {}
  void visit_continue_stmt(const ast::ContinueStmt&) override {}

 private:
  ScopeData& scope() { return data.scopes[scope_ctxt_]; }

  void visit_for_head(const ast::ForHead& head) override {
    if (head.is_var_decl()) {
      for (const ast::VarDeclarator& d : head.as_var_decl()->decls) {
        ScopedAssign for_head(in_for_head_, true);
        declare_pat(d.name, DeclKind::Var, true);
      }
    } else {
      ast::Visit::visit_for_head(head);
    }
  }
  void visit_loop_body(const ast::Stmt& body) { visit_stmt(body); }

  void report_usage(const ast::Ident& id) {
    if (id.sym == "arguments") {
      scope().used_arguments = true;
      data.top.used_arguments = true;
    }
    auto [it, inserted] = data.vars.try_emplace(ast::to_id(id));
    VarUsage& v = it->second;
    if (inserted) v.used_before_declaration = id.ctxt != unresolved_;
    ++v.reference_count;
    auto depth = declared_depth_.find(ast::to_id(id));
    if (depth != declared_depth_.end() && depth->second < function_depth_)
      v.used_in_other_function = true;
  }

  void report_assign(const ast::Ident& id) {
    VarUsage& v = data.vars[ast::to_id(id)];
    ++v.assignment_count;
    if (v.assignment_count > 1) v.reassigned = true;
  }

  void declare(const ast::Ident& id, DeclKind kind, bool has_init) {
    VarUsage& v = data.vars[ast::to_id(id)];
    v.declared = true;
    ++v.declaration_count;
    if (has_init) {
      ++v.assignment_count;
      if (v.assignment_count > 1) v.reassigned = true;
    }
    v.is_parameter |= kind == DeclKind::Parameter;
    v.is_function_declaration |= kind == DeclKind::Function;
    v.is_function_expression_name |= kind == DeclKind::FunctionExpressionName;
    v.is_catch_parameter |= kind == DeclKind::Catch;
    v.is_for_head_declaration |= in_for_head_;
    v.exported |= exporting_;
    v.at_top_level |= at_top_level_;
    declared_depth_.try_emplace(ast::to_id(id), function_depth_);
  }

  // Declares the names of a binding pattern, then walks its default values
  // and computed keys as reads.
  void declare_pat(const ast::Pat& pat, DeclKind kind, bool has_init) {
    utils::for_each_pat_binding_ident(pat,
                                      [&](const ast::Ident& id) { declare(id, kind, has_init); });
    ScopedAssign decl(in_decl_, true);
    visit_pat(pat);
  }

  SyntaxContext unresolved_;
  absl::flat_hash_map<ast::Id, uint32_t> declared_depth_;
  uint32_t function_depth_ = 0;
  uint32_t scope_ctxt_ = 0;
  bool in_decl_ = false;
  bool in_for_head_ = false;
  bool at_top_level_ = false;
  bool exporting_ = false;
};

}  // namespace

ProgramData analyze_usage(const ast::Program& program, SyntaxContext unresolved) {
  Analyzer a(unresolved);
  a.walk(program);
  return std::move(a.data);
}

}  // namespace quarn::usage_analyzer
