// Decorators, classes and their members, functions, methods and bodies.

#include <algorithm>
#include <unordered_set>
#include <vector>

#include <absl/container/inlined_vector.h>

#include "parser/parser.h"

namespace quarn::ecma {

// ---- decorators

PResult<ast::Vec<ast::Decorator>> Parser::parse_decorators(bool allow_export) {
  // An empty list means that nothing was consumed. With the decorators syntax off, an `@` stays
  // unread for the caller to deal with.
  if (!syntax().decorators() || !is(TokenType::At)) return ast::Vec<ast::Decorator>();
  ast::VecBuilder<ast::Decorator> list;
  while (is(TokenType::At)) list.push_back(QUARN_TRY(parse_decorator()));
  ast::Vec<ast::Decorator> out = list.finish();
  // The token after the list is looked at and not read. Both errors can come for one `export`: the
  // first depends on the caller, the second on the syntax option.
  if (is_kw(Keyword::Export)) {
    if (!allow_export) emit_err(cur_span(), K::ExportNotAllowed);
    if (!syntax().decorators_before_export()) emit_err(cur_span(), K::DecoratorOnExport);
  } else if (!is_kw(Keyword::Class)) {
    // Decorators stand before classes, class members and parameters only; the
    // callers that know report misplaced ones.
  }
  return out;
}

// Reads one decorator in either of two forms, a parenthesised expression or a name with dotted
// members, with at most one call after it. `@a.b(c)` gives a call whose callee is the member a.b;
// in `@a().b` the reading stops after `a()`.
PResult<ast::Decorator> Parser::parse_decorator() {
  BytePos start = cur_pos();
  advance();
  BoxExpr expr;
  if (eat(TokenType::LParen)) {
    // The paren has just been eaten, so the previous span is the paren itself and the node's span
    // takes it in.
    BytePos ps = prev_span().lo;
    BoxExpr inner = QUARN_TRY(parse_expr());
    QUARN_TRY(expect(TokenType::RParen));
    ast::ParenExpr p;
    p.span = span_from(ps);
    p.expr = std::move(inner);
    expr = box_expr(ast::Expr(std::move(p)));
  } else {
    BytePos es = cur_pos();
    ast::Ident id = QUARN_TRY(parse_checked_ident(!ctx().in_generator, !ctx().in_async));
    expr = box_expr(ast::Expr(std::move(id)));
    // Each turn wraps what has been read so far: `@a.b.c` becomes the member c of the member b of
    // a. All these nodes start at es, the start of the first name.
    while (eat(TokenType::Dot)) {
      ast::MemberProp prop;
      if (is(TokenType::Hash)) {
        prop = ast::MemberProp(QUARN_TRY(parse_private_name()));
        // Recorded as a use, and judged when the class around it ends.
        note_private_name_use(prop.as_private_name());
      } else {
        prop = ast::MemberProp(QUARN_TRY(parse_ident_name()));
      }
      ast::MemberExpr m;
      m.span = span_from(es);
      m.obj = std::move(expr);
      m.prop = std::move(prop);
      expr = box_expr(ast::Expr(std::move(m)));
    }
  }
  ast::Option<ast::Box<ast::TsTypeParamInstantiation>> type_args;
  if (ts() && is_bin(BinOpToken::Lt)) type_args = QUARN_TRY(ts_parse_type_args());
  // Type arguments belong to a call: `@dec<T>` without `(` fails in the arguments.
  if (type_args || is(TokenType::LParen)) {
    // The start has to be taken here, before expr is moved into the callee. It is the start of the
    // expression, not of the `@`, which belongs to the decorator's span alone.
    BytePos cs = ast::span_of(*expr).lo;
    auto args = QUARN_TRY(parse_args());
    ast::CallExpr call;
    call.span = span_from(cs);
    call.callee = ast::Callee(std::move(expr));
    call.args = std::move(args);
    call.type_args = std::move(type_args);
    expr = box_expr(ast::Expr(std::move(call)));
  }
  ast::Decorator d;
  d.span = span_from(start);
  d.expr = std::move(expr);
  return d;
}

// ---- functions

namespace {

// Clears what a plain function does not take over from the class member around it: being in a
// class field, and the right to write `super.x`. Both function parsers use it for the name and
// again for the signature and body.
ParseContext fn_name_ctx(ParseContext c) {
  c.in_class_field = false;
  c.super_property_allowed = false;
  return c;
}

}  // namespace

// A "use strict" body makes the function's own name strict too.
void Parser::check_fn_name_in_strict_body(const ast::Ident& name, const ast::Function& fn) {
  // Can run only after the body is read, since the directive inside decides: `function eval() {
  // "use strict"; }` is reported, and the same function without the directive is not. In code that
  // is already strict there is nothing new to learn from the body.
  if (ctx().strict || !fn.body || !is_eval_or_arguments(name.sym)) return;
  if (has_use_strict_directive(*fn.body)) emit_err(name.span, K::EvalAndArgumentsInStrict);
}

// Reads a function declaration from the `function` keyword on. start may lie before that keyword,
// at `async` for instance, so that the function's span covers all of it.
PResult<ast::Decl> Parser::parse_fn_decl(BytePos start, bool is_async,
                                         ast::Vec<ast::Decorator> decorators) {
  QUARN_TRY(bump_required());
  bool is_generator = false;
  if (is_bin(BinOpToken::Mul)) {
    advance();
    is_generator = true;
    met(SyntaxFeature::Generator);
  }
  ast::BindingIdent name;
  {
    // A declaration binds its name in the scope around it, so the name is read with the outer
    // async and generator flags and is_async has no part in it. parse_fn_expr does the opposite.
    CtxGuard g(this, fn_name_ctx(ctx()));
    name = QUARN_TRY(parse_binding_ident(false));
  }
  ParseContext c = fn_name_ctx(ctx());
  c.will_expect_colon_for_cond = false;
  CtxGuard g(this, c);
  auto fn = QUARN_TRY(parse_fn_signature_and_body(std::move(decorators), start, ParamsKind::Formal,
                                                  is_async, is_generator, Span()));
  // Must come before the name is moved into the node.
  check_fn_name_in_strict_body(name.id, *fn);
  ast::FnDecl d;
  d.ident = std::move(name.id);
  d.function = std::move(fn);
  return ast::Decl(std::move(d));
}

// Reads a function expression. Its name is bound inside the function itself, so it is read with
// the function's own async and generator flags: `await` as the name of an async function
// expression is judged as a name inside async code, whatever surrounds it.
PResult<BoxExpr> Parser::parse_fn_expr(BytePos start, bool is_async,
                                       ast::Vec<ast::Decorator> decorators, bool default_export) {
  QUARN_TRY(bump_required());
  bool is_generator = false;
  if (is_bin(BinOpToken::Mul)) {
    advance();
    is_generator = true;
    met(SyntaxFeature::Generator);
  }
  ast::Option<ast::Ident> name;
  {
    ParseContext c = fn_name_ctx(ctx());
    c.in_async = is_async;
    c.in_generator = is_generator;
    c.in_static_block = false;
    c.in_async_arrow_head = false;
    CtxGuard g(this, c);
    // The name is optional. A reserved word is not taken for one, apart from `this` in TypeScript,
    // which goes on to parse_binding_ident.
    if ((is_word() && !is_reserved(*cur_token())) || (ts() && is_kw(Keyword::This)))
      name = QUARN_TRY(parse_binding_ident(false)).id;
  }
  ParseContext c = fn_name_ctx(ctx());
  c.will_expect_colon_for_cond = false;
  CtxGuard g(this, c);
  auto fn = QUARN_TRY(parse_fn_signature_and_body(std::move(decorators), start, ParamsKind::Formal,
                                                  is_async, is_generator, Span()));
  // parse_fn_signature_and_body accepts a missing body in TypeScript. Among expressions that is
  // kept just for a default export, where `export default function f();` is an overload signature.
  if (!fn->body && !(ts() && default_export)) return unexpected("{");
  if (name) check_fn_name_in_strict_body(*name, *fn);
  ast::FnExpr e;
  e.ident = std::move(name);
  e.function = std::move(fn);
  return box_expr(ast::Expr(std::move(e)));
}

// Reads the parameters and then checks their number for getters and setters. The errors point at
// key_span, the member's name, because the fault lies in the count and not in one parameter.
PResult<ast::Vec<ast::Param>> Parser::parse_params_of_kind(ParamsKind kind, Span key_span) {
  auto params = QUARN_TRY(parse_formal_params());
  auto is_this = [](const ast::Param& p) {
    return p.pat.is_ident() && p.pat.as_ident().id.sym == std::string_view("this");
  };
  uint32_t n = params.size();
  // A leading `this` in TypeScript is a type annotation and not a real parameter. In `set x(this:
  // T, v)` n is 2 and skip is 1, so one parameter counts and the setter passes; `get x(this: T)`
  // counts none.
  uint32_t skip = (ts() && n > 0 && is_this(params[0])) ? 1 : 0;
  if (kind == ParamsKind::Getter && n > skip) emit_err(key_span, K::GetterParam);
  if (kind == ParamsKind::Setter) {
    if (n - skip != 1) emit_err(key_span, K::SetterParam);
    for (auto& p : params)
      if (p.pat.is_rest()) emit_err(key_span, K::RestPatInSetter);
  }
  return params;
}

PResult<ast::Box<ast::Function>> Parser::parse_fn_signature_and_body(
    ast::Vec<ast::Decorator> decorators, BytePos start, ParamsKind params_kind, bool is_async,
    bool is_generator, Span key_span) {
  // The function's own flags are set before the type parameters and the parameters are read, since
  // default values already belong to the function. Checks that need both the parameters and the
  // body follow at the end.
  ParseContext c = ctx();
  c.in_async = is_async;
  c.in_generator = is_generator;
  // A function's parameters, like its body, are outside an enclosing static block.
  c.in_static_block = false;
  c.in_async_arrow_head = false;
  // A `super()` call belongs to constructors. Those are read in parse_class_member, which sets
  // this flag by itself.
  c.super_call_allowed = false;
  CtxGuard g(this, c);
  ast::Function fn;
  fn.type_params = QUARN_TRY(ts_try_parse_type_params(false, true));
  QUARN_TRY(expect(TokenType::LParen));
  {
    // This inner context ends with its block, so the return type and the body are not read as
    // parameters.
    ParseContext pc = ctx();
    pc.in_function = false;
    pc.in_parameters = true;
    CtxGuard g2(this, pc);
    fn.params = QUARN_TRY(parse_params_of_kind(params_kind, key_span));
  }
  QUARN_TRY(expect(TokenType::RParen));
  if (ts() && is(TokenType::Colon)) fn.return_type = QUARN_TRY(ts_parse_return_type());
  // A list is simple when each parameter is a plain name: `(a, b)` is, `(a, b = 1)` and `(a,
  // ...b)` are not. The result decides about duplicate names and about a "use strict" directive in
  // the body.
  bool simple = true;
  for (auto& p : fn.params) simple = simple && p.pat.is_ident();
  // The body is required outside TypeScript; in TypeScript its absence makes this a signature.
  fn.body = QUARN_TRY(parse_fn_block_body(is_async, is_generator, false, simple, !ts()));
  // Duplicates are reported here when the list is not simple: `(a, [a])` gives an error, `(a, a)`
  // passes this check. Parameters against the body's declarations are checked either way.
  check_params(fn.params, !simple, fn.body ? &*fn.body : nullptr);
  // A default belongs to the implementation, never to a signature (an ambient
  // context has reported it at the pattern already).
  if (ts() && !fn.body && !ctx().in_declare)
    for (auto& p : fn.params)
      if (p.pat.is_assign()) emit_err(p.pat.as_assign().span, K::TS2371);
  // A "use strict" body makes its own parameter names strict.
  if (!ctx().strict && fn.body && has_use_strict_directive(*fn.body)) {
    // The names were read before the directive was seen, so they are gone through once more with
    // strict switched on.
    ParseContext sc = ctx();
    sc.strict = true;
    CtxGuard gs(this, sc);
    for (auto& p : fn.params) check_param_names_in_strict(p.pat);
  }
  fn.decorators = std::move(decorators);
  fn.is_async = is_async;
  fn.is_generator = is_generator;
  fn.span = span_from(start);
  return ast::Box<ast::Function>(std::move(fn));
}

// A body starts with fresh labels and arrow start; the trailing-comma record
// and the module-syntax flag carry over.
// Only the fields a body starts afresh are set aside (swaps, no copies):
// bodies are many, and the state around most of them is empty.
class BodyState {
 public:
  // Swapping leaves the body an empty label set, so a `break outer` in it cannot find a label of
  // the function around it. No destructor puts things back: whoever makes one of these has to call
  // restore on every way out, errors included.
  explicit BodyState(Parser* p)
      : p_(p),
        potential_arrow_start_(p->state().potential_arrow_start),
        found_module_item_(p->state().found_module_item) {
    ParserState& s = p->state();
    labels_.swap(s.labels);
    s.potential_arrow_start.reset();
    s.found_module_item = false;
  }
  void restore() {
    ParserState& s = p_->state();
    s.trailing_commas.swap(trailing_commas_);
    s.labels = std::move(labels_);
    s.potential_arrow_start = potential_arrow_start_;
    // The flag is joined and not overwritten. It is true afterwards if the code before the body or
    // the body itself set it; if the outer value was true and the body found nothing, it stays
    // true.
    s.found_module_item = s.found_module_item || found_module_item_;
  }

