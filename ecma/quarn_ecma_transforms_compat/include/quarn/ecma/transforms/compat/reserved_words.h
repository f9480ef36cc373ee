#pragma once
// No identifier of the output is spelled like a reserved word: `yield`,
// `public`, `interface` ... (legal names in sloppy scripts) get a leading
// underscore. Property and member names, and the names of export lists,
// stay as written.
//
// In strict code the words reserved only there (`yield`, `public` ...) are
// left alone: no valid strict program uses them as names, and renaming
// would turn an invalid program into a valid one.

#include <string_view>
#include <utility>
#include <vector>

#include "quarn/ecma/utils/reserved_word_renamer.h"

namespace quarn::transforms::compat {

bool is_renamed_reserved_word(std::string_view name);

// Shorthand properties keep their key: `{ yield }` becomes `{ yield: _yield }`.
class ReservedWords final : public utils::ReservedWordRenamer {
 public:
  // Globals (`unresolved_mark`) and the top-level bindings of a script
  // (`top_level_mark`), which other scripts and the global object see by
  // name, keep their names.
  ReservedWords(Mark unresolved_mark, Mark top_level_mark)
      : ReservedWordRenamer(KeyStyle::Ident),
        unresolved_(SyntaxContext::empty().apply_mark(unresolved_mark)),
        top_level_(SyntaxContext::empty().apply_mark(top_level_mark)) {}

  void visit_mut_expr(ast::Expr& e) override;
  void visit_mut_ident(ast::Ident& i) override;
  void visit_mut_module(ast::Module& m) override;
  void visit_mut_script(ast::Script& s) override;
  void visit_mut_function(ast::Function& f) override;
  void visit_mut_arrow_expr(ast::ArrowExpr& a) override;
  void visit_mut_class(ast::Class& c) override;
  void visit_mut_named_export(ast::NamedExport& e) override;
  void visit_mut_seq_expr(ast::SeqExpr& n) override;
  void visit_mut_if_stmt(ast::IfStmt& n) override;
  void visit_mut_call_expr(ast::CallExpr& c) override;
  void visit_mut_with_stmt(ast::WithStmt& w) override;
  void visit_mut_prop(ast::Prop& p) override;
  void visit_mut_object_pat_prop(ast::ObjectPatProp& p) override;
  void visit_mut_simple_assign_target(ast::SimpleAssignTarget& n) override;
  void visit_mut_pat(ast::Pat& n) override;

  // Where the parenthesis remover's walk is left to the fixer, this walk
  // notes what the remover would have changed for the passes after it (see
  // `remover_reshapes`; also a parenthesised callee, which could hide a direct
  // `eval` from hygiene, and a parenthesised assignment target or pattern).
  void watch_remover_work() {
    watch_ = true;
    seen_ = false;
  }
  bool remover_work_seen() const { return seen_; }

 private:
  bool renamed(std::string_view name) const override;
  // Whether the binding or reference is seen by its name outside the file.
  bool seen_outside(const ast::Ident& i) const {
    return i.ctxt == unresolved_ || (!in_module_ && i.ctxt == top_level_);
  }
  SyntaxContext unresolved_;
  SyntaxContext top_level_;
  // The identifiers renamed in the script being walked, with their names:
  // a direct eval or a `with` body reads names as written, so a script that
  // has one gets them back.
  std::vector<std::pair<ast::Ident*, Atom>> renamed_in_script_;
  bool names_read_at_run_time_ = false;
  bool in_module_ = false;
  bool strict_ = false;
  bool watch_ = false;
  bool seen_ = false;
};

ReservedWords reserved_words(Mark unresolved_mark, Mark top_level_mark);

}  // namespace quarn::transforms::compat
