// The minify driver: the phases in their fixed order.
#include "quarn/ecma/minifier/minifier.h"

#include <type_traits>
#include <vector>

#include "quarn/common/scoped_assign.h"
#include "quarn/common/trace.h"
#include "quarn/ecma/ast/builder.h"
#include "quarn/ecma/minifier/annotations.h"
#include "quarn/ecma/minifier/compressor.h"
#include "quarn/ecma/minifier/global_defs.h"
#include "quarn/ecma/minifier/mangle.h"
#include "quarn/ecma/transforms/optimization/tree_shaker.h"
#include "quarn/ecma/usage_analyzer/analyzer.h"
#include "quarn/ecma/utils/cpu_count.h"
#include "quarn/ecma/utils/parallel.h"
#include "quarn/ecma/utils/pat_ids.h"
#include "quarn/ecma/visit/visit.h"

namespace quarn::minifier {

void Timings::section(std::string name) {
  end_section();
  open_.emplace(std::move(name), std::chrono::steady_clock::now());
}

void Timings::end_section() {
  if (!open_) return;
  done_.emplace_back(std::move(open_->first), std::chrono::steady_clock::now() - open_->second);
  open_.reset();
}

std::size_t light_task_parallel_threshold() {
  static const std::size_t threshold = 100 * utils::cached_cpu_count();
  return threshold;
}

namespace {

bool any_module_decl(const ast::Module& m) {
  for (const ast::ModuleItem& item : m.body)
    if (item.is_module_decl()) return true;
  return false;
}

// `export { ... }` without a source, merged into one at the end; a module
// keeps at least one module declaration.
void merge_exports(ast::Module& m) {
  if (!any_module_decl(m)) return;
  ast::Vec<ast::ExportSpecifier> specifiers;
  uint32_t kept = 0;
  for (uint32_t i = 0; i < m.body.size(); ++i) {
    ast::ModuleItem& item = m.body[i];
    if (item.is_module_decl() && item.as_module_decl().is_export_named()) {
      ast::NamedExport& named = item.as_module_decl().as_export_named();
      if (!named.src) {
        for (ast::ExportSpecifier& s : named.specifiers) specifiers.push_back(std::move(s));
        continue;
      }
    }
    if (kept != i) m.body[kept] = std::move(item);
    ++kept;
  }
  m.body.truncate(kept);
  if (!specifiers.empty() || !any_module_decl(m))
    m.body.push_back(ast::build::module_item_module_decl(
        ast::build::module_decl_export_named({.specifiers = std::move(specifiers)})));
}

// `const` becomes `let` where that saves bytes and keeps meaning: a binding
// the program writes again stays `const`, so the write still throws, and so
// does one a direct `eval` may write. An exported declaration keeps its kind.
class Postcompress final : public ast::VisitMut {
 public:
  Postcompress(const CompressOptions& o, SyntaxContext unresolved)
      : options_(&o), unresolved_(unresolved) {}

  void run(ast::Program& p);

  // Long lists go to the pool: each copy notes its own candidates, which
  // come back in list order.
  Postcompress worker_copy() const {
    Postcompress copy(*options_, unresolved_);
    copy.in_module_code_ = in_module_code_;
    copy.in_top_level_list_ = in_top_level_list_;
    return copy;
  }
  void merge_worker(Postcompress&& w) {
    candidates_.insert(candidates_.end(), w.candidates_.begin(), w.candidates_.end());
  }

  void visit_mut_stmts(ast::Vec<ast::Stmt>& stmts) override;

  void visit_mut_var_declarators(ast::Vec<ast::VarDeclarator>& decls) override;

  void visit_mut_expr_or_spreads(ast::Vec<ast::ExprOrSpread>& args) override;

  void visit_mut_var_decl(ast::VarDecl& n) override {
    ast::VisitMut::visit_mut_var_decl(n);
    if (n.kind == ast::VarDeclKind::Const && (in_module_code_ || !in_top_level_list_))
      candidates_.push_back(&n);
  }

  void visit_mut_export_decl(ast::ExportDecl& n) override {
    if (!n.decl.is_var()) return ast::VisitMut::visit_mut_export_decl(n);
    visit_mut_var_declarators(n.decl.as_var()->decls);
  }

 private:
  // A direct `eval` in the binding's scope, or in one inside it, may write it.
  static bool eval_may_write(const usage_analyzer::ProgramData& usage, const ast::Id& id) {
    const usage_analyzer::ScopeData* scope = usage.scope(id.ctxt.value);
    return scope != nullptr ? scope->has_eval_call : usage.top.has_eval_call;
  }

