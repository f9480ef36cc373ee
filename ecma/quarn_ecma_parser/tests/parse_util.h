/*
 * Wraps a snippet as an in-memory source file, runs one of four parser entry points on it and
 * returns a heap-held result that owns the arena, the tree and the errors as text. The tree handed
 * back depends on the mode: a program for whole files, a single expression otherwise. A recursive
 * printer then appends an expression to one string, so a test can compare grouping as plain text.
 * Check that the parse succeeded before reading the tree, because a failed parse leaves it unset.
 */
#pragma once
// Test-only helpers: parse a snippet in one mode and show the result as a
// compact expression text or as the list of (error kind, span).

#include <memory>
#include <string>
#include <vector>

#include "quarn/common/source_file.h"
#include "quarn/ecma/ast/arena.h"
#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/parser/parser.h"

namespace quarn::ecma::testing {

// Selects the parse_file_as_* call in parse(). Module, Script and Program fill Parsed::program,
// while Expr fills Parsed::expr.
enum class Mode { Module, Script, Program, Expr };

// The file starts at BytePos(0), so every span in an expected error is a plain byte offset into
// the snippet: in "-a ** 2" the span 6..7 is the "2".
inline SourceFile source(std::string text) {
  auto name = std::make_shared<const FileName>(FileName::real("t.js"));
  return SourceFile(name, false, name, std::make_shared<const std::string>(std::move(text)),
                    BytePos(0));
}

// Lets f change a default EsSyntax before it is wrapped. The parameter is a plain function
// pointer, so a lambda passed here cannot capture.
inline Syntax es_with(void (*f)(EsSyntax&)) {
  EsSyntax s;
  f(s);
  return Syntax::make_es(s);
}

// "Kind@lo..hi" for each error, space separated; the fatal error last, marked "!".
inline std::string error_text(const std::vector<ParseError>& errors, const ParseError* fatal) {
  std::string out;
  // The space goes in front of every entry but the first, so no errors gives an empty string and
  // there is never a trailing space to match in expected text.
  auto add = [&](const ParseError& e, bool is_fatal) {
    if (!out.empty()) out += ' ';
    if (is_fatal) out += '!';
    out += syntax_error_kind_name(e.kind().kind);
    out += '@';
    out += std::to_string(e.span().lo.value) + ".." + std::to_string(e.span().hi.value);
  };
  for (auto& e : errors) add(e, false);
  if (fatal) add(*fatal, true);
  return out;
}

// Members are destroyed in reverse order, so the arena has to stay declared first: that way it
// outlives program and expr.
struct Parsed {
  ast::Arena arena;
  std::string errors;
  // True whenever the parser returned a value, even if it recorded errors on the way: "({a = 1})"
  // is ok and still reports AssignProperty. A clean parse needs ok and an empty errors string.
  bool ok = false;
  // Set for Mode::Module on success and taken from the parser for Mode::Program. It stays false
  // for scripts, expressions and failed parses.
  bool is_module = false;
  ast::Program program;
  ast::Box<ast::Expr> expr;
};

inline std::unique_ptr<Parsed> parse(Mode mode, Syntax syntax, const std::string& text) {
  auto out = std::make_unique<Parsed>();
  // Opened before any parsing and closed on return. A caller that needs the arena in scope
  // afterwards must open its own ArenaScope on the result.
  ast::ArenaScope scope(out->arena);
  SourceFile file = source(text);
  std::vector<ParseError> errors;
  // Call this after the parse, when errors is filled, and before r's value is moved out. It is
  // generic because each entry point has its own result type, and it reads r.error() only on
  // failure.
  auto finish = [&](auto& r) {
    out->ok = r.is_ok();
    out->errors = error_text(errors, r.is_ok() ? nullptr : &r.error());
  };
  switch (mode) {
    case Mode::Module: {
      auto r = parse_file_as_module(file, syntax, EsVersion::EsNext, nullptr, errors);
      finish(r);
      // The comma operator keeps both assignments under the if, so a failed module parse leaves
      // is_module false.
      if (r.is_ok()) out->program = ast::Program(std::move(r).value()), out->is_module = true;
      break;
    }
    case Mode::Script: {
      auto r = parse_file_as_script(file, syntax, EsVersion::EsNext, nullptr, errors);
      finish(r);
      if (r.is_ok()) out->program = ast::Program(std::move(r).value());
      break;
    }
    case Mode::Program: {
      auto r = parse_file_as_program(file, syntax, EsVersion::EsNext, nullptr, errors);
      finish(r);
      if (r.is_ok()) {
        // Read before the next line moves the value out of r.
        out->is_module = r.value().is_module();
        out->program = std::move(r).value();
      }
      break;
    }
    case Mode::Expr: {
      // Text left over after the expression is no error here: "1 => 2" is expected to give "1"
      // with no errors.
      auto r = parse_file_as_expr(file, syntax, EsVersion::EsNext, nullptr, errors);
      finish(r);
      if (r.is_ok()) out->expr = std::move(r).value();
      break;
    }
  }
  return out;
}

// A compact, fully parenthesised form of the expression kinds the tests use.
inline void show(const ast::Expr& e, std::string& out);

// The callee of a call may be super or import, which are not expressions, so only the last branch
// goes back into show.
inline void show_callee(const ast::Callee& c, std::string& out) {
  if (c.is_super())
    out += "super";
  else if (c.is_import())
    out += "import";
  else
    show(*c.as_expr(), out);
}

inline void show_args(const ast::Vec<ast::ExprOrSpread>& args, std::string& out) {
  out += '(';
  for (uint32_t i = 0; i < args.size(); ++i) {
    if (i) out += ", ";
    if (args[i].spread) out += "...";
    show(*args[i].expr, out);
  }
  out += ')';
}

// The object gets no parentheses of its own, so a chain reads as in the source, such as
// "a.b.c(d).e". The stored private name lacks its "#", which is added here.
inline void show_member(const ast::MemberExpr& m, std::string& out) {
  show(*m.obj, out);
  if (m.prop.is_ident()) {
    out += '.';
    out += m.prop.as_ident().sym.str();
  } else if (m.prop.is_private_name()) {
    out += ".#";
    out += m.prop.as_private_name().name.str();
  } else {
    out += '[';
    show(*m.prop.as_computed().expr, out);
    out += ']';
  }
}

// Operators always print their own parentheses, while parentheses from the source print as
// "P(...)". This keeps the two apart: "(-a) ** 2" gives "(P((-a)) ** 2)".
inline void show(const ast::Expr& e, std::string& out) {
  using EK = ast::Expr::Kind;
  switch (e.kind()) {
    case EK::Ident:
      out += e.as_ident().sym.str();
      return;
    case EK::This:
      out += "this";
      return;
    // Numbers and strings print their raw source text, so quotes and spelling survive. A node
    // without raw text shows "?".
    case EK::Lit: {
      const ast::Lit& l = e.as_lit();
      if (l.is_num())
        out += l.as_num().raw ? l.as_num().raw->str() : "?";
      else if (l.is_str())
        out += l.as_str().raw ? l.as_str().raw->str() : "?";
      else if (l.is_bool())
        out += l.as_bool().value ? "true" : "false";
      else if (l.is_null())
        out += "null";
      else if (l.is_regex())
        out += "/" + l.as_regex().exp.to_string() + "/" + l.as_regex().flags.to_string();
      else
        out += "lit";
      return;
    }
    case EK::Bin:
      out += '(';
      show(*e.as_bin().left, out);
      out += ' ';
      out += ast::as_str(e.as_bin().op);
      out += ' ';
      show(*e.as_bin().right, out);
      out += ')';
      return;
    case EK::Unary:
      out += '(';
      out += ast::as_str(e.as_unary().op);
      // Depends on the enum order: TypeOf and the operators after it get a space, as in "(typeof
      // a)", and those before it do not, as in "(!a)".
      if (e.as_unary().op >= ast::UnaryOp::TypeOf) out += ' ';
      show(*e.as_unary().arg, out);
      out += ')';
      return;
    case EK::Update:
      out += '(';
      if (e.as_update().prefix) out += ast::as_str(e.as_update().op);
      show(*e.as_update().arg, out);
      if (!e.as_update().prefix) out += ast::as_str(e.as_update().op);
      out += ')';
      return;
    case EK::Await:
      out += "(await ";
      show(*e.as_await().arg, out);
      out += ')';
      return;
    case EK::Yield:
      out += e.as_yield().delegate ? "(yield* " : "(yield ";
      // The argument is an optional box, hence the double dereference. A bare yield prints "(yield
      // )" with the space left in.
      if (e.as_yield().arg) show(**e.as_yield().arg, out);
      out += ')';
      return;
    case EK::Cond:
      out += '(';
      show(*e.as_cond().test, out);
      out += " ? ";
      show(*e.as_cond().cons, out);
      out += " : ";
      show(*e.as_cond().alt, out);
      out += ')';
      return;
    case EK::Assign:
      out += "(";
      // The left side is not printed, only whether it is a pattern or another target.
      if (e.as_assign().left.is_pat())
        out += "<pat>";
      else
        out += "<target>";
      out += ' ';
      out += ast::as_str(e.as_assign().op);
      out += ' ';
      show(*e.as_assign().right, out);
      out += ')';
      return;
    case EK::Seq:
      out += "(";
      for (uint32_t i = 0; i < e.as_seq().exprs.size(); ++i) {
        if (i) out += ", ";
        show(*e.as_seq().exprs[i], out);
      }
      out += ")";
      return;
    case EK::Paren:
      out += "P(";
      show(*e.as_paren().expr, out);
      out += ")";
      return;
    case EK::Call:
      show_callee(e.as_call().callee, out);
      show_args(e.as_call().args, out);
      return;
    case EK::New:
      // Wrapping the callee shows which arguments belong to new: "new X().y()" gives
      // "new(X)().y()", and "new X", which has no argument list, gives just "new(X)".
      out += "new(";
      show(*e.as_new().callee, out);
      out += ')';
      if (e.as_new().args) show_args(*e.as_new().args, out);
      return;
    case EK::Member:
      show_member(e.as_member(), out);
      return;
    case EK::SuperProp:
      out += "super";
      if (e.as_super_prop().prop.is_ident())
        out += "." + e.as_super_prop().prop.as_ident().sym.to_string();
      else
        out += "[..]";
      return;
    case EK::OptChain: {
      const ast::OptChainExpr& c = e.as_opt_chain();
      // "?{" marks a link with its own "?." and "{" a later link of the same chain. For "a?.b.c()"
      // the call opens "{", the member .c opens another, and a?.b prints "?{a.b}", giving
      // "{{?{a.b}.c}()}".
      out += c.optional ? "?{" : "{";
      if (c.base->is_member())
        show_member(c.base->as_member(), out);
      else {
        show(*c.base->as_call().callee, out);
        show_args(c.base->as_call().args, out);
      }
      out += '}';
      return;
    }
    case EK::MetaProp:
      out += e.as_meta_prop().kind == ast::MetaPropKind::NewTarget ? "new.target" : "import.meta";
      return;
    case EK::Arrow:
      // Prints the parameter count only, so "(a, ...b) => 1" gives "=>2" and the body goes
      // unchecked.
      out += e.as_arrow().is_async ? "async=>" : "=>";
      out += std::to_string(e.as_arrow().params.size());
      return;
    case EK::Tpl:
      // Counts the text pieces, which are one more than the substitutions: two substitutions print
      // 3.
      out += "`" + std::to_string(e.as_tpl().quasis.size()) + "`";
      return;
    case EK::TaggedTpl:
      show(*e.as_tagged_tpl().tag, out);
      out += "`" + std::to_string(e.as_tagged_tpl().tpl->quasis.size()) + "`";
      return;
    case EK::PrivateName:
      out += "#" + e.as_private_name().name.to_string();
      return;
    case EK::Invalid:
      out += "<invalid>";
      return;
    default:
      // Other kinds print their enum number. Expected strings rely on it, with 1 for array
      // literals and 2 for object literals, so reordering ast::Expr::Kind breaks them.
      out += "<" + std::to_string(static_cast<int>(e.kind())) + ">";
      return;
  }
}

inline std::string show(const ast::Expr& e) {
  std::string s;
  show(e, s);
  return s;
}

}  // namespace quarn::ecma::testing
