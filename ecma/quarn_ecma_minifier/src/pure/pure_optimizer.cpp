// The pure optimizer's expression and statement steps, the call folds, and
// the entry. The walk (optimizer.h) visits children first, then runs the
// step on the node itself; its context flags tell the rewrites where the
// node stands (an operand of `delete` or `++`, a callee, an assignment
// target, an expression a statement holds directly).
#include "pure_optimizer.h"

#include <algorithm>
#include <cctype>

#include "optimizer.h"

namespace quarn::minifier::pure {

// `delete x` of a value that is no reference is true (a name is one: the
// global `undefined` cannot be deleted). Reading a global that does not
// exist throws, so names count as effects here.
void PureOptimizer::delete_step(Expr& e) {
  Expr& x = *e.as_unary().arg;
  if (utils::expr_may_have_side_effects(x, eval_, utils::Conversions::Free)) return;
  Span span = ast::span_of(x);
  bool to_true = false;
  if (ast::BinExpr* bin = x.get_bin()) {
    if (bin->op == BinaryOp::LogicalOr || bin->op == BinaryOp::LogicalAnd) {
      to_true = true;
    } else if (bin->op == BinaryOp::Div) {
      auto d = utils::expr_as_pure_number(*bin->right, eval_);
      if (d && *d != 0) {
        to_true = true;
      } else {
        ast::Vec<ast::Box<Expr>> exprs;
        exprs.push_back(b::boxed(std::move(x)));
        exprs.push_back(b::boxed(utils::make_bool_expr(span, true)));
        e = b::expr_seq({.span = span, .exprs = std::move(exprs)});
        changed_ = true;
        return;
      }
    }
  } else if (x.is_cond() || x.is_seq()) {
    to_true = true;
  } else if (x.is_unary() && x.as_unary().op == UnaryOp::Void) {
    to_true = true;
  }
  // Only `true` is left: what x converts must run nothing.
  if (!to_true || !pure(x)) return;
  e = utils::make_bool_expr(span, true);
  changed_ = true;
}

bool PureOptimizer::fold_join(Expr& e) {
  MethodCall mc = method_call(e);
  if (!mc.call || mc.name != "join" || !mc.recv->is_array()) return false;
  const ast::ArrayLit& arr = mc.recv->as_array();
  for (const auto& el : arr.elems)
    if (el && el->spread) return false;
  std::string sep = ",";
  if (mc.call->args.size() > 1) return false;
  if (mc.call->args.size() == 1) {
    const ast::ExprOrSpread& a = mc.call->args[0];
    if (a.spread) return false;
    const Expr& s = *a.expr;
    if (is_nullish_value(s) && !(s.is_lit() && s.as_lit().is_null()))
      sep = ",";
    else if (s.is_lit() && s.as_lit().is_null())
      sep = "null";
    else if (is_str_lit(s) && escape_free(s.as_lit().as_str().value.str()))
      sep = std::string(s.as_lit().as_str().value.str());
    else
      return false;
  }
  std::string out;
  bool constant = true;
  for (uint32_t i = 0; constant && i < arr.elems.size(); ++i) {
    if (i) out += sep;
    if (!arr.elems[i]) continue;
    const Expr& x = *arr.elems[i]->expr;
    if (is_nullish_value(x)) continue;
    if (is_str_lit(x) && escape_free(x.as_lit().as_str().value.str()))
      out += x.as_lit().as_str().value.str();
    else if (is_num_lit(x))
      utils::append_js_number(out, x.as_lit().as_num().value);
    else
      constant = false;
  }
  if (constant) {
    e = str_expr(out, mc.call->span);
    return true;
  }
  if (auto t = join_as_template(arr.span, mc.recv->as_array(), sep)) {
    e = std::move(*t);
    return true;
  }
  return false;
}

bool PureOptimizer::fold_number_method(Expr& e) {
  MethodCall mc = method_call(e);
  if (!mc.call || !is_num_lit(*mc.recv)) return false;
  for (const auto& a : mc.call->args)
    if (a.spread || !pure(*a.expr)) return false;
  double n = mc.recv->as_lit().as_num().value;
  std::optional<double> arg;
  // An undefined argument is an absent one.
  if (!mc.call->args.empty() && !is_undefined_value(*mc.call->args[0].expr)) {
    arg = utils::expr_as_pure_number(*mc.call->args[0].expr, eval_);
    if (!arg) return false;
  }
  std::optional<std::string> text;
  if (mc.name == "toFixed") {
    text = number_to_fixed(n, arg);
  } else if (mc.name == "toString") {
    text = number_to_radix_string(n, arg);
  } else if (mc.name == "toPrecision") {
    text = number_to_precision(n, arg);
  } else if (mc.name == "toExponential") {
    text = number_to_exponential(n, arg);
  }
  if (!text) return false;
  e = str_expr(*text, mc.call->span);
  return true;
}

bool PureOptimizer::fold_array_method(Expr& e) {
  MethodCall mc = method_call(e);
  if (!mc.call || !mc.recv->is_array() || !pure(*mc.recv)) return false;
  for (const auto& a : mc.call->args)
    if (!pure(*a.expr)) return false;
  ast::ArrayLit& arr = mc.recv->as_array();
  Span member_span = ast::span_of(*mc.call->callee.as_expr());
  if (mc.name == "slice") {
    for (const auto& a : mc.call->args)
      if (a.spread) return false;
    for (const auto& el : arr.elems)
      if (el && el->spread) return false;
    const double count = arr.elems.size();
    double start = 0;
    double end = count;
    if (!mc.call->args.empty()) {
      auto s = utils::expr_as_pure_number(*mc.call->args[0].expr, eval_);
      if (!s || std::isnan(*s) || std::signbit(*s)) return false;
      start = std::trunc(*s);
    }
    if (mc.call->args.size() >= 2) {
      auto t = utils::expr_as_pure_number(*mc.call->args[1].expr, eval_);
      if (!t || std::isnan(*t) || std::signbit(*t)) return false;
      end = std::min(std::trunc(*t), count);
      if (end <= start) return false;
    }
    ast::Vec<ast::Option<ast::ExprOrSpread>> elems;
    for (uint32_t i = 0; i < arr.elems.size(); ++i)
      if (i >= start && i < end) elems.push_back(ast::take(arr.elems[i]));
    e = b::expr_array({.span = member_span, .elems = std::move(elems)});
    return true;
  }
  if (mc.name == "toString" && options_->unsafe && arr.elems.size() == 1 && arr.elems[0] &&
      !arr.elems[0]->spread) {
    Expr inner = std::move(*arr.elems[0]->expr);
    *mc.recv = std::move(inner);
    return true;
  }
  return false;
}

bool PureOptimizer::fold_function_method(Expr& e) {
  MethodCall mc = method_call(e);
  if (!mc.call || !mc.recv->is_fn() || !pure(*mc.recv)) return false;
  for (const auto& a : mc.call->args)
    if (a.spread || !pure(*a.expr)) return false;
  if (mc.name == "valueOf") {
    Expr f = std::move(*mc.recv);
    e = std::move(f);
    return true;
  }
  return false;
}

bool PureOptimizer::fold_string_method(Expr& e) {
  MethodCall mc = method_call(e);
  if (!mc.call || !is_str_lit(*mc.recv)) return false;
  for (const auto& a : mc.call->args)
    if (a.spread || !pure(*a.expr)) return false;
  std::string_view s = mc.recv->as_lit().as_str().value.str();
  if (!escape_free(s)) return false;
  Span span = mc.call->span;
  if (mc.name == "charCodeAt" || mc.name == "codePointAt") {
    if (mc.call->args.size() != 1 || !is_num_lit(*mc.call->args[0].expr)) return false;
    double i = mc.call->args[0].expr->as_lit().as_num().value;
    if (i != std::trunc(i) || std::isinf(i)) return false;
    auto unit = bmp_code_unit_at(s, i);
    if (!unit) {
      // Past the end of a text without astral characters `charCodeAt`
      // answers NaN (the global one, whatever a scope calls NaN);
      // `codePointAt` answers undefined and is left to run.
      if (mc.name != "charCodeAt") return false;
      for (char c : s)
        if ((static_cast<unsigned char>(c) & 0xF8) == 0xF0) return false;
      double units = 0;
      for (char c : s) units += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
      if (i >= 0 && i < units) return false;
      e = b::expr_ident(Atom("NaN"), {.span = span, .ctxt = eval_.unresolved_ctxt});
      return true;
    }
    e = num_expr(*unit, span);
    return true;
  }
  if ((mc.name == "toLowerCase" || mc.name == "toUpperCase") && mc.call->args.empty()) {
    auto mapped = ascii_case_map(s, mc.name == "toUpperCase");
    if (!mapped) return false;
    e = str_expr(*mapped, span);
    return true;
  }
  return false;
}

bool PureOptimizer::fold_global_constructor(Expr& e) {
  ast::Vec<ast::ExprOrSpread>* args = nullptr;
  Expr* callee = nullptr;
  bool is_new = false;
  if (ast::CallExpr* c = e.get_call()) {
    if (!c->callee.is_expr()) return false;
    callee = &*c->callee.as_expr();
    args = &c->args;
  } else if (ast::NewExpr* n = e.get_new()) {
    if (!n->args) return false;
    callee = &*n->callee;
    args = &*n->args;
    is_new = true;
  } else {
    return false;
  }
  if (!callee->is_ident() || callee->as_ident().ctxt != eval_.unresolved_ctxt) return false;
  Span span = ast::span_of(e);
  std::string_view name = callee->as_ident().sym.str();
  const uint32_t argc = args->size();
  const bool one_plain = argc == 1 && !(*args)[0].spread;
  if (!is_new) {
    if (name == "Boolean" && argc == 0) {
      e = b::expr_lit(b::lit_bool({.span = span, .value = false}));
      return true;
    }
    if (name == "Boolean" && one_plain) {
      e = b::expr_unary(
          UnaryOp::Bang,
          b::boxed(b::expr_unary(UnaryOp::Bang, std::move((*args)[0].expr), {.span = span})),
          {.span = span});
      return true;
    }
    if (name == "Number" && argc == 0) {
      e = num_expr(0, span);
      return true;
    }
    if (name == "Number" && one_plain && options_->unsafe_math) {
      e = b::expr_unary(UnaryOp::Plus, std::move((*args)[0].expr), {.span = span});
      return true;
    }
    if (name == "String" && argc == 0) {
      e = str_expr("", span);
      return true;
    }
    if (name == "String" && one_plain && options_->unsafe) {
      e = b::expr_bin(BinaryOp::Add, std::move((*args)[0].expr), b::boxed(str_expr("", {})),
                      {.span = span});
      return true;
    }
  }
  if (name == "Object" && argc == 0) {
    e = b::expr_object({.span = span});
    return true;
  }
  if (name == "Array") {
    bool any_spread = false;
    for (const auto& a : *args) any_spread |= a.spread.has_value();
    // A spread may stand for one number, which makes a length.
    if (!any_spread) {
      ast::Vec<ast::Option<ast::ExprOrSpread>> elems;
      if (argc == 1) {
        const Expr& v = *std::move((*args)[0].expr);
        if (is_num_lit(v)) {
          double n = v.as_lit().as_num().value;
          if (n != std::trunc(n) || n < 0 || n > 5) return false;
          for (int i = 0; i < static_cast<int>(n); ++i)
            elems.push_back(ast::Option<ast::ExprOrSpread>());
        } else if (v.is_lit()) {
          elems.push_back(ast::Option<ast::ExprOrSpread>(std::move((*args)[0])));
        } else {
          return false;
        }
      } else {
        for (auto& a : *args) elems.push_back(ast::Option<ast::ExprOrSpread>(std::move(a)));
      }
      e = b::expr_array({.span = span, .elems = std::move(elems)});
      return true;
    }
  }
  if (name == "RegExp" && (argc == 1 || argc == 2)) {
    // Only texts that are valid patterns with any flags: a literal with a
    // bad pattern is an early error, where RegExp("(") throws when run.
    auto pattern = [](const Expr& x) -> std::optional<std::string_view> {
      if (!is_str_lit(x)) return std::nullopt;
      std::string_view v = x.as_lit().as_str().value.str();
      if (v.empty()) return std::nullopt;
      for (char c : v)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '$' || c == '_' || c == '-'))
          return std::nullopt;
      return v;
    };
    bool spread = false;
    for (const auto& a : *args) spread |= a.spread.has_value();
    std::optional<std::string_view> p;
    if (!spread) p = pattern(*(*args)[0].expr);
    std::optional<std::string> flags;
    if (p && argc == 1) flags = "";
    if (p && argc == 2 && is_str_lit(*(*args)[1].expr)) {
      std::string f(((*args)[1].expr->as_lit().as_str().value.str()));
      const bool es2015 = options_->ecma >= EsVersion::Es2015;
      const bool es2018 = options_->ecma >= EsVersion::Es2018;
      bool ok = true;
      for (char c : f)
        ok = ok && (c == 'g' || c == 'i' || c == 'm' || ((c == 'u' || c == 'y') && es2015) ||
                    (c == 's' && es2018));
      std::sort(f.begin(), f.end());
      for (std::size_t i = 1; ok && i < f.size(); ++i) ok = f[i] != f[i - 1];
      if (ok) flags = f;
    }
    if (flags) {
      e = b::expr_lit(b::lit_regex(Atom(*p), Atom(*flags), {.span = span}));
      return true;
    }
  }
  if (is_new) {
    // new RegExp(s) of a string is RegExp(s); of a RegExp object RegExp
    // would return the object itself.
    if (name == "RegExp") {
      auto text = [&](uint32_t i) {
        return i < argc && !(*args)[i].spread && utils::expr_always_string(*(*args)[i].expr);
      };
      if (argc == 0 || text(0) || (argc >= 2 && text(1))) {
        ast::NewExpr& n = e.as_new();
        e = b::expr_call(b::callee_expr(std::move(n.callee)),
                         {.span = n.span, .args = std::move(*n.args)});
        return true;
      }
    }
    static constexpr std::string_view kCallable[] = {
        "Object",     "Array",          "Function",    "Error",     "AggregateError", "EvalError",
        "RangeError", "ReferenceError", "SyntaxError", "TypeError", "URIError"};
    for (std::string_view k : kCallable) {
      if (k != name) continue;
      ast::NewExpr& n = e.as_new();
      e = b::expr_call(b::callee_expr(std::move(n.callee)),
                       {.span = n.span, .args = std::move(*n.args)});
      return true;
    }
  }
  return false;
}

