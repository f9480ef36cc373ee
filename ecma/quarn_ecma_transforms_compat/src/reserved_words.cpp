// Prefixes identifiers spelled like reserved words.

#include "quarn/ecma/transforms/compat/reserved_words.h"
#include "quarn/common/scoped_assign.h"
#include "quarn/common/stack_guard.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <string>
#include <utility>

#include "quarn/ecma/ast/builder.h"
#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/transforms/base/fixer.h"

namespace quarn::transforms::compat {

namespace b = ast::build;

namespace {

// The words renamed (in strict code all of them, elsewhere those outside
// `strict_only`), by length.
constexpr std::string_view kWords[] = {
    "do",       "if",        "in",        "for",        "new",       "try",      "var",
    "enum",     "case",      "else",      "this",       "void",      "with",     "await",
    "break",    "catch",     "class",     "const",      "super",     "throw",    "while",
    "yield",    "public",    "delete",    "export",     "return",    "switch",   "typeof",
    "package",  "private",   "default",   "extends",    "finally",   "continue", "debugger",
    "function", "protected", "interface", "implements", "instanceof"};

// For each length, the first letters of the words of that length: most names
// fail on this test without a compare.
constexpr std::array<uint32_t, 11> kFirstLetters = [] {
  // Bit 0 stands for `a`, so `do` sets bit 3 of `m[2]`. The last index is 10, the length of
  // `implements` and `instanceof`; a longer word needs a larger array and a new upper bound in
  // may_be_word.
  std::array<uint32_t, 11> m{};
  for (std::string_view w : kWords) m[w.size()] |= uint32_t{1} << (w[0] - 'a');
  return m;
}();

// Whether a word of the list has the length and first letter of `s`.
inline bool may_be_word(std::string_view s) {
  // The length test has to come first: it keeps `s[0]` off an empty name and the index inside the
  // table.
  if (s.size() < 2 || s.size() > 10) return false;
  // A first character below `a`, such as `_` or `$`, wraps to a large unsigned value, so the
  // single `< 26` test rejects it before it can be a shift count.
  unsigned letter = static_cast<unsigned char>(s[0]) - 'a';
  return letter < 26 && (kFirstLetters[s.size()] >> letter & 1);
}

bool in_words(std::string_view s) {
  // Passing the filter is not a match: `foo` shares its length and first letter with `for`, and
  // only the search rejects it, while `name` never reaches the search.
  return may_be_word(s) && std::find(std::begin(kWords), std::end(kWords), s) != std::end(kWords);
}

bool strict_only(std::string_view s) {
  return s == "yield" || s == "implements" || s == "interface" || s == "package" ||
         s == "private" || s == "protected" || s == "public";
}

// Looks only at the leading run of string statements, where a directive counts: `"a"; "use
// strict";` gives true, `f(); "use strict";` gives false, and so does an empty list.
bool has_use_strict(const ast::Vec<ast::Stmt>& stmts) {
  for (const ast::Stmt& s : stmts) {
    if (!s.is_expr() || !s.as_expr().expr->is_lit() || !s.as_expr().expr->as_lit().is_str())
      return false;
    if (ast::is_use_strict(s)) return true;
  }
  return false;
}

}  // namespace

// Most names fail the first test, with no call.
void ReservedWords::visit_mut_ident(ast::Ident& i) {
  if (!may_be_word(i.sym.str()) || seen_outside(i)) return;
  Atom before = i.sym;
  utils::ReservedWordRenamer::visit_mut_ident(i);
  // The log holds the node's address, so that visit_mut_script can put the old name back. Code
  // that replaces a logged identifier with a copy must redirect its entry, as the two property
  // visitors below do.
  if (!in_module_ && i.sym != before) renamed_in_script_.emplace_back(&i, before);
}

// The common kinds walk straight to the expressions in them: the generic walk
// makes a call for every span, context and operator on the way.
void ReservedWords::visit_mut_expr(ast::Expr& e) {
  using K = ast::Expr::Kind;
  switch (e.kind()) {
    case K::Ident:
      visit_mut_ident(e.as_ident());
      return;
    case K::Lit:
    case K::This:
      return;
    default:
      break;
  }
  // Every nesting level is another recursive call, so deep expressions need the stack check; the
  // leaf kinds above return without paying for it.
  ensure_sufficient_stack([&] {
    // A case here replaces the generic walk, so it must reach each child that can hold a name:
    // what it leaves out is not renamed.
    switch (e.kind()) {
      case K::Member:
        visit_mut_member_expr(e.as_member());
        return;
      case K::Call:
        visit_mut_call_expr(e.as_call());
        return;
      case K::Bin:
        visit_mut_bin_expr(e.as_bin());
        return;
      case K::Unary:
        visit_mut_expr(*e.as_unary().arg);
        return;
      case K::Update:
        visit_mut_expr(*e.as_update().arg);
        return;
      case K::Await:
        visit_mut_expr(*e.as_await().arg);
        return;
      case K::Paren:
        visit_mut_expr(*e.as_paren().expr);
        return;
      case K::Assign: {
        ast::AssignExpr& a = e.as_assign();
        visit_mut_assign_target(a.left);
        visit_mut_expr(*a.right);
        return;
      }
      case K::Cond: {
        ast::CondExpr& c = e.as_cond();
        visit_mut_expr(*c.test);
        visit_mut_expr(*c.cons);
        visit_mut_expr(*c.alt);
        return;
      }
      case K::New: {
        ast::NewExpr& n = e.as_new();
        visit_mut_expr(*n.callee);
        // `new A` without parentheses has no argument list at all.
        if (n.args)
          for (ast::ExprOrSpread& a : *n.args) visit_mut_expr(*a.expr);
        return;
      }
      case K::Array:
        // An element is empty for a hole, as in `[a, , b]`.
        for (ast::Option<ast::ExprOrSpread>& el : e.as_array().elems)
          if (el) visit_mut_expr(*el->expr);
        return;
      case K::Tpl:
        for (ast::Box<ast::Expr>& x : e.as_tpl().exprs) visit_mut_expr(*x);
        return;
      default:
        utils::ReservedWordRenamer::visit_mut_expr(e);
    }
  });
}

bool ReservedWords::renamed(std::string_view name) const {
  return in_words(name) && !(strict_ && strict_only(name));
}

void ReservedWords::visit_mut_module(ast::Module& m) {
  ScopedAssign guard(strict_);
  // With this set, visit_mut_ident logs nothing, so renames in a module are final.
  ScopedAssign kind(in_module_, true);
  strict_ = true;
  utils::ReservedWordRenamer::visit_mut_module(m);
}

void ReservedWords::visit_mut_script(ast::Script& s) {
  ScopedAssign guard(strict_);
  ScopedAssign kind(in_module_, false);
  strict_ = has_use_strict(s.body);
  renamed_in_script_.clear();
  names_read_at_run_time_ = false;
  utils::ReservedWordRenamer::visit_mut_script(s);
  // Decided only after the whole walk, because an `eval` call or a `with` at the end of the script
  // also undoes the renames made before it.
  if (names_read_at_run_time_)
    for (auto& [ident, name] : renamed_in_script_) ident->sym = name;
  renamed_in_script_.clear();
}

void ReservedWords::visit_mut_function(ast::Function& f) {
  ScopedAssign guard(strict_);
  // Strictness is inherited and never switched off by an inner function. It is set before the
  // walk, so a directive in the body covers the parameters too.
  strict_ = strict_ || (f.body && has_use_strict(f.body->stmts));
  utils::ReservedWordRenamer::visit_mut_function(f);
}

void ReservedWords::visit_mut_arrow_expr(ast::ArrowExpr& a) {
  ScopedAssign guard(strict_);
  // An arrow with an expression body has no place for a directive and just keeps the strictness
  // around it.
  strict_ = strict_ || (a.body->is_block_stmt() && has_use_strict(a.body->as_block_stmt().stmts));
  utils::ReservedWordRenamer::visit_mut_arrow_expr(a);
}

void ReservedWords::visit_mut_class(ast::Class& c) {
  if (watch_ && !seen_) seen_ = remover_reshapes(c);
  ScopedAssign guard(strict_);
  // Class code is strict without a directive, its `extends` clause and computed keys included.
  strict_ = true;
  utils::ReservedWordRenamer::visit_mut_class(c);
}

// Answers from the word list alone, whereas ReservedWords::renamed also weighs the strictness at
// the current point of the walk.
bool is_renamed_reserved_word(std::string_view name) {
  return in_words(name);
}

ReservedWords reserved_words(Mark unresolved_mark, Mark top_level_mark) {
  return ReservedWords(unresolved_mark, top_level_mark);
}

// Only the attributes are walked; the exported names stay as written, since other modules refer to
// them.
void ReservedWords::visit_mut_named_export(ast::NamedExport& e) {
  if (e.with) visit_mut_object_lit(**e.with);
}

void ReservedWords::visit_mut_seq_expr(ast::SeqExpr& n) {
  // Once `seen_` is true the test is skipped, and nothing in these visitors sets it back.
  if (watch_ && !seen_) seen_ = remover_reshapes(n);
  utils::ReservedWordRenamer::visit_mut_seq_expr(n);
}

void ReservedWords::visit_mut_if_stmt(ast::IfStmt& n) {
  if (watch_ && !seen_) seen_ = remover_reshapes(n);
  utils::ReservedWordRenamer::visit_mut_if_stmt(n);
}

void ReservedWords::visit_mut_with_stmt(ast::WithStmt& w) {
  // Inside `with (o)` a plain name may resolve to a property of `o`, which a renamed identifier
  // would miss.
  names_read_at_run_time_ = true;
  utils::ReservedWordRenamer::visit_mut_with_stmt(w);
}

// A shorthand is rebuilt around a copy of its identifier: the log follows
// the copy into the new property.
void ReservedWords::visit_mut_prop(ast::Prop& p) {
  bool shorthand = p.is_shorthand();
  size_t logged = renamed_in_script_.size();
  utils::ReservedWordRenamer::visit_mut_prop(p);
  if (shorthand && renamed_in_script_.size() > logged && p.is_key_value())
    renamed_in_script_.back().first = &p.as_key_value().value->as_ident();
}

void ReservedWords::visit_mut_object_pat_prop(ast::ObjectPatProp& p) {
  if (!p.is_assign()) return utils::ReservedWordRenamer::visit_mut_object_pat_prop(p);
  Atom name = p.as_assign().key.id.sym;
  size_t logged = renamed_in_script_.size();
  utils::ReservedWordRenamer::visit_mut_object_pat_prop(p);
  // If only names in the default value were renamed, the property is still an assign pattern and
  // its log entries already point at the right nodes.
  if (renamed_in_script_.size() == logged || !p.is_key_value()) return;
  ast::Pat* value = &*p.as_key_value().value;
  if (ast::AssignPat* d = value->get_assign()) value = &*d->left;
  // A renamed key is logged first, before the names of its default value.
  if (value->is_ident() && value->as_ident().id.sym != name)
    renamed_in_script_[logged].first = &value->as_ident().id;
}

void ReservedWords::visit_mut_call_expr(ast::CallExpr& c) {
  // Parentheses are looked through, so `(eval)(x)` counts like `eval(x)`, while a method call such
  // as `o.eval(x)` does not.
  if (c.callee.is_expr() && ast::is_ident_ref_to(ast::unwrap_parens(*c.callee.as_expr()), "eval"))
    names_read_at_run_time_ = true;
  if (watch_ && c.callee.is_expr() && c.callee.as_expr()->is_paren()) seen_ = true;
  utils::ReservedWordRenamer::visit_mut_call_expr(c);
}

void ReservedWords::visit_mut_simple_assign_target(ast::SimpleAssignTarget& n) {
  if (watch_ && n.is_paren()) seen_ = true;
  utils::ReservedWordRenamer::visit_mut_simple_assign_target(n);
}

void ReservedWords::visit_mut_pat(ast::Pat& n) {
  if (watch_ && n.is_expr() && n.as_expr()->is_paren()) seen_ = true;
  utils::ReservedWordRenamer::visit_mut_pat(n);
}

}  // namespace quarn::transforms::compat