 private:
  Parser* p_;
  LabelSet labels_;
  TrailingCommas trailing_commas_;
  std::optional<BytePos> potential_arrow_start_;
  bool found_module_item_;
};

namespace {

// Names bound by a parameter list or a body's declarations: most lists are
// short, and kept without a heap allocation.
using NameList = absl::InlinedVector<const ast::Ident*, 8>;

// The names a pattern binds, left to right, with an explicit stack: patterns
// nest as deep as the input does.
void bound_names(const ast::Pat& root, NameList& out) {
  // Most parameters and declarations are a plain name.
  if (root.kind() == ast::Pat::Kind::Ident) {
    out.push_back(&root.as_ident().id);
    return;
  }
  // One of the two pointers is set. name serves the shorthand property of an object pattern, as in
  // `{a = 1}`, which holds a binding name and no pattern of its own.
  struct Item {
    const ast::Pat* pat;
    const ast::Ident* name;
  };
  // Destructuring patterns are mostly small: the stack stays in the frame.
  absl::InlinedVector<Item, 16> stack{{&root, nullptr}};
  while (!stack.empty()) {
    Item item = stack.back();
    stack.pop_back();
    if (item.name) {
      out.push_back(item.name);
      continue;
    }
    const ast::Pat& p = *item.pat;
    // The children go on in order and are turned around, so the first is taken first.
    const size_t mark = stack.size();
    switch (p.kind()) {
      case ast::Pat::Kind::Ident:
        out.push_back(&p.as_ident().id);
        // Nothing was pushed, so there is nothing to turn around.
        continue;
      case ast::Pat::Kind::Array:
        // Holes, as in `[, a]`, are empty elements and are skipped.
        for (const auto& e : p.as_array().elems)
          if (e) stack.push_back({&*e, nullptr});
        break;
      case ast::Pat::Kind::Object:
        for (const auto& prop : p.as_object().props) {
          // In `{k: v}` the value binds and the key does not, so v is what goes on the stack.
          if (prop.is_key_value())
            stack.push_back({&*prop.as_key_value().value, nullptr});
          else if (prop.is_assign())
            stack.push_back({nullptr, &prop.as_assign().key.id});
          else
            stack.push_back({&*prop.as_rest().arg, nullptr});
        }
        break;
      case ast::Pat::Kind::Assign:
        // The default value to the right binds no names.
        stack.push_back({&*p.as_assign().left, nullptr});
        break;
      case ast::Pat::Kind::Rest:
        stack.push_back({&*p.as_rest().arg, nullptr});
        break;
      default:
        continue;
    }
    // For `[a, {b, c}]` the array pushes a and the object, and the turn puts a on top. a goes out
    // first, then the object pushes b and c and they are turned too, giving a, b, c. The order
    // matters because check_names reports the later of two equal names.
    std::reverse(stack.begin() + static_cast<std::ptrdiff_t>(mark), stack.end());
  }
}

// Makes two passes. The first compares the names with each other and reports repeats if unique is
// set. The second, when there is a body, compares them with the body's own `let`, `const` and
// class declarations, so `(a) { let a; }` is an error while `(a) { var a; }` is not.
void check_names(Parser& parser, const NameList& names, bool unique, const ast::BlockStmt* body) {
  if (names.empty()) return;
  // A few names are compared with each other; a hash set only for many.
  constexpr size_t kFew = 16;
  // With 16 names the scan makes at most 120 comparisons, since each name is compared with those
  // before it. From 17 names on the set is used.
  const bool few = names.size() <= kFew;
  auto among_first = [&](Atom a, size_t n) {
    for (size_t j = 0; j < n; ++j)
      if (names[j]->sym == a) return true;
    return false;
  };
  struct AtomHash {
    size_t operator()(const Atom& a) const { return static_cast<size_t>(a.hash()); }
  };
  std::unordered_set<Atom, AtomHash> seen;
  for (size_t i = 0; i < names.size(); ++i) {
    const ast::Ident* n = names[i];
    // The insert also fills the set, so this has to run for each name even when unique is false:
    // the second pass looks the body's declarations up in the same set.
    bool again = few ? among_first(n->sym, i) : !seen.insert(n->sym).second;
    if (again && unique) parser.emit_err(n->span, K::DuplicateParam);
  }
  if (!body) return;
  NameList lexical;
  // Just the top level of the body is walked. A `let` in a nested block opens its own scope and
  // may repeat a parameter's name.
  for (const ast::Stmt& s : body->stmts) {
    if (!s.is_decl()) continue;
    const ast::Decl& d = s.as_decl();
    // Function declarations, like `var`, may share a parameter's name and are passed over.
    if (d.is_var() && d.as_var()->kind != ast::VarDeclKind::Var) {
      for (const auto& one : d.as_var()->decls) bound_names(one.name, lexical);
    } else if (d.is_class()) {
      lexical.push_back(&d.as_class().ident);
    }
  }
  for (const ast::Ident* l : lexical)
    if (few ? among_first(l->sym, names.size()) : seen.contains(l->sym))
      parser.emit_err(l->span, SyntaxError::with_atom(K::ParamRedeclared, l->sym));
}

}  // namespace

// Walks the run of string statements that opens the body and stops at the first statement of
// another kind. `"a"; "use strict"; x` has the directive, `x; "use strict"` does not.
bool has_use_strict_directive(const ast::BlockStmt& body) {
  for (auto& s : body.stmts) {
    if (!s.is_expr()) return false;
    const ast::Expr& e = *s.as_expr().expr;
    if (!e.is_lit() || !e.as_lit().is_str()) return false;
    if (ast::is_use_strict(s)) return true;
  }
  return false;
}

namespace {

// The same walk as in has_use_strict_directive, but it needs the statement's span for the error.
// One error is enough, so it ends at the first directive.
void check_use_strict_after_non_simple(Parser& p, const ast::BlockStmt& body, bool simple) {
  if (simple) return;
  for (auto& s : body.stmts) {
    if (!s.is_expr()) return;
    const ast::Expr& e = *s.as_expr().expr;
    if (!e.is_lit() || !e.as_lit().is_str()) return;
    if (ast::is_use_strict(s)) {
      p.emit_err(s.as_expr().span, K::IllegalLanguageModeDirective);
      return;
    }
  }
}

}  // namespace

// The overloads differ in how they reach the patterns. Names from all parameters go into one list,
// so a repeat across two parameters is found as well as one inside a single pattern.
void Parser::check_params(const ast::Vec<ast::Param>& params, bool unique,
                          const ast::BlockStmt* body) {
  NameList names;
  for (const auto& p : params) bound_names(p.pat, names);
  check_names(*this, names, unique, body);
}
void Parser::check_params(const ast::Vec<ast::Pat>& params, bool unique,
                          const ast::BlockStmt* body) {
  NameList names;
  for (const auto& p : params) bound_names(p, names);
  check_names(*this, names, unique, body);
}
void Parser::check_params(const ast::Vec<ast::ParamOrTsParamProp>& params, bool unique,
                          const ast::BlockStmt* body) {
  NameList names;
  for (const auto& p : params)
    if (p.is_param()) bound_names(p.as_param().pat, names);
  check_names(*this, names, unique, body);
}

// Checks the head of an async arrow for `await`. Whether a head is async may be known only after
// it was read, so the places were recorded on the way; head_awaits_start is the length of that
// record when this head began, and earlier entries belong to code around it.
void Parser::check_no_await_param(const ast::Vec<ast::Pat>& params, size_t head_awaits_start) {
  // The names the parameters bind, and the `await`s read in the head (one error a place).
  absl::InlinedVector<std::pair<Span, K>, 4> found;
  NameList names;
  for (const auto& p : params) bound_names(p, names);
  for (const ast::Ident* n : names)
    if (n->sym == cached_await_atom()) found.push_back({n->span, K::InvalidIdentInAsync});
  auto& awaits = state_.head_awaits;
  for (size_t i = head_awaits_start; i < awaits.size(); ++i)
    found.push_back(
        {awaits[i].span, awaits[i].is_expr ? K::AwaitParamInAsync : K::InvalidIdentInAsync});
  // Sorting puts the errors in source order and brings equal spans next to each other. The loop
  // below relies on that to drop the second finding for one place, such as an `await` that is both
  // a bound name and a recorded word.
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
    return a.first.lo < b.first.lo || (a.first.lo == b.first.lo && a.first.hi < b.first.hi);
  });
  for (size_t i = 0; i < found.size(); ++i)
    if (i == 0 || found[i].first != found[i - 1].first) emit_err(found[i].first, found[i].second);
}