  static bool written_again(const usage_analyzer::ProgramData& usage, const ast::VarDecl& n) {
    for (const ast::VarDeclarator& d : n.decls)
      for (const ast::Id& id : utils::collect_pat_binding_ids(d.name)) {
        if (eval_may_write(usage, id)) return true;
        const usage_analyzer::VarUsage* u = usage.find(id);
        // A loop head declares without a value of its own.
        uint32_t by_declarations = u ? (u->is_for_head_declaration ? 0 : u->declaration_count) : 0;
        if (!u || u->reassigned || u->assignment_count > by_declarations) return true;
      }
    return false;
  }

  const CompressOptions* options_;
  SyntaxContext unresolved_;
  std::vector<ast::VarDecl*> candidates_;
  bool in_module_code_ = false;
  bool in_top_level_list_ = false;
};

// The postcompress visits of a list's items, on the pool from the light
// tasks' threshold.
template <class Item>
void postcompress_stmts_par(Postcompress& v, std::size_t threshold, ast::Vec<Item>& items) {
  utils::visit_nodes_maybe_parallel(v, threshold, items, [](Postcompress& w, Item& i) {
    if constexpr (std::is_same_v<Item, ast::Stmt>)
      w.visit_mut_stmt(i);
    else
      w.visit_mut_module_item(i);
  });
}

void postcompress_args_par(Postcompress& v, std::size_t threshold,
                           ast::Vec<ast::ExprOrSpread>& args) {
  utils::visit_nodes_maybe_parallel(v, threshold, args, [](Postcompress& w, ast::ExprOrSpread& a) {
    w.visit_mut_expr_or_spread(a);
  });
}

void postcompress_declarators_par(Postcompress& v, std::size_t threshold,
                                  ast::Vec<ast::VarDeclarator>& decls) {
  utils::visit_nodes_maybe_parallel(
      v, threshold, decls,
      [](Postcompress& w, ast::VarDeclarator& d) { w.visit_mut_var_declarator(d); });
}

namespace {

// How a module names a function's or class's name: the reads and writes of
// that text anywhere.
struct NameText final : ast::Visit {
  Atom sym;
  uint32_t named = 0;
  bool written = false;
  void visit_ident(const ast::Ident& i) override { named += i.sym == sym; }
  void visit_simple_assign_target(const ast::SimpleAssignTarget& t) override {
    if (const ast::BindingIdent* b = t.get_ident()) written |= b->id.sym == sym;
    ast::Visit::visit_simple_assign_target(t);
  }
  void visit_update_expr(const ast::UpdateExpr& n) override {
    written |= n.arg->is_ident() && n.arg->as_ident().sym == sym;
    ast::Visit::visit_update_expr(n);
  }
};

}  // namespace

// `export default (function () {})` prints shorter as the declaration. A
// named one then binds its name in the module: only when the top-level
// names may change, nothing else in the module spells the name, and a
// function does not write it (the declaration's binding could be written).
void default_exports_to_declarations(ast::Module& m, const CompressOptions& o) {
  const bool top_level = !o.top_retain.empty() || o.top_level() || o.module_;
  for (ast::ModuleItem& item : m.body) {
    ast::ModuleDecl* d = item.get_module_decl();
    if (!d || !d->is_export_default_expr()) continue;
    ast::ExportDefaultExpr& x = d->as_export_default_expr();
    ast::Expr* e = &*x.expr;
    while (e->is_paren()) e = &*e->as_paren().expr;
    const ast::Ident* name = e->is_fn() && e->as_fn().ident         ? &*e->as_fn().ident
                             : e->is_class() && e->as_class().ident ? &*e->as_class().ident
                                                                    : nullptr;
    if (!e->is_fn() && !e->is_class()) continue;
    if (name) {
      if (!top_level) continue;
      NameText all, inside;
      all.sym = inside.sym = name->sym;
      for (const ast::ModuleItem& i : m.body) all.visit_module_item(i);
      inside.visit_expr(*e);
      if (all.named != inside.named || (e->is_fn() && inside.written)) continue;
    }
    Span span = x.span;
    ast::DefaultDecl decl = e->is_fn() ? ast::DefaultDecl(std::move(e->as_fn()))
                                       : ast::DefaultDecl(std::move(e->as_class()));
    *d = ast::build::module_decl_export_default_decl(std::move(decl), {.span = span});
  }
}

void Postcompress::run(ast::Program& p) {
  if (ast::Module* m = p.get_module()) default_exports_to_declarations(*m, *options_);
  if (!options_->const_to_let) return;
  if (ast::Module* m = p.get_module()) {
    in_module_code_ = any_module_decl(*m);
    in_top_level_list_ = true;
    postcompress_stmts_par(*this, light_task_parallel_threshold(), m->body);
  } else {
    postcompress_stmts_par(*this, light_task_parallel_threshold(), p.as_script().body);
  }
  // The analysis costs as much as a pass: only for a program with a
  // candidate, and on the tree as it was before any change.
  if (candidates_.empty()) return;
  usage_analyzer::ProgramData usage = usage_analyzer::analyze_usage(p, unresolved_);
  for (ast::VarDecl* n : candidates_)
    if (!written_again(usage, *n)) n->kind = ast::VarDeclKind::Let;
}

void Postcompress::visit_mut_stmts(ast::Vec<ast::Stmt>& stmts) {
  ScopedAssign top(in_top_level_list_, false);
  ScopedAssign module(in_module_code_);
  postcompress_stmts_par(*this, light_task_parallel_threshold(), stmts);
}

void Postcompress::visit_mut_var_declarators(ast::Vec<ast::VarDeclarator>& decls) {
  postcompress_declarators_par(*this, light_task_parallel_threshold(), decls);
}

void Postcompress::visit_mut_expr_or_spreads(ast::Vec<ast::ExprOrSpread>& args) {
  postcompress_args_par(*this, light_task_parallel_threshold(), args);
}

}  // namespace

ast::Program minify_program(ast::Program program, const SourceMap& /*cm*/, const Comments* comments,
                            Timings* timings, const MinifyOptions& options,
                            const ExtraOptions& extra) {
  TraceSpan span(TraceLevel::Debug, "quarn_ecma_minifier", "minify");
  const CompressOptions* compress = options.compress ? &*options.compress : nullptr;
  SyntaxContext unresolved = SyntaxContext::empty().apply_mark(extra.unresolved_mark);
  SyntaxContext top_level = SyntaxContext::empty().apply_mark(extra.top_level_mark);
  usage_analyzer::Marks marks = usage_analyzer::Marks::make();
  marks.top_level_ctxt = top_level;
  marks.unresolved = extra.unresolved_mark;
  if (compress && !compress->global_defs.empty())
    replace_global_defs(program, *compress, unresolved, top_level);
  if (compress) mark_annotations(program, *compress, comments, marks);
  if (timings) timings->section("compress");
  if (compress && compress->unused) {
    // Declarations nothing uses go in sweeps before compression; each sweep
    // may leave others unused.
    TraceSpan dead_span(TraceLevel::Debug, "quarn_ecma_minifier", "remove dead code");
    transforms::optimization::TreeShakerConfig config;
    for (const Atom& name : compress->top_retain) config.retained_names.emplace_back(name.str());
    config.drop_top_level =
        !compress->top_retain.empty() || compress->top_level() || compress->module_;
    config.keep_side_effect_imports = true;
    config.top_level_ctxt = top_level;
    transforms::optimization::TreeShaker shaker =
        transforms::optimization::tree_shaker(std::move(config), extra.unresolved_mark);
    for (;;) {
      shaker.visit_mut_program(program);
      if (!shaker.changed) break;
      shaker.reset();
    }
  }
  if (timings) timings->section("compress");
  if (compress) {
    Minification mode;
    Compressor compressor(*compress, options.mangle ? &*options.mangle : nullptr, mode,
                          extra.unresolved_mark, extra.top_level_mark, marks.pure, &marks);
    compressor.compress_unit_repeatedly(program);
    Postcompress(*compress, unresolved).run(program);
    // The final pure loop: at least once, at most `passes` times.
    Minification final_mode;
    PassContext cx{
        *compress,  nullptr, final_mode, extra.unresolved_mark, extra.top_level_mark, 1, false,
        marks.pure, &marks,  nullptr};
    bool use_asm = program.is_script() && is_use_asm_body(program.as_script().body);
    for (std::size_t pass = 1;; ++pass) {
      cx.pass = pass;
      bool changed = !use_asm && run_pure_optimizer(program, cx, true);
      if (!changed || compress->passes <= pass) break;
    }
  }
  if (timings) timings->section("mangle");
  if (options.mangle) {
    TraceSpan mangle_span(TraceLevel::Debug, "quarn_ecma_minifier", "mangle names");
    std::string alphabet = mangle_names(program, *options.mangle, extra.top_level_mark, unresolved,
                                        extra.mangle_name_cache);
    if (options.mangle->props) mangle_properties(program, *options.mangle->props, alphabet);
  }
  if (ast::Module* m = program.get_module()) merge_exports(*m);
  if (timings) {
    timings->section("hygiene");
    timings->end_section();
  }
  return program;
}

}  // namespace quarn::minifier