void PureOptimizer::stmt_step(ast::Stmt& s) {
  if (s.is_expr() && s.as_expr().expr->is_invalid()) {
    s = b::stmt_empty({.span = s.as_expr().span});
    return;
  }
  if (s.is_debugger() && options_->drop_debugger) {
    s = b::stmt_empty({.span = s.as_debugger().span});
    changed_ = true;
    return;
  }
  if (options_->loops && s.is_while()) {
    ast::WhileStmt& w = s.as_while();
    s = b::stmt_for(std::move(w.body), {.span = w.span, .test = std::move(w.test)});
    changed_ = true;
  } else if (options_->loops && s.is_do_while()) {
    ast::DoWhileStmt& d = s.as_do_while();
    auto t = utils::expr_cast_to_bool(*d.test, eval_);
    if (t.pure && t.value == true) {
      s = b::stmt_for(std::move(d.body), {.span = d.span, .test = std::move(d.test)});
      changed_ = true;
    }
  }
  if (s.is_labeled() && options_->dead_code && labeled_block_exit(s.as_labeled())) changed_ = true;
  if (s.is_labeled()) {
    ast::LabeledStmt& l = s.as_labeled();
    if (auto loop = drop_loop_tail_continue(&l.label, *l.body)) {
      s = std::move(*loop);
      return;
    }
  } else {
    drop_loop_tail_continue(nullptr, s);
  }
  // L: break L;  does nothing.
  if (s.is_labeled() && s.as_labeled().body->is_break()) {
    const ast::BreakStmt& brk = s.as_labeled().body->as_break();
    if (brk.label && brk.label->sym == s.as_labeled().label.sym) {
      s = b::stmt_empty({.span = s.as_labeled().span});
      changed_ = true;
    }
  }
}