PResult<ast::Option<ast::BlockStmt>> Parser::parse_fn_block_body(bool is_async, bool is_generator,
                                                                 bool is_arrow, bool simple,
                                                                 bool required) {
  (void)is_arrow;
  // The error does not stop the reading: the body is still parsed, so the tokens after it are met
  // in the right place.
  if (ctx().in_declare && ts() && is(TokenType::LBrace)) emit_err(cur_span(), K::TS1183);
  ParseContext c = ctx();
  c.in_async = is_async;
  c.in_generator = is_generator;
  c.in_static_block = false;
  c.in_async_arrow_head = false;
  // Loops and switches around the function are out of reach from its body; a `break` there needs a
  // loop or switch of its own.
  c.continue_allowed = c.break_allowed = false;
  c.in_function = true;
  c.inside_non_arrow_function = true;
  c.in_class_field = false;
  // The function may stand in the head of a `for`, where `in` is not an operator. Inside the
  // braces it is one again.
  c.allow_in = true;
  CtxGuard g(this, c);
  BodyState body_state(this);
  auto restore_state = [&] { body_state.restore(); };
  // Without a `{`, a signature may end at the end of input, before a `}`, at a `;` or at a line
  // break. The `;` is consumed and the `}` is left for the caller. If none of these follows, the
  // code goes on to parse_block, which then meets the wrong token.
  if (!required && !is(TokenType::LBrace)) {
    restore_state();
    if (!cur_token() || is(TokenType::RBrace)) return ast::Option<ast::BlockStmt>();
    if (eat(TokenType::Semi) || had_line_break_before_cur()) return ast::Option<ast::BlockStmt>();
  }
  // The result is kept instead of being unwrapped at once, so that the state is restored before an
  // error leaves the function.
  auto body = parse_block(true);
  restore_state();
  if (body.is_err()) return Err{std::move(body).error()};
  check_use_strict_after_non_simple(*this, body.value(), simple);
  return ast::Option<ast::BlockStmt>(std::move(body).value());
}

