// The well-known globals, and calls that leave their arguments alone.
#include <array>
#include <initializer_list>

#include "quarn/ecma/usage_analyzer/alias.h"

namespace quarn::usage_analyzer {
namespace {

// Names grouped by length, so a test compares only names of its own length.
bool in_list(std::string_view name, std::initializer_list<std::string_view> names) {
  for (std::string_view n : names)
    if (n.size() == name.size() && n == name) return true;
  return false;
}

// The name's length picks the case, so a name added here must stand under its exact size or it
// cannot match. `Set` shows the flag at work: true on the wide list, false with `non_mutating`.
bool is_pure_member_global_by_length(std::string_view n, bool non_mutating) {
  // `non_mutating` leaves out the constructors and namespaces whose calls
  // may change what they are given.
  switch (n.size()) {
    case 3:
      return n == "NaN" || (!non_mutating && (n == "Set" || n == "Map"));
    case 4:
      return in_list(n, {"JSON", "Date", "Math", "btoa", "eval", "atob"});
    case 5:
      return n == "Error" || n == "isNaN" || (!non_mutating && n == "Array");
    case 6:
      return in_list(n, {"String", "Number", "BigInt", "escape", "RegExp", "Symbol"}) ||
             (!non_mutating && n == "Object");
    case 7:
      return n == "Boolean" || n == "console" || n == "Promise" ||
             (!non_mutating && (n == "Reflect" || n == "WeakRef"));
    case 8:
      return in_list(n, {"Function", "isFinite", "parseInt", "unescape", "URIError"});
    case 9:
      return in_list(n, {"decodeURI", "encodeURI", "EvalError", "TypeError"});
    case 10:
      return in_list(n, {"setTimeout", "parseFloat", "RangeError", "globalThis"});
    case 11:
      return n == "setInterval" || n == "SyntaxError" || (!non_mutating && n == "ArrayBuffer");
    case 12:
      return n == "clearTimeout" || (!non_mutating && n == "setImmediate");
    case 13:
      return n == "clearInterval";
    case 14:
      return n == "ReferenceError";
    case 18:
      return n == "decodeURIComponent" || n == "encodeURIComponent";
    default:
      return false;
  }
}

// Name and syntax context must both match, so a local variable called `Date` does not pass for the
// global.
bool is_ident_in(const ast::Expr& e, std::string_view name, SyntaxContext ctxt) {
  return e.is_ident() && e.as_ident().ctxt == ctxt && e.as_ident().sym == name;
}

}  // namespace

bool is_pure_member_global(std::string_view name) {
  return is_pure_member_global_by_length(name, false);
}

bool is_non_mutating_global_fn(const ast::Ident& id, SyntaxContext unresolved) {
  return id.ctxt == unresolved && is_pure_member_global_by_length(id.sym.str(), true);
}

// Answers true unless the callee is recognized, since a false answer lets the caller skip marking
// the arguments as written to. Special shapes are tried first, then the list of globals.
bool call_may_mutate_args(const ast::Expr& callee, const utils::EvalContext& ctx) {
  const SyntaxContext unresolved = ctx.unresolved_ctxt;
  if (is_ident_in(callee, "Date", unresolved)) return false;
  if (callee.is_member() && callee.as_member().prop.is_ident()) {
    const ast::Expr& obj = *callee.as_member().obj;
    // `Math` is accepted with either context, the unresolved or the empty one.
    if (is_ident_in(obj, "Math", unresolved) || is_ident_in(obj, "Math", SyntaxContext::empty()))
      return false;
    if (obj.is_lit() && obj.as_lit().is_str() &&
        utils::is_pure_string_method(callee.as_member().prop.as_ident().sym))
      return false;
  }
  // An empty body with plain parameter names cannot touch its arguments. A destructuring parameter
  // could run a getter, so such a function falls through to true.
  if (callee.is_fn()) {
    const ast::Function& fn = *callee.as_fn().function;
    bool plain = true;
    for (const ast::Param& p : fn.params) plain = plain && p.pat.is_ident();
    if (plain && fn.body && fn.body->stmts.empty()) return false;
  }
  if (callee.is_ident()) return !is_non_mutating_global_fn(callee.as_ident(), unresolved);
  // Judged by the object's name alone: `console.log(x)` gives false, while `Object.assign(x, y)`
  // gives true because `Object` is left out of the non-mutating list.
  if (callee.is_member() && callee.as_member().obj->is_ident())
    return !is_non_mutating_global_fn(callee.as_member().obj->as_ident(), unresolved);
  return true;
}

namespace {

// `top` is true only for the statement first asked about: a bare `return` gives false, but `if (x)
// return;` gives true, as its branch is asked with `top` off. Blocks, labels and `try` reach the
// default and are not searched.
bool ends(const ast::Stmt& s, bool top) {
  switch (s.kind()) {
    case ast::Stmt::Kind::Return:
    case ast::Stmt::Kind::Break:
    case ast::Stmt::Kind::Continue:
      return !top;
    case ast::Stmt::Kind::If: {
      const ast::IfStmt& i = s.as_if();
      return ends(*i.cons, false) || (i.alt && ends(**i.alt, false));
    }
    case ast::Stmt::Kind::Switch:
      for (const ast::SwitchCase& c : s.as_switch().cases)
        for (const ast::Stmt& x : c.cons)
          if (ends(x, false)) return true;
      return false;
    case ast::Stmt::Kind::While:
      return ends(*s.as_while().body, false);
    case ast::Stmt::Kind::DoWhile:
      return ends(*s.as_do_while().body, false);
    case ast::Stmt::Kind::For:
      return ends(*s.as_for().body, false);
    case ast::Stmt::Kind::ForIn:
      return ends(*s.as_for_in().body, false);
    case ast::Stmt::Kind::ForOf:
      return ends(*s.as_for_of().body, false);
    default:
      return false;
  }
}

}  // namespace

bool stmt_may_end_early(const ast::Stmt& s) {
  return ends(s, true);
}

}  // namespace quarn::usage_analyzer