void PureOptimizer::expr_step(Expr& e) {
  TypeHint left = left_type_;
  TypeHint right = right_type_;
  left_type_ = right_type_ = {};
  type_hint_ = e.is_bin() && left.expr == &*e.as_bin().left ? left : TypeHint{};
  const bool right_known = e.is_bin() && right.expr == &*e.as_bin().right;
  expr_steps(e);
  last_bin_type_ = TypeHint{};
  if (ast::BinExpr* bin = e.get_bin()) {
    const bool logical = bin->op == BinaryOp::LogicalAnd || bin->op == BinaryOp::LogicalOr;
    if (logical && right_known && &*bin->right == right.expr) {
      // Unknown on one side is unknown: the right one, known, first.
      utils::Evaluated<utils::JsType> t;
      if (right.type) t = utils::value_type_common(value_type(*bin->left), right.type);
      last_bin_type_ = TypeHint{&e, t};
    } else {
      last_bin_type_ = TypeHint{&e, value_type(e)};
    }
  }
  type_hint_ = {};
}

void PureOptimizer::expr_steps(Expr& e) {
  // A sequence of one left by an earlier rewrite is its element.
  if (e.is_seq() && e.as_seq().exprs.size() == 1) {
    Expr only = std::move(*e.as_seq().exprs[0]);
    e = std::move(only);
  }
  if (e.is_lit() || e.is_invalid()) return;

  if (ast::UnaryExpr* u = e.get_unary();
      options_->unused && u && u->op == UnaryOp::Void && !u->arg->is_lit()) {
    drop_unused_value(*u->arg, kDropAll);
    if (u->arg->is_invalid()) *u->arg = num_expr(0, u->span);
  }

  const bool left_to_parent = flattened_by_parent(e);
  if (!left_to_parent) flatten_nested_templates(e);

  // `a${x}` is "a" + x: the same text only when x converts the same both
  // ways, which a literal does.
  if (options_->evaluate && !left_to_parent && e.is_tpl() && e.as_tpl().quasis.size() == 2) {
    ast::Tpl& t = e.as_tpl();
    const ast::TplElement& first = t.quasis[0];
    const Expr& sub = *t.exprs[0];
    bool escaped_raw = !first.cooked && first.raw.str().find('\\') != std::string_view::npos;
    Atom head = first.cooked ? *first.cooked : first.raw;
    if (!escaped_raw && escape_free(head.str()) && t.quasis[1].raw.str().empty() &&
        (options_->unsafe || sub.is_lit())) {
      e = b::expr_bin(BinaryOp::Add, b::boxed(str_expr(head.str(), {})), std::move(t.exprs[0]),
                      {.span = t.span});
      changed_ = true;
    }
  }

  // a + (b + c) with known strings a and b: "ab" + c.
  if (ast::BinExpr* bin = e.get_bin(); bin && bin->op == BinaryOp::Add && bin->right->is_bin() &&
                                       bin->right->as_bin().op == BinaryOp::Add) {
    ast::BinExpr& inner = bin->right->as_bin();
    if (is_str_typed(*bin->left) && is_str_typed(*inner.left)) {
      auto a = pure_string(*bin->left);
      auto bs = pure_string(*inner.left);
      if (a && bs) {
        bin->left = b::boxed(str_expr(*a + *bs, {}));
        bin->right = std::move(inner.right);
        changed_ = true;
      }
    }
  }

  concat_templates(e);

  if (options_->drop_console && e.is_call() && e.as_call().callee.is_expr()) {
    const Expr* c = &*e.as_call().callee.as_expr();
    bool plain = c->is_member();
    while (plain && c->is_member()) {
      plain = c->as_member().prop.is_ident();
      c = &*c->as_member().obj;
    }
    if (plain && c->is_ident() && c->as_ident().sym == "console") {
      Span span = e.as_call().span;
      e = b::expr_unary(UnaryOp::Void, b::boxed(num_expr(0, span)), {.span = span});
      changed_ = true;
      return;
    }
  }

  if (e.is_seq()) {
    ast::SeqExpr& seq = e.as_seq();
    if (seq.exprs.empty()) {
      e = ast::placeholder<Expr>();
      return;
    }
    if (seq.exprs.size() == 1) {
      Expr only = std::move(*seq.exprs[0]);
      e = std::move(only);
      changed_ = true;
    }
  }

  if (call_evaluation_allowed() && fold_join(e)) changed_ = true;

  function_to_arrow(e);

  // `null?.x`, `undefined?.()`: nothing is read or called.
  if (ast::OptChainExpr* oc = e.get_opt_chain()) {
    ast::OptChainBase& base = *oc->base;
    if (base.is_member() && is_nullish_value(*base.as_member().obj)) {
      Span span = base.as_member().span;
      e = b::expr_unary(UnaryOp::Void, b::boxed(num_expr(0, {})), {.span = span});
      changed_ = true;
    } else if (base.is_call() && is_nullish_value(*base.as_call().callee)) {
      Span span = base.as_call().span;
      e = b::expr_unary(UnaryOp::Void, b::boxed(num_expr(0, {})), {.span = span});
      changed_ = true;
    }
  }

  if (options_->unsafe && options_->unsafe_math && e.is_call() && e.as_call().callee.is_expr()) {
    ast::CallExpr& c = e.as_call();
    const Expr& callee = *c.callee.as_expr();
    if (callee.is_ident() && callee.as_ident().sym == "Number" && c.args.size() == 1 &&
        !c.args[0].spread) {
      e = b::expr_unary(UnaryOp::Plus, std::move(c.args[0].expr), {.span = c.span});
      changed_ = true;
    }
  }

  // arguments["1"] reads the same slot as arguments[1].
  if (ast::MemberExpr* m = e.get_member();
      m && m->obj->is_ident() && m->obj->as_ident().sym == "arguments" && m->prop.is_computed()) {
    Expr& key = *m->prop.as_computed().expr;
    if (is_str_lit(key)) {
      if (auto index = canonical_array_index(key.as_lit().as_str().value.str()))
        key = num_expr(static_cast<double>(*index), key.as_lit().as_str().span);
    }
  }

  if (options_->evaluate && call_evaluation_allowed() && fold_number_method(e)) changed_ = true;

  // 1 == a rather than a == 1: the simple operand first.
  if (ast::BinExpr* bin = e.get_bin()) {
    BinaryOp op = bin->op;
    if (op == BinaryOp::Lt || op == BinaryOp::LtEq) {
      if (options_->comparisons && can_swap_operands(*bin->left, *bin->right, true)) {
        std::swap(bin->left, bin->right);
        bin->op = op == BinaryOp::Lt ? BinaryOp::Gt : BinaryOp::GtEq;
        changed_ = true;
      }
    } else if (op == BinaryOp::EqEq || op == BinaryOp::NotEq || op == BinaryOp::EqEqEq ||
               op == BinaryOp::NotEqEq || op == BinaryOp::Mul || op == BinaryOp::BitOr ||
               op == BinaryOp::BitXor || op == BinaryOp::BitAnd) {
      if (can_swap_operands(*bin->left, *bin->right, false)) {
        std::swap(bin->left, bin->right);
        changed_ = true;
      }
    }
  }

  // l * -v is -(l * v): the sign comes out of the product or quotient.
  if (ast::BinExpr* bin = e.get_bin();
      options_->evaluate && bin && (bin->op == BinaryOp::Mul || bin->op == BinaryOp::Div)) {
    Expr& r = *bin->right;
    if (is_num_lit(r) && std::signbit(r.as_lit().as_num().value)) {
      ast::Number& n = r.as_lit().as_num();
      n.value = -n.value;
      n.raw = {};
      Span span = bin->span;
      Expr product = std::move(e);
      e = b::expr_unary(UnaryOp::Minus, b::boxed(std::move(product)), {.span = span});
      changed_ = true;
    } else if (r.is_unary() && r.as_unary().op == UnaryOp::Minus) {
      // The operands convert in another order afterwards: only when one of
      // them converts without running code.
      auto lt = value_type(*bin->left);
      auto xt = utils::expr_value_type(*r.as_unary().arg);
      bool primitive = (lt && *lt != utils::JsType::Obj) || (xt && *xt != utils::JsType::Obj);
      if (primitive) {
        Span span = bin->span;
        bin->right = std::move(r.as_unary().arg);
        Expr product = std::move(e);
        e = b::expr_unary(UnaryOp::Minus, b::boxed(std::move(product)), {.span = span});
        changed_ = true;
      }
    }
  }

  // "" + b and a + "" of strings are the other operand.
  if (ast::BinExpr* bin = e.get_bin();
      bin && bin->op == BinaryOp::Add && is_str_typed(*bin->left) && is_str_typed(*bin->right)) {
    auto empty = [](const Expr& x) {
      return is_str_lit(x) && x.as_lit().as_str().value.str().empty();
    };
    if (empty(*bin->left)) {
      Expr r = std::move(*bin->right);
      e = std::move(r);
      changed_ = true;
    } else if (empty(*bin->right)) {
      Expr l = std::move(*bin->left);
      e = std::move(l);
      changed_ = true;
    }
  }

  // !(a && b) at statement level is !a || !b when both negate for less.
  if (ast::UnaryExpr* u = e.get_unary();
      options_->booleans && ctx_.stmt_level && u && u->op == UnaryOp::Bang) {
    Expr& x = *u->arg;
    if (x.is_bin() && x.as_bin().op == BinaryOp::LogicalAnd &&
        negation_cost(eval_, *x.as_bin().left, false, false) < 0 &&
        negation_cost(eval_, *x.as_bin().right, false, false) < 0) {
      negate_expr(eval_, x, false, false);
      Expr inner = std::move(x);
      e = std::move(inner);
      return;
    }
    if (x.is_unary() && x.as_unary().op == UnaryOp::Bang && x.as_unary().arg->is_bin() &&
        x.as_unary().arg->as_bin().op == BinaryOp::LogicalOr &&
        negation_cost(eval_, *x.as_unary().arg->as_bin().left, false, false) <= 0 &&
        negation_cost(eval_, *x.as_unary().arg->as_bin().right, false, false) <= 0) {
      Expr& inner_or = *x.as_unary().arg;
      negate_expr(eval_, inner_or, false, false);
      Expr inner = std::move(inner_or);
      e = std::move(inner);
      return;
    }
  }

  // a || b of booleans with a free of effects and b true: true.
  if (ast::BinExpr* bin = e.get_bin();
      options_->conditionals && bin && bin->op == BinaryOp::LogicalOr &&
      known_bool(*bin->right) == true && is_bool_typed(*bin->left) && pure(*bin->left)) {
    Span span = bin->span;
    e = utils::make_bool_expr(span, true);
    changed_ = true;
  }

  if (options_->booleans && e.is_unary() && e.as_unary().op == UnaryOp::Delete) delete_step(e);

  // Booleans: a || false and a && true are a. (A right side of the same
  // operator is never known true under && nor false under ||.)
  if (ast::BinExpr* bin = e.get_bin();
      options_->booleans && bin &&
      (bin->op == BinaryOp::LogicalOr || bin->op == BinaryOp::LogicalAnd) &&
      !(bin->right->is_bin() && bin->right->as_bin().op == bin->op) && is_bool_typed(*bin->left) &&
      is_bool_typed(*bin->right)) {
    auto t = utils::expr_cast_to_bool(*bin->right, eval_);
    if (t.pure && t.value && *t.value == (bin->op == BinaryOp::LogicalAnd)) {
      Expr l = std::move(*bin->left);
      e = std::move(l);
      changed_ = true;
    }
  }

  // (a + "b") + "c" with known strings: a + "bc".
  if (ast::BinExpr* bin = e.get_bin(); bin && bin->op == BinaryOp::Add && bin->left->is_bin() &&
                                       bin->left->as_bin().op == BinaryOp::Add) {
    ast::BinExpr& inner = bin->left->as_bin();
    if (is_str_typed(*inner.right) && is_str_typed(*bin->right)) {
      auto bs = pure_string(*inner.right);
      auto cs = pure_string(*bin->right);
      if (bs && cs) {
        Span inner_span = inner.span;
        bin->left = std::move(inner.left);
        bin->right = b::boxed(str_expr(*bs + *cs, inner_span));
        changed_ = true;
      }
    }
  }

  if (options_->evaluate && call_evaluation_allowed()) {
    if (fold_array_method(e) || fold_function_method(e) || fold_string_method(e)) changed_ = true;
  }

  // t ? true : a is !!t || a, and the three other constant arms alike.
  if (ast::CondExpr* c = e.get_cond()) {
    Span span = c->span;
    if (auto cons = known_bool(*c->cons)) {
      Expr test = *cons ? bang(bang(std::move(*c->test), {}), {}) : bang(std::move(*c->test), {});
      e = b::expr_bin(*cons ? BinaryOp::LogicalOr : BinaryOp::LogicalAnd, b::boxed(std::move(test)),
                      std::move(c->alt), {.span = span});
      changed_ = true;
    } else if (auto alt = known_bool(*c->alt)) {
      Expr test = *alt ? bang(std::move(*c->test), {}) : bang(bang(std::move(*c->test), {}), {});
      e = b::expr_bin(*alt ? BinaryOp::LogicalOr : BinaryOp::LogicalAnd, b::boxed(std::move(test)),
                      std::move(c->cons), {.span = span});
      changed_ = true;
    }
  }

  // t ? (x || y) : y is (t && x) || y.
  if (ast::CondExpr* c = e.get_cond(); options_->conditionals && c && c->cons->is_bin() &&
                                       c->cons->as_bin().op == BinaryOp::LogicalOr &&
                                       ast::eq_ignore_span(c->cons->as_bin().right, c->alt)) {
    ast::BinExpr& inner = c->cons->as_bin();
    Span span = c->span;
    Expr both = b::expr_bin(BinaryOp::LogicalAnd, std::move(c->test), std::move(inner.left),
                            {.span = inner.span});
    e = b::expr_bin(BinaryOp::LogicalOr, b::boxed(std::move(both)), std::move(inner.right),
                    {.span = span});
    changed_ = true;
  }

  // (a, b) op c: the operator moves into the sequence's last element.
  if (ast::BinExpr* bin = e.get_bin();
      bin && bin->left->is_seq() && !bin->left->as_seq().exprs.empty()) {
    ast::SeqExpr& seq = bin->left->as_seq();
    Span seq_span = seq.span;
    Span span = bin->span;
    ast::Box<Expr> last = seq.exprs.pop_back();
    seq.exprs.push_back(
        b::boxed(b::expr_bin(bin->op, std::move(last), std::move(bin->right), {.span = seq_span})));
    ast::Vec<ast::Box<Expr>> exprs = std::move(seq.exprs);
    e = b::expr_seq({.span = span, .exprs = std::move(exprs)});
    changed_ = true;
  }

  // x = (a, t) ? c : d is (a, x = t ? c : d). A name only: a member target
  // is evaluated before the test.
  if (ast::AssignExpr* as = e.get_assign();
      options_->sequences != 0 && as && as->op == ast::AssignOp::Assign && as->left.is_simple() &&
      as->left.as_simple().is_ident() && as->right->is_cond() &&
      as->right->as_cond().test->is_seq() &&
      as->right->as_cond().test->as_seq().exprs.size() >= 2) {
    ast::SeqExpr& seq = as->right->as_cond().test->as_seq();
    ast::Box<Expr> last = seq.exprs.pop_back();
    as->right->as_cond().test = std::move(last);
    ast::Vec<ast::Box<Expr>> exprs = std::move(seq.exprs);
    Span span = as->span;
    Expr assign = std::move(e);
    exprs.push_back(b::boxed(std::move(assign)));
    e = b::expr_seq({.span = span, .exprs = std::move(exprs)});
    changed_ = true;
  }

  // null ?? r is r; any other literal stands.
  if (ast::BinExpr* bin = e.get_bin(); bin && bin->op == BinaryOp::NullishCoalescing &&
                                       bin->left->is_lit() && !bin->left->as_lit().is_jsx_text()) {
    Expr out = bin->left->as_lit().is_null() ? std::move(*bin->right) : std::move(*bin->left);
    e = std::move(out);
    changed_ = true;
  }

  // !(a == b) is a != b.
  if (ast::UnaryExpr* u = e.get_unary(); u && u->op == UnaryOp::Bang && u->arg->is_bin()) {
    ast::BinExpr& bin = u->arg->as_bin();
    if (bin.op == BinaryOp::EqEq || bin.op == BinaryOp::EqEqEq) {
      Span span = u->span;
      BinaryOp op = bin.op == BinaryOp::EqEq ? BinaryOp::NotEq : BinaryOp::NotEqEq;
      e = b::expr_bin(op, std::move(bin.left), std::move(bin.right), {.span = span});
    }
  }

  // t ? false : true is !t, t ? true : false is !!t.
  if (ast::CondExpr* c = e.get_cond()) {
    auto cons = known_bool(*c->cons);
    auto alt = known_bool(*c->alt);
    if (cons && alt && *cons != *alt) {
      Span span = c->span;
      Expr test = std::move(*c->test);
      e = *cons ? bang(bang(std::move(test), {}), span) : bang(std::move(test), span);
    }
  }

  if (options_->pristine_globals && fold_global_constructor(e)) changed_ = true;

  // [1]?.x can never short-circuit.
  if (ast::OptChainExpr* oc = e.get_opt_chain(); oc && oc->base->is_member()) {
    const Expr& obj = *oc->base->as_member().obj;
    if (obj.is_array() || obj.is_object() || (obj.is_lit() && !obj.as_lit().is_null())) {
      ast::MemberExpr& m = oc->base->as_member();
      e = b::expr_member(std::move(m.obj), std::move(m.prop), {.span = oc->span});
      changed_ = true;
    }
  }

  // [1, 2][5] is undefined; a target, a callee or an update operand stays
  // a reference.
  if (ast::MemberExpr* m = e.get_member(); m && options_->pristine_globals &&
                                           !ctx_.is_assign_target && !ctx_.is_callee &&
                                           !ctx_.in_update_arg) {
    if (auto r = member_on_literal(*m->obj, m->prop)) {
      e = std::move(*r);
      changed_ = true;
      return;
    }
  }

  // A template without substitutions whose text needs no escapes is a string.
  if (ast::Tpl* t = e.get_tpl();
      t && t->exprs.empty() && t->quasis.size() == 1 && t->quasis[0].cooked) {
    std::string_view v = t->quasis[0].cooked->str();
    if (plain_template_text(v, tpl_to_str_with_newlines_)) e = str_expr(v, t->span);
  }
}

bool optimize(ast::Program& unit, const CompressOptions& options, Mark unresolved_mark,
              bool enable_join_vars, bool tpl_to_str_with_newlines, Mark pure_mark) {
  LexicalIds lexical = collect_lexical_ids(unit);
  PureOptimizer opt(options, SyntaxContext::empty().apply_mark(unresolved_mark), enable_join_vars,
                    tpl_to_str_with_newlines, lexical, pure_mark);
  if (ast::Module* m = unit.get_module()) {
    opt.visit_mut_module_items(m->body);
  } else {
    ast::Vec<ast::Stmt>& body = unit.as_script().body;
    if (is_use_asm_body(body)) return false;
    opt.visit_mut_stmts(body);
  }
  return opt.changed();
}

}  // namespace quarn::minifier::pure