// Reads either kind of arrow body. Unlike parse_fn_block_body it leaves allow_in, in_class_field
// and the super flags as they are, because an arrow takes those from the code around it.
PResult<ast::Box<ast::BlockStmtOrExpr>> Parser::parse_arrow_fn_body(bool is_async, bool simple) {
  if (ctx().in_declare && ts() && is(TokenType::LBrace)) emit_err(cur_span(), K::TS1183);
  ParseContext c = ctx();
  c.in_async = is_async;
  c.in_generator = false;
  c.in_static_block = false;
  c.in_async_arrow_head = false;
  c.continue_allowed = c.break_allowed = false;
  c.in_function = true;
  // An arrow has no `arguments` of its own: inside a class field it still
  // reads the field's.
  CtxGuard g(this, c);
  BodyState body_state(this);
  auto restore_state = [&] { body_state.restore(); };
  // A `{` here opens a block and not an object literal: `x => {}` has an empty body. An object
  // needs parentheses around it.
  if (is(TokenType::LBrace)) {
    auto body = parse_block(false);
    restore_state();
    if (body.is_err()) return Err{std::move(body).error()};
    check_use_strict_after_non_simple(*this, body.value(), simple);
    return ast::Box<ast::BlockStmtOrExpr>(ast::BlockStmtOrExpr(std::move(body).value()));
  }
  auto e = parse_assignment_expr();
  // As above, the state is put back before the result is looked at.
  restore_state();
  if (e.is_err()) return Err{std::move(e).error()};
  return ast::Box<ast::BlockStmtOrExpr>(ast::BlockStmtOrExpr(std::move(e).value()));
}

// ---- classes

PResult<ast::Box<ast::Class>> Parser::parse_class_body_and_heritage(
    BytePos class_start, ast::Vec<ast::Decorator> decorators, bool is_abstract) {
  // The caller has already read `class` and the name and has set the strict class context. What is
  // left is the type parameters, the heritage and the braces with the members.
  ast::Class cls;
  cls.type_params = QUARN_TRY(ts_try_parse_type_params(true, true));
  if (eat_kw(Keyword::Extends)) {
    // `class extends class extends ...` recurses here, past the expression guards.
    cls.super_class = QUARN_TRY(ensure_sufficient_stack([&] { return parse_lhs_expr(); }));
    // In `extends B<T>` the expression parser may already have taken the type arguments. They are
    // moved to the class, so the superclass is plain B either way.
    if (ts() && cls.super_class.value()->is_ts_instantiation()) {
      auto& inst = cls.super_class.value()->as_ts_instantiation();
      cls.super_type_params = std::move(inst.type_args);
      // The expression is first moved into a local. It lives inside the node that super_class
      // owns, and assigning it straight across could free that node while it is still being read.
      BoxExpr inner = std::move(inst.expr);
      cls.super_class = std::move(inner);
    }
    if (ts() && is_bin(BinOpToken::Lt)) cls.super_type_params = QUARN_TRY(ts_read_type_args());
    // After `extends A, B` the further types are read and dropped, so the class body can still be
    // parsed.
    if (ts() && is(TokenType::Comma)) {
      emit_err(cur_span(), K::TS1174);
      advance();
      (void)QUARN_TRY(ts_parse_heritage_clause());
    }
  }
  // A first `extends` was eaten above, so one standing here is a second. Its expression is read
  // and thrown away.
  if (is_kw(Keyword::Extends)) {
    advance();
    emit_err(prev_span(), K::TS1172);
    (void)QUARN_TRY(parse_lhs_expr());
  }
  if (ts() && is_cw(ContextualWord::Implements)) {
    advance();
    cls.implements = QUARN_TRY(ts_parse_heritage_clause());
    // `extends` after `implements` is reported and skipped in the same way, and does not become
    // the superclass.
    if (is_kw(Keyword::Extends)) {
      emit_err(cur_span(), K::TS1173);
      advance();
      (void)QUARN_TRY(parse_lhs_expr());
    }
  }
  QUARN_TRY(expect(TokenType::LBrace));
  {
    ParseContext c = ctx();
    // Set afresh for this class, so that a class nested in a derived one does not count as
    // derived. Constructors use it to allow `super()`, and the `override` modifier needs it.
    c.has_super_class = cls.super_class.has_value();
    CtxGuard g(this, c);
    // The heritage is outside the class's private names, the body inside.
    begin_private_names();
    // The result is held back because end_private_names must run after a failure too: each class
    // entry that was pushed has to be popped.
    auto body = parse_class_body();
    end_private_names(body.is_ok());
    if (body.is_err()) return Err{std::move(body).error()};
    cls.body = std::move(body).value();
  }
  // At the end of input the missing brace is emitted and not returned, so the members read so far
  // are kept in the tree.
  if (!cur_token()) {
    emit_err(cur_span(), SyntaxError::expected_token(static_token(TokenType::RBrace), "<eof>"));
  } else {
    QUARN_TRY(expect(TokenType::RBrace));
  }
  cls.span = span_from(class_start);
  cls.decorators = std::move(decorators);
  cls.is_abstract = is_abstract;
  // The members carry their own abstract flags. They are held against the class's flag here, once
  // the whole body is known.
  if (!is_abstract) {
    for (auto& m : cls.body) {
      if (m.is_method() && m.as_method().is_abstract) emit_err(m.as_method().span, K::TS1244);
      if (m.is_class_prop() && m.as_class_prop().is_abstract)
        emit_err(m.as_class_prop().span, K::TS1244);
    }
  }
  return ast::Box<ast::Class>(std::move(cls));
}

namespace {

// Class code is strict throughout. The callers set this context before reading `class`, so it also
// covers the name and the heritage.
ParseContext class_ctx(ParseContext c) {
  c.in_class = true;
  c.strict = true;
  return c;
}

// A class name would shadow a built-in type name of TypeScript.
bool is_reserved_class_name(const ast::Ident& name) {
  // The match is exact: `string` is refused and `String` is not.
  static constexpr std::string_view kNames[] = {"any",    "null",    "void",    "never",
                                                "string", "number",  "object",  "bigint",
                                                "symbol", "unknown", "boolean", "intrinsic"};
  for (std::string_view n : kNames)
    if (name.sym == n) return true;
  return false;
}

}  // namespace

PResult<ast::Decl> Parser::parse_class_decl(BytePos start, BytePos class_start,
                                            ast::Vec<ast::Decorator> decorators, bool is_abstract) {
  (void)start;
  CtxGuard g(this, class_ctx(ctx()));
  QUARN_TRY(expect_kw(Keyword::Class));
  // The name is required in this form; parse_class_expr makes it optional.
  ast::BindingIdent name = QUARN_TRY(parse_binding_ident(true));
  if (ts() && is_reserved_class_name(name.id)) emit_err(name.id.span, K::TS2414);
  auto cls =
      QUARN_TRY(parse_class_body_and_heritage(class_start, std::move(decorators), is_abstract));
  ast::ClassDecl d;
  d.ident = std::move(name.id);
  d.class_ = std::move(cls);
  return ast::Decl(std::move(d));
}

