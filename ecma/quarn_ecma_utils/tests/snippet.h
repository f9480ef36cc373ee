#pragma once
// Test-only: a parsed and resolved snippet with its compilation context, the
// evaluation context of its unresolved mark, and printing.

#include <memory>
#include <string>
#include <vector>

#include "quarn/common/hygiene.h"
#include "quarn/common/source_file.h"
#include "quarn/ecma/ast/arena.h"
#include "quarn/ecma/codegen/codegen.h"
#include "quarn/ecma/parser/parser.h"
#include "quarn/ecma/transforms/base/resolver.h"
#include "quarn/ecma/utils/eval.h"
#include "quarn/ecma/visit/visit.h"

namespace quarn::utils::testing {

class Snippet {
 public:
  // Parses `text` as a module (TypeScript when `ts`) and resolves it. Leaves
  // GLOBALS and the arena set while the snippet lives.
  explicit Snippet(const std::string& text, bool ts = false, bool jsx = false)
      : globals_guard_(GLOBALS.enter(globals_)), arena_scope_(arena_) {
    auto name = std::make_shared<const FileName>(FileName::real(ts ? "t.ts" : "t.js"));
    file_ = std::make_unique<SourceFile>(name, false, name,
                                         std::make_shared<const std::string>(text), BytePos(1));
    Syntax syntax;
    if (ts) {
      TsSyntax t;
      t.decorators = true;
      t.tsx = jsx;
      syntax = Syntax::make_ts(t);
    } else {
      EsSyntax es;
      es.jsx = jsx;
      es.decorators = true;
      es.auto_accessors = true;
      es.explicit_resource_management = true;
      syntax = Syntax::make_es(es);
    }
    std::vector<ecma::ParseError> errors;
    auto r = ecma::parse_file_as_module(*file_, syntax, EsVersion::EsNext, nullptr, errors);
    if (!r.is_ok() || !errors.empty()) return;
    module_ = std::move(r).value();
    unresolved_mark_ = Mark::make();
    Mark top = Mark::make();
    transforms::ScopeResolver resolver(unresolved_mark_, top, ts);
    resolver.visit_mut_module(module_);
    ctx_.unresolved_ctxt = SyntaxContext::empty().apply_mark(unresolved_mark_);
    parsed_ = true;
  }
  Snippet(const Snippet&) = delete;
  Snippet& operator=(const Snippet&) = delete;

  bool parsed() const { return parsed_; }
  ast::Module& module() { return module_; }
  const EvalContext& ctx() const { return ctx_; }
  EvalContext& ctx() { return ctx_; }

  // The expression of the last expression statement, inside one pair of
  // parentheses when it has them (they let an object literal start one).
  ast::Expr& last_expr() {
    for (uint32_t i = module_.body.size(); i-- > 0;) {
      ast::ModuleItem& item = module_.body[i];
      if (item.is_stmt() && item.as_stmt().is_expr()) {
        ast::Expr& e = *item.as_stmt().as_expr().expr;
        return e.is_paren() ? *e.as_paren().expr : e;
      }
    }
    internal_error("the snippet has no expression statement");
  }

  ast::Stmt& stmt(uint32_t i) { return module_.body[i].as_stmt(); }

  std::string print() {
    codegen::CodegenConfig cfg;
    cfg.minify = true;
    cfg.omit_last_semi = true;
    std::string out;
    ast::Program program(std::move(module_));
    bool ok = codegen::print_program(cfg, nullptr, nullptr, program, out).is_ok();
    module_ = std::move(program.as_module());
    return ok ? out : "<print error>";
  }

 private:
  Globals globals_;
  ScopedSlot<Globals, GlobalsSlotTag>::Guard globals_guard_;
  ast::Arena arena_;
  ast::ArenaScope arena_scope_;
  std::unique_ptr<SourceFile> file_;
  ast::Module module_;
  Mark unresolved_mark_;
  EvalContext ctx_;
  bool parsed_ = false;
};

}  // namespace quarn::utils::testing