PResult<BoxExpr> Parser::parse_class_expr(BytePos start, ast::Vec<ast::Decorator> decorators,
                                          bool is_abstract) {
  CtxGuard g(this, class_ctx(ctx()));
  QUARN_TRY(expect_kw(Keyword::Class));
  ast::Option<ast::Ident> name;
  // `extends` or `implements` right after `class` starts the heritage of a nameless class, as in
  // `class extends A {}`, and must not be taken for its name.
  if ((is_word() && !is_reserved(*cur_token()) && !is_kw(Keyword::Extends) &&
       !is_cw(ContextualWord::Implements)) ||
      (ts() && is_kw(Keyword::This)))
    name = QUARN_TRY(parse_binding_ident(true)).id;
  if (ts() && name && is_reserved_class_name(*name)) emit_err(name->span, K::TS2414);
  auto cls = QUARN_TRY(parse_class_body_and_heritage(start, std::move(decorators), is_abstract));
  ast::ClassExpr e;
  e.ident = std::move(name);
  e.class_ = std::move(cls);
  return box_expr(ast::Expr(std::move(e)));
}

namespace {

// The written (not computed) name of a static member, if it has one.
const ast::PropName* static_member_key(const ast::ClassMember& m) {
  // Private methods and fields have member kinds of their own and end at the nullptr below. An
  // auto accessor holds both sorts of key, so it needs the extra test.
  if (m.is_method() && m.as_method().is_static) return &m.as_method().key;
  if (m.is_class_prop() && m.as_class_prop().is_static) return &m.as_class_prop().key;
  if (m.is_auto_accessor() && m.as_auto_accessor().is_static &&
      !m.as_auto_accessor().key.is_private())
    return &m.as_auto_accessor().key.as_public();
  return nullptr;
}

// Takes `prototype` and `"prototype"` alike. Computed and numeric keys give false.
bool prop_name_is(const ast::PropName& k, std::string_view text) {
  if (k.is_ident()) return k.as_ident().sym == text;
  if (k.is_str()) return k.as_str().value == text;
  return false;
}

}  // namespace

// Reads members up to the closing brace or the end of input and consumes neither; the caller tells
// the two apart. Each member is checked before it is moved into the list.
PResult<ast::Vec<ast::ClassMember>> Parser::parse_class_body() {
  ast::VecBuilder<ast::ClassMember> members;
  bool has_ctor_body = false;
  for (;;) {
    if (!cur_token() || is(TokenType::RBrace)) return members.finish();
    if (is(TokenType::Semi)) {
      advance();
      // A lone `;` is kept as an empty member.
      members.push_back(ast::ClassMember(ast::EmptyStmt(prev_span())));
      continue;
    }
    ast::ClassMember m;
    {
      ParseContext c = ctx();
      c.super_property_allowed = true;
      CtxGuard g(this, c);
      m = QUARN_TRY(parse_class_member());
    }
    declare_private_name(m);
    if (const ast::PropName* key = static_member_key(m); key && prop_name_is(*key, "prototype"))
      emit_err(ast::span_of(*key), K::StaticPropertyNamedPrototype);
    // A constructor without a body is an overload signature and does not count, so several
    // signatures and one implementation pass. A second one with a body is an error.
    if (!ctx().in_declare && m.is_constructor() && m.as_constructor().body) {
      if (has_ctor_body) emit_err(m.as_constructor().span, K::DuplicateConstructor);
      has_ctor_body = true;
    }
    members.push_back(std::move(m));
  }
}

// Uses of all open classes share one list. Remembering its length marks where this class's part
// begins.
void Parser::begin_private_names() {
  PrivateNames& p = state_.private_names;
  p.classes.push_back(PrivateNames::Class{{}, p.uses.size()});
}

// Runs at the end of the body and not at each use, because a private name may be used before the
// member that declares it. It needs a begin_private_names before it, whose entry it pops.
void Parser::end_private_names(bool finished) {
  PrivateNames& p = state_.private_names;
  PrivateNames::Class cls = std::move(p.classes.back());
  p.classes.pop_back();
  // After a failed body the declarations may be incomplete, so the uses are dropped without a
  // judgement.
  if (!finished) {
    p.uses.resize(cls.uses_start);
    return;
  }
  // What this class leaves undeclared goes to the class around it, or is an error.
  size_t kept = cls.uses_start;
  // Undeclared uses are packed to the front of this class's part. Say the part starts at 2 and
  // holds #a and #b, and the class declares #a: #b moves to index 2, kept becomes 3, and the list
  // is cut to 3. The outer class then finds #b in its own part.
  for (size_t i = cls.uses_start; i < p.uses.size(); ++i) {
    bool declared = false;
    for (const auto& d : cls.declared) declared = declared || d.name == p.uses[i].name;
    if (declared) continue;
    // This class was popped above, so an empty list means there is no class left that could
    // declare the name.
    if (p.classes.empty())
      emit_err(p.uses[i].span, SyntaxError::with_atom(K::UndeclaredPrivateName, p.uses[i].name));
    else
      p.uses[kept++] = p.uses[i];
  }
  p.uses.resize(kept);
}

void Parser::note_private_name_use(const ast::PrivateName& n) {
  // Outside every class the name is left alone: a lone expression or snippet (`o.#x`) may be
  // meant for a class body it is later put in.
  PrivateNames& p = state_.private_names;
  if (!p.classes.empty()) p.uses.push_back(PrivateNames::Use{n.name, n.span});
}

// Enters a private member's name in the innermost class; other members leave key null and return.
// Each name has one entry, and later members with that name are checked against it.
void Parser::declare_private_name(const ast::ClassMember& m) {
  const ast::PrivateName* key = nullptr;
  bool is_static = false, getter = false, setter = false, signature = false;
  if (m.is_private_method()) {
    const auto& pm = m.as_private_method();
    key = &pm.key;
    signature = !pm.function->body;
    is_static = pm.is_static;
    getter = pm.kind == ast::MethodKind::Getter;
    setter = pm.kind == ast::MethodKind::Setter;
  } else if (m.is_private_prop()) {
    key = &m.as_private_prop().key;
    is_static = m.as_private_prop().is_static;
  } else if (m.is_auto_accessor() && m.as_auto_accessor().key.is_private()) {
    key = &m.as_auto_accessor().key.as_private();
    is_static = m.as_auto_accessor().is_static;
  }
  if (!key || state_.private_names.classes.empty()) return;
  auto& declared = state_.private_names.classes.back().declared;
  for (auto& d : declared) {
    if (d.name != key->name) continue;
    // Overload signatures declare the name without counting against the implementation.
    if (signature) return;
    // The earlier entry was just a signature, so the implementation replaces it. After `#m():
    // void; #m() {}` the entry counts as implemented, and another `#m() {}` is a duplicate.
    if (d.signature) {
      d = PrivateNames::Declared{key->name, is_static, getter, setter, false};
      return;
    }
    // A getter and a setter of the same placement make one accessor pair.
    if (d.is_static == is_static &&
        ((getter && d.setter && !d.getter) || (setter && d.getter && !d.setter))) {
      // With both flags set the pair is full, so a third accessor of that name falls into the
      // branch below.
      d.getter = d.getter || getter;
      d.setter = d.setter || setter;
    } else {
      emit_err(key->span, SyntaxError::with_atom(K::DuplicatePrivateName, key->name));
    }
    return;
  }
  declared.push_back(PrivateNames::Declared{key->name, is_static, getter, setter, signature});
}

namespace {

// is_private tells which of the two names is filled; the other stays at its default.
struct MemberKey {
  bool is_private = false;
  bool escaped = false;  // spelled with a \u escape: a name, never get, set or async
  ast::PrivateName private_name;
  ast::PropName name;
};

// True for the bare word alone. `"get"` as a string, `#get` and an escaped spelling are ordinary
// names and do not start an accessor.
bool is_ident_name_key(const MemberKey& k, std::string_view text) {
  return !k.is_private && !k.escaped && k.name.is_ident() && k.name.as_ident().sym == text;
}

// The string form counts too, as `"constructor"() {}` defines the constructor. A computed
// `["constructor"]` does not, and escapes are not looked at here.
bool is_constructor_key(const MemberKey& k) {
  if (k.is_private) return false;
  if (k.name.is_ident()) return k.name.as_ident().sym == std::string_view("constructor");
  if (k.name.is_str()) return k.name.as_str().value == std::string_view("constructor");
  return false;
}

Span key_span_of(const MemberKey& k) {
  return k.is_private ? k.private_name.span : ast::span_of(k.name);
}

}  // namespace

// Reads one class member. Modifiers are taken from left to right, and after a word that may also
// be a name the next token decides which it was. Then come, in this order, static blocks, index
// signatures, generators, methods and constructors, fields, async methods and accessors. The
// lambdas share the locals by reference, and the two builders move the decorators away, so a
// member is built once.
PResult<ast::ClassMember> Parser::parse_class_member() {
  BytePos start = cur_pos();
  ast::Vec<ast::Decorator> decorators;
  if (is(TokenType::At)) decorators = QUARN_TRY(parse_decorators(false));
  // TypeScript modifiers; each is judged as it is read.
  ast::Option<ast::Accessibility> accessibility;
  bool is_abstract = false, is_override = false, readonly = false, is_optional = false;
  // These keep the place of each modifier, for errors, along with the fact that it was there.
  std::optional<Span> static_token, accessor_token, declare_token, any_modifier;
  auto is_method_start = [&] {
    // The `<` of type parameters can arrive as the start of a JSX tag, so both tokens are
    // accepted.
    return is(TokenType::LParen) ||
           (ts() && (is_bin(BinOpToken::Lt) || is(TokenType::JSXTagStart)));
  };
  // Tells whether the word just read was a field's name. With asi set, a line break or the end of
  // input also ends the field: `accessor`, a line break and `x` are two fields, while `static` is
  // asked without asi and still modifies an x on the next line.
  auto is_property_follow = [&](bool asi) {
    if (ts() && (is(TokenType::Bang) || is(TokenType::Colon))) return true;
    if (is_assign_eq() || is(TokenType::RBrace)) return true;
    if (asi) return is(TokenType::Semi) || !cur_token() || had_line_break_before_cur();
    return is(TokenType::Semi);
  };
  auto parse_key = [&]() -> PResult<MemberKey> {
    MemberKey k;
    if (is(TokenType::Hash)) {
      k.is_private = true;
      k.private_name = QUARN_TRY(parse_private_name());
      if (k.private_name.name == std::string_view("constructor"))
        emit_err(k.private_name.span, K::PrivateConstructor);
    } else {
      // Has to be noted before the key is read, since the token is gone afterwards.
      k.escaped = is_word() && cur_token()->escaped();
      k.name = QUARN_TRY(parse_prop_name());
    }
    return k;
  };
  // Builders.
  auto build_method = [&](MemberKey key, ast::MethodKind kind, bool is_static, bool is_async,
                          bool is_generator, Span key_span) -> PResult<ast::ClassMember> {
    ParamsKind pk = kind == ast::MethodKind::Getter   ? ParamsKind::Getter
                    : kind == ast::MethodKind::Setter ? ParamsKind::Setter
                                                      : ParamsKind::Formal;
    ParseContext c = ctx();
    // A method may stand in a class nested in a field's value, so the field flag is cleared for
    // its parameters and body.
    c.in_class_field = false;
    c.super_property_allowed = true;
    CtxGuard g(this, c);
    // The decorators end up on the function and not on the method node.
    auto fn = QUARN_TRY(parse_fn_signature_and_body(std::move(decorators), start, pk, is_async,
                                                    is_generator, key_span));
    if (kind != ast::MethodKind::Method && ts() && input().target() == EsVersion::Es3)
      emit_err(key_span, K::TS1056);
    if (key.is_private) {
      // The span runs from the member's start to the end of the private name, so that the modifier
      // is included.
      if (accessibility) emit_err(Span(start, key.private_name.span.hi), K::TS18010);
      ast::PrivateMethod m;
      m.span = span_from(start);
      m.key = key.private_name;
      m.function = std::move(fn);
      m.kind = kind;
      m.is_static = is_static;
      m.accessibility = accessibility;
      m.is_abstract = is_abstract;
      m.is_optional = is_optional;
      m.is_override = is_override;
      return ast::ClassMember(std::move(m));
    }
    if (is_abstract && fn->body) emit_err(span_from(start), K::TS1245);
    ast::ClassMethod m;
    m.span = span_from(start);
    m.key = std::move(key.name);
    m.function = std::move(fn);
    m.kind = kind;
    m.is_static = is_static;
    m.accessibility = accessibility;
    m.is_abstract = is_abstract;
    m.is_optional = is_optional;
    m.is_override = is_override;
    return ast::ClassMember(std::move(m));
  };
  auto build_property = [&](MemberKey key, bool is_static,
                            std::optional<Span> accessor) -> PResult<ast::ClassMember> {
    // A field named constructor ends the member with a failure, written as a name or as a string.
    // Most other complaints here are emitted and the reading continues.
    if (is_constructor_key(key) && key.name.is_ident())
      return fail(key_span_of(key), K::PropertyNamedConstructor);
    if (!key.is_private && key.name.is_str() &&
        key.name.as_str().value == std::string_view("constructor"))
      return fail(key_span_of(key), K::PropertyNamedConstructor);
    if (key.is_private && declare_token)
      emit_err(key.private_name.span, SyntaxError::with_atom(K::PrivateNameModifier, "declare"));
    if (key.is_private && is_abstract)
      emit_err(key.private_name.span, SyntaxError::with_atom(K::PrivateNameModifier, "abstract"));
    bool definite = false;
    ast::Option<ast::Box<ast::TsTypeAnn>> type_ann;
    // In `x!: T` the mark promises that the field is assigned elsewhere. After `x?` it is not
    // looked for.
    if (ts() && !is_optional && is(TokenType::Bang)) {
      advance();
      definite = true;
    }
    if (is(TokenType::Colon)) type_ann = QUARN_TRY(ts_parse_type_ann());
    ast::Option<BoxExpr> value;
    {
      ParseContext c = ctx();
      c.allow_in = true;
      c.in_class_field = true;
      // A field's value is read as its own function's: `await` there is a plain name.
      c.in_async_arrow_head = false;
      // A computed key reads the `super()` of the code around the class; a value does not.
      c.super_call_allowed = false;
      CtxGuard g(this, c);
      if (eat_assign_eq()) value = QUARN_TRY(parse_assignment_expr());
    }
    // A field ends at a `;`, before a `}`, at the end of input or at a line break. In `a = 1 b =
    // 2` on one line the error points at b, and the field a is still built.
    if (!eat(TokenType::Semi) && !is(TokenType::RBrace) && cur_token() &&
        !had_line_break_before_cur())
      emit_err(cur_span(), K::TS1005);
    Span span = span_from(start);
    // An auto accessor takes public and private keys in one node, so it is built before the two
    // kinds of field part ways.
    if (accessor) {
      met(SyntaxFeature::AutoAccessor);
      ast::AutoAccessor a;
      a.span = span;
      a.key = key.is_private ? ast::Key(key.private_name) : ast::Key(std::move(key.name));
      a.value = std::move(value);
      a.type_ann = std::move(type_ann);
      a.is_static = is_static;
      a.decorators = std::move(decorators);
      a.accessibility = accessibility;
      a.is_abstract = is_abstract;
      a.is_override = is_override;
      a.definite = definite;
      return ast::ClassMember(std::move(a));
    }
    if (key.is_private) {
      if (accessibility) emit_err(Span(start, key.private_name.span.hi), K::TS18010);
      met(SyntaxFeature::ClassField);
      ast::PrivateProp p;
      p.span = span;
      p.key = key.private_name;
      p.value = std::move(value);
      p.type_ann = std::move(type_ann);
      p.is_static = is_static;
      p.decorators = std::move(decorators);
      p.accessibility = accessibility;
      p.is_optional = is_optional;
      p.is_override = is_override;
      p.readonly = readonly;
      p.definite = definite;
      return ast::ClassMember(std::move(p));
    }
    met(SyntaxFeature::ClassField);
    ast::ClassProp p;
    p.span = span;
    p.key = std::move(key.name);
    // Must stand before the next line, which moves the value away.
    if (is_abstract && value) emit_err(span, K::TS1267);
    p.value = std::move(value);
    p.type_ann = std::move(type_ann);
    p.is_static = is_static;
    p.decorators = std::move(decorators);
    p.accessibility = accessibility;
    p.is_abstract = is_abstract;
    p.is_optional = is_optional;
    p.is_override = is_override;
    p.readonly = readonly;
    p.declare = declare_token.has_value();
    p.definite = definite;
    return ast::ClassMember(std::move(p));
  };
  // Turns a word already read as a modifier back into a member's name, once the next token has
  // shown that it was one.
  auto word_key = [&](Span s, std::string_view text) {
    MemberKey k;
    k.name = ast::PropName(ast::IdentName(Span(start, s.hi), Atom(text)));
    return k;
  };

  // `declare` and an accessibility, in either order; `declare` alone before a
  // method start or a property end is the member's name.
  std::optional<Span> declare_word;
  if (ts() && is_cw(ContextualWord::Declare)) {
    advance();
    declare_word = prev_span();
  }
  if (ts()) accessibility = QUARN_TRY(parse_access_modifier());
  if (ts() && !declare_word && is_cw(ContextualWord::Declare)) {
    advance();
    declare_word = prev_span();
  }
  if (declare_word) {
    // `declare() {}` is a method with that name.
    if (is_method_start())
      return build_method(word_key(*declare_word, "declare"), ast::MethodKind::Method, false, false,
                          false, *declare_word);
    // `declare = 1` and `declare?: T` are fields with that name. If neither case holds, the word
    // was a modifier for what follows.
    if (is_property_follow(true) || is(TokenType::QuestionMark)) {
      if (eat(TokenType::QuestionMark)) is_optional = true;
      return build_property(word_key(*declare_word, "declare"), false, std::nullopt);
    }
    declare_token = span_from(start);
  }
  auto static_block = [&]() -> PResult<ast::ClassMember> {
    ParseContext c = ctx();
    c.in_static_block = true;
    c.in_class_field = true;
    c.super_call_allowed = false;
    c.in_function = false;
    // A `break` in the block cannot leave it for a loop around the class.
    c.continue_allowed = c.break_allowed = false;
    c.in_async = c.in_generator = false;
    CtxGuard g(this, c);
    // The block gets a new parser state, so labels and other records of the code around it are out
    // of reach, just as in a function body.
    ParserState saved = std::exchange(state_, ParserState{});
    // The block is inside the class's private names.
    state_.private_names = std::move(saved.private_names);
    auto body = parse_block(false);
    // The private names travel back before the old state returns; in the other order the uses
    // noted in the block would be lost. This happens before the error test, so it holds for a
    // failed block as well.
    saved.private_names = std::move(state_.private_names);
    state_ = std::move(saved);
    if (body.is_err()) return Err{std::move(body).error()};
    met(SyntaxFeature::StaticBlock);
    ast::StaticBlock sb;
    sb.span = span_from(start);
    sb.body = std::move(body).value();
    return ast::ClassMember(std::move(sb));
  };
  if (is_cw(ContextualWord::Static)) {
    advance();
    static_token = prev_span();
  }
  if (syntax().auto_accessors() && is_cw(ContextualWord::Accessor)) {
    advance();
    accessor_token = prev_span();
    // `accessor() {}` is a method, static if `static` came before it.
    if (is_method_start())
      return build_method(word_key(*accessor_token, "accessor"), ast::MethodKind::Method,
                          static_token.has_value(), false, false, *accessor_token);
    if (is_property_follow(true))
      return build_property(word_key(*accessor_token, "accessor"), static_token.has_value(),
                            std::nullopt);
  }
  // If `accessor` followed, `static` was a modifier for certain. Otherwise `static() {}` and
  // `static = 1` use it as a name, and `static {` opens a block.
  if (static_token && !accessor_token) {
    if (is_method_start())
      return build_method(word_key(*static_token, "static"), ast::MethodKind::Method, false, false,
                          false, *static_token);
    if (is_property_follow(false))
      return build_property(word_key(*static_token, "static"), false, std::nullopt);
    if (is(TokenType::LBrace)) {
      if (declare_token) emit_err(*declare_token, K::TS1184);
      if (accessibility) emit_err(cur_span(), K::TS1184);
      return static_block();
    }
  }
  bool is_static = static_token.has_value();
  // In JavaScript a static member named constructor is an ordinary method;
  // TypeScript refuses the modifier on a constructor.
  auto is_ctor = [&](const MemberKey& k) { return is_constructor_key(k) && (ts() || !is_static); };
  // The modifiers that follow, in the order TypeScript requires them.
  while (ts()) {
    // The result is an index into this list, so the cases below depend on its order: 0 abstract, 1
    // readonly, 2 override, and static in the default. A negative value means that no modifier
    // follows.
    int m = QUARN_TRY(ts_parse_modifier({"abstract", "readonly", "override", "static"}, true));
    if (m < 0) break;
    Span ms = prev_span();
    any_modifier = ms;
    switch (m) {
      case 0:
        // A misplaced or repeated modifier is reported and still takes effect: `override abstract`
        // gives the order error, `abstract abstract` the repetition error.
        if (is_abstract)
          emit_err(ms, SyntaxError::with_atom(K::TS1030, "abstract"));
        else if (is_override)
          emit_err(ms, SyntaxError::with_atoms(K::TS1029, "abstract", "override"));
        is_abstract = true;
        break;
      case 1:
        if (readonly) emit_err(ms, SyntaxError::with_atom(K::TS1030, "readonly"));
        readonly = true;
        break;
      case 2:
        // At most one error comes from this chain, the first that fits. The last one says that
        // `override` needs a class with a superclass.
        if (is_override)
          emit_err(ms, SyntaxError::with_atom(K::TS1030, "override"));
        else if (readonly)
          emit_err(ms, SyntaxError::with_atoms(K::TS1029, "override", "readonly"));
        else if (declare_token)
          emit_err(ms, SyntaxError::with_atoms(K::TS1243, "override", "declare"));
        else if (!ctx().has_super_class)
          emit_err(ms, K::TS4112);
        is_override = true;
        break;
      default:
        if (is_override) emit_err(ms, SyntaxError::with_atoms(K::TS1029, "static", "override"));
        is_static = true;
        break;
    }
  }
  // Catches `accessor` after the modifiers of the loop, as in `override accessor x`. After
  // `readonly` the word is left alone and becomes the member's name.
  if (!accessor_token && syntax().auto_accessors() && !readonly &&
      is_cw(ContextualWord::Accessor)) {
    advance();
    accessor_token = prev_span();
  }
  if (ts() && is_static && is(TokenType::LBrace)) {
    if (declare_token) emit_err(*declare_token, K::TS1184);
    if (accessibility) emit_err(cur_span(), K::TS1184);
    return static_block();
  }
  if (ts() && is_cw(ContextualWord::Static) && peek_is(TokenType::LBrace)) {
    if (any_modifier) emit_err(*any_modifier, K::TS1184);
    advance();
    return static_block();
  }
  // `[key: string]: T` and a computed key both start with `[`, so the index signature is tried
  // first. The modifiers excluded here cannot stand on one; readonly and static are passed along.
  if (ts() && !accessibility && !is_abstract && !is_override) {
    if (auto idx = QUARN_TRY(ts_try_parse_index_signature(start, readonly, is_static)))
      return ast::ClassMember(std::move(*idx));
  }
  // Generator method.
  if (is_bin(BinOpToken::Mul)) {
    met(SyntaxFeature::Generator);
    advance();
    MemberKey key = QUARN_TRY(parse_key());
    if (is_ctor(key)) emit_err(span_from(start), K::GeneratorConstructor);
    if (readonly) emit_err(span_from(start), K::ReadOnlyMethod);
    // The span is taken on its own line because key is moved in the call, and the order in which
    // arguments are evaluated is not fixed.
    Span ks = key_span_of(key);
    return build_method(std::move(key), ast::MethodKind::Method, is_static, false, true, ks);
  }
  // The key may turn out to be the word get, set or async. That is settled below by what follows
  // it.
  MemberKey key = QUARN_TRY(parse_key());
  if (ts() && is(TokenType::QuestionMark)) {
    advance();
    is_optional = true;
  }
  // A `(` directly after the key makes a method whatever the key is, so `get() {}` and `async()
  // {}` are methods with those names. This test must therefore come before the accessor and async
  // cases.
  if (is_method_start()) {
    if (declare_token) emit_err(*declare_token, K::TS1031);
    if (readonly) return fail(span_from(start), K::ReadOnlyMethod);
    if (is_ctor(key)) {
      if (ts() && is_override)
        emit_err(span_from(start), SyntaxError::with_atom(K::TS1089, "override"));
      if (ts() && is_bin(BinOpToken::Lt)) {
        // An empty `<>` is read by hand, as two tokens, to report the empty list and the misplaced
        // parameters separately. In a filled list each parameter gets an error. Nothing of either
        // is kept in the node.
        const Token* n = peek_token();
        if (n && n->type() == TokenType::BinOp && n->bin_op() == BinOpToken::Gt) {
          BytePos lt = cur_pos();
          advance();
          Span gt = cur_span();
          advance();
          emit_err(span_from(lt), K::TS1098);
          emit_err(gt, K::TS1092);
        } else {
          auto tps = QUARN_TRY(ts_parse_type_params(false, true));
          for (auto& tp : tps->params) emit_err(tp.span, K::TS1092);
        }
      }
      QUARN_TRY(expect(TokenType::LParen));
      ast::Vec<ast::ParamOrTsParamProp> params;
      {
        // Like the parameter context of an ordinary function, except that `super()` is allowed in
        // default values when the class has a superclass.
        ParseContext pc = ctx();
        pc.in_function = false;
        pc.in_parameters = true;
        pc.in_async = pc.in_generator = false;
        pc.in_static_block = false;
        pc.in_async_arrow_head = false;
        pc.super_call_allowed = pc.has_super_class;
        CtxGuard g(this, pc);
        params = QUARN_TRY(parse_constructor_params());
      }
      QUARN_TRY(expect(TokenType::RParen));
      if (ts() && is(TokenType::Colon)) {
        // A constructor has no return type; it is read for the error and dropped.
        auto ann = QUARN_TRY(ts_parse_type_ann());
        emit_err(ast::span_of(*ann->type_ann), K::TS1093);
      }
      bool simple = true;
      // A parameter property such as `private a` makes the list non-simple, just as a default or a
      // pattern does.
      for (auto& p : params) simple = simple && p.is_param() && p.as_param().pat.is_ident();
      ParseContext c = ctx();
      c.in_class_field = false;
      // An arrow inside the body inherits this flag and may call `super()`; an ordinary function
      // inside clears it in parse_fn_signature_and_body.
      c.super_call_allowed = c.has_super_class;
      CtxGuard g(this, c);
      auto body = QUARN_TRY(parse_fn_block_body(false, false, false, simple, !ts()));
      check_params(params, !simple, body ? &*body : nullptr);
      // Without a body this is a signature. It can neither declare fields through its parameters
      // nor give them default values.
      if (!body) {
        for (auto& p : params)
          if (p.is_ts_param_prop()) emit_err(p.as_ts_param_prop().span, K::TS2369);
        if (ts() && !params.empty()) {
          for (auto& p : params) {
            if (p.is_param() && p.as_param().pat.is_assign())
              emit_err(ast::span_of(p.as_param().pat), K::TS2371);
            if (p.is_ts_param_prop() && p.as_ts_param_prop().param.is_assign())
              emit_err(p.as_ts_param_prop().param.as_assign().span, K::TS2371);
          }
        }
      }
      // Reached in TypeScript alone: in JavaScript is_ctor is false for a static member, which
      // became an ordinary method.
      if (static_token) emit_err(*static_token, SyntaxError::with_atom(K::TS1089, Atom("static")));
      if (is_abstract && any_modifier) emit_err(*any_modifier, K::TS1242);
      ast::Constructor ctor;
      ctor.span = span_from(start);
      ctor.key = std::move(key.name);
      ctor.params = std::move(params);
      ctor.body = std::move(body);
      ctor.accessibility = accessibility;
      ctor.is_optional = is_optional;
      return ast::ClassMember(std::move(ctor));
    }
    Span ks = key_span_of(key);
    return build_method(std::move(key), ast::MethodKind::Method, is_static, false, false, ks);
  }
  // With `get` on one line and `*gen() {}` on the next, get is a field and the star starts a new
  // member.
  bool next_line_generator = had_line_break_before_cur() && is_bin(BinOpToken::Mul);
  // In `get x() {}` the word starts an accessor, while `get;` and `get = 1` are fields. A line
  // break alone does not decide: `get`, a line break and `x() {}` still form a getter.
  bool getter_setter = (is_ident_name_key(key, "get") || is_ident_name_key(key, "set")) &&
                       !is_property_follow(false) && !next_line_generator;
  // The accessor test has to come first here, because a line break after `get` would otherwise end
  // a field.
  if (!getter_setter && is_property_follow(true))
    return build_property(std::move(key), is_static, accessor_token);
  if (!getter_setter && is_ident_name_key(key, "async") && !had_line_break_before_cur()) {
    // `override` belongs before `async`. Here it is reported, but still recorded on the method.
    if (ts() && QUARN_TRY(ts_parse_modifier({"override"}, false)) == 0) {
      is_override = true;
      emit_err(prev_span(), SyntaxError::with_atoms(K::TS1029, "override", "async"));
    }
    bool is_generator = false;
    if (is_bin(BinOpToken::Mul)) {
      advance();
      is_generator = true;
      met(SyntaxFeature::Generator);
    }
    // The first key was the word async; this one is the method's real name.
    MemberKey real = QUARN_TRY(parse_key());
    if (is_ctor(real)) return fail(key_span_of(real), K::AsyncConstructor);
    if (readonly) return fail(span_from(start), K::ReadOnlyMethod);
    if (ts() && is(TokenType::QuestionMark)) {
      advance();
      is_optional = true;
    }
    Span ks = key_span_of(real);
    return build_method(std::move(real), ast::MethodKind::Method, is_static, true, is_generator,
                        ks);
  }
  if (getter_setter) {
    // The errors below concern the accessor as a whole, so they point at the word get or set and
    // not at the name after it.
    Span word_span = key_span_of(key);
    bool is_get = is_ident_name_key(key, "get");
    MemberKey real = QUARN_TRY(parse_key());
    if (readonly) emit_err(word_span, K::GetterSetterCannotBeReadonly);
    if (is_ctor(real)) emit_err(word_span, K::ConstructorAccessor);
    if (ts() && is(TokenType::QuestionMark)) {
      advance();
      is_optional = true;
    }
    Span ks = key_span_of(real);
    return build_method(std::move(real), is_get ? ast::MethodKind::Getter : ast::MethodKind::Setter,
                        is_static, false, false, ks);
  }
  // Reached when nothing fits after the key, as with two plain names on one line, `foo bar`.
  return unexpected("* for generator, private key, identifier or async");
}

}  // namespace quarn::ecma
