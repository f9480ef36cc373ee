// Expressions with `yield`: what runs before a yield is recorded ahead of it
// (into temporaries where a later part must not run early), and the rest is
// rebuilt around `_state.sent()`.

#include "lowering.h"
#include "quarn/ecma/ast/build_shorthands.h"
#include "quarn/ecma/ast/deep.h"
#include "quarn/ecma/transforms/base/helpers/helpers.h"
#include "quarn/ecma/utils/assign_op.h"

namespace quarn::compat::es2015::generator_impl {

namespace b = ast::build;

namespace {

using ast::build::boxed;

// An assignment as an expression, for places where a temporary has to be filled in the middle of a
// larger expression, as in `(_t = g()).f`. The object then runs once and can be named again
// through the temporary.
ast::Expr assign_ident(const ast::Ident& id, ast::Expr value, Span span = {}) {
  return b::expr_assign(ast::AssignOp::Assign,
                        b::assign_target_simple(b::simple_assign_target_ident(id)),
                        boxed(std::move(value)), {.span = span});
}

ast::Expr member_of(const ast::Ident& obj, const char* name) {
  return b::expr_member(boxed(ast::Expr(obj)), b::member_prop_ident(name));
}

// Moves the expressions out but leaves the vector at its old size, so a caller that goes on using
// the list clears it afterwards. The list must not be empty: an empty one would give a comma
// expression with no elements.
ast::Expr seq_or_single(std::vector<ast::Expr>& exprs) {
  if (exprs.size() == 1) return std::move(exprs[0]);
  ast::Vec<ast::Box<ast::Expr>> list;
  list.reserve(static_cast<uint32_t>(exprs.size()));
  for (ast::Expr& e : exprs) list.push_back(boxed(std::move(e)));
  return b::expr_seq({.exprs = std::move(list)});
}

// Builds an array literal and empties both inputs. Resetting `leading` puts it at the front of the
// first array built and no later one, and clearing `elems` lets the caller go on filling the same
// list. Holes are moved across as empty options, so they keep their positions.
ast::Expr array_of(std::optional<ast::Expr>& leading,
                   std::vector<ast::Option<ast::ExprOrSpread>>& elems) {
  ast::Vec<ast::Option<ast::ExprOrSpread>> list;
  list.reserve(static_cast<uint32_t>(elems.size() + (leading ? 1 : 0)));
  if (leading) {
    list.push_back(b::expr_or_spread(boxed(std::move(*leading))));
    leading.reset();
  }
  for (auto& e : elems) list.push_back(std::move(e));
  elems.clear();
  return b::expr_array({.elems = std::move(list)});
}

ast::Expr call_member(ast::Expr obj, const char* name, ast::Vec<ast::ExprOrSpread> args) {
  return b::expr_call(
      b::callee_expr(boxed(b::expr_member(boxed(std::move(obj)), b::member_prop_ident(name)))),
      {.args = std::move(args)});
}

}  // namespace

// ---- finding yields, once per node

class YieldFinder : public ast::NoTypesVisit {
 public:
  explicit YieldFinder(GeneratorLowering& owner) : cache_(owner.yield_cache_) {}
  bool found = false;

  void visit_expr(const ast::Expr& e) override {
    // A yield answers at once without a cache entry, and its argument is not walked, since one
    // yield is enough.
    if (e.is_yield()) {
      found = true;
      return;
    }
    memo(e.address(), [&] { ast::Visit::visit_expr(e); });
  }
  void visit_stmt(const ast::Stmt& s) override {
    memo(s.address(), [&] { ast::Visit::visit_stmt(s); });
  }
  // Yields of nested functions belong to them; their parameters and
  // decorators run outside (a class's computed keys are walked as usual).
  void visit_function(const ast::Function& f) override {
    visit_params(f.params);
    visit_decorators(f.decorators);
  }
  void visit_arrow_expr(const ast::ArrowExpr& a) override { visit_pats(a.params); }
  void visit_getter_prop(const ast::GetterProp& p) override { visit_prop_name(p.key); }
  void visit_setter_prop(const ast::SetterProp& p) override {
    visit_prop_name(p.key);
    visit_pat(*p.param);
  }
  void visit_constructor(const ast::Constructor& c) override { visit_prop_name(c.key); }
  void visit_static_block(const ast::StaticBlock&) override {}

 private:
  // Answers for a node from the cache, or walks its subtree and stores the result. Once something
  // is found, later siblings are skipped and get no entry, so a missing entry means "not asked
  // yet", not "no yield". A stored false does cover the whole subtree. Entries go by node address
  // and are not refreshed here, which is why the lowering methods ask about a node before they
  // rewrite it.
  template <class F>
  void memo(const void* key, F walk) {
    if (found) return;
    auto it = cache_.find(key);
    if (it != cache_.end()) {
      found = it->second;
      return;
    }
    bool outer = found;
    found = false;
    walk();
    // Looked up afresh instead of through `it`: the walk has inserted entries for inner nodes, and
    // an insertion into a flat hash map may rehash it and invalidate iterators.
    cache_[key] = found;
    found = found || outer;
  }
  absl::flat_hash_map<const void*, bool>& cache_;
};

namespace {
// For patterns, properties and property keys, which get no cache entry of their own. Expressions
// and statements inside them still do, so asking again costs little.
template <class N>
bool find_yield(GeneratorLowering& self, const N& n) {
  YieldFinder f(self);
  ast::visit_with(n, f);
  return f.found;
}
}  // namespace

bool GeneratorLowering::contains_yield(const ast::Expr& e) {
  YieldFinder f(*this);
  f.visit_expr(e);
  return f.found;
}
bool GeneratorLowering::contains_yield(const ast::Stmt& s) {
  YieldFinder f(*this);
  f.visit_stmt(s);
  return f.found;
}
bool GeneratorLowering::contains_yield(const ast::Pat& p) {
  return find_yield(*this, p);
}
bool GeneratorLowering::contains_yield(const ast::Prop& p) {
  return find_yield(*this, p);
}
bool GeneratorLowering::contains_yield(const ast::PropName& p) {
  return find_yield(*this, p);
}
bool GeneratorLowering::contains_yield(const ast::ExprOrSpread& e) {
  return contains_yield(*e.expr);
}

// ---- the walk

void GeneratorLowering::visit_mut_expr(ast::Expr& e) {
  ast::deep([&] { lower_expr(e); });
}

// Sends the forms whose parts may need to be split around a yield to their own methods. Calls and
// `new` are not listed because the default walk reaches them through `visit_mut_call_expr` and
// `visit_mut_new_expr`. The remaining kinds have their children lowered in place.
void GeneratorLowering::lower_expr(ast::Expr& e) {
  switch (e.kind()) {
    case ast::Expr::Kind::Yield:
      return lower_yield(e);
    case ast::Expr::Kind::Cond:
      return lower_cond(e);
    case ast::Expr::Kind::Bin:
      return lower_bin(e);
    case ast::Expr::Kind::Seq:
      return lower_seq(e);
    case ast::Expr::Kind::Assign:
      return lower_assign(e);
    case ast::Expr::Kind::Object:
      return lower_object(e);
    case ast::Expr::Kind::Array: {
      ast::ArrayLit& a = e.as_array();
      // The elements are moved into the parameter before `e` is overwritten, which matters because
      // `a` lives inside `e`. An array without a yield takes this path too and comes back as a
      // plain array literal.
      e = visit_elements(std::move(a.elems), std::nullopt);
      return;
    }
    case ast::Expr::Kind::Member: {
      ast::MemberExpr& m = e.as_member();
      // In `o[yield k]` the object is evaluated before the generator suspends, so its value goes
      // into a temporary before the key is lowered. With no yield in the key nothing comes between
      // the two, and the default walk is enough.
      if (m.prop.is_computed() && contains_yield(*m.prop.as_computed().expr)) {
        visit_mut_expr(*m.obj);
        *m.obj = ast::Expr(cache_expression(ast::take(*m.obj)));
        visit_mut_expr(*m.prop.as_computed().expr);
        return;
      }
      break;
    }
    default:
      break;
  }
  // The qualified call picks the base walk over the children. An unqualified one would dispatch
  // back to the override above and recurse on the same node without end.
  ast::VisitMut::visit_mut_expr(e);
}

// The argument is lowered first, so in `yield yield a` the inner yield is recorded before the
// outer one, whose argument is then the inner `_state.sent()`. The yield itself becomes a recorded
// operation, and what stays in the expression is the value the generator is resumed with.
void GeneratorLowering::lower_yield(ast::Expr& e) {
  ast::YieldExpr& y = e.as_yield();
  Span span = y.span;
  Label resume = new_label();
  std::optional<ast::Expr> arg;
  if (y.arg) {
    visit_mut_expr(**y.arg);
    arg = ast::take(**y.arg);
  }
  if (y.delegate) {
    helpers::request_helper_ts_values();
    ast::Vec<ast::ExprOrSpread> args;
    // `yield*` with no argument still has to hand the helper something, so it gets `void 0`. A
    // plain `yield` passes on an empty optional instead.
    args.push_back(b::expr_or_spread(boxed(arg ? std::move(*arg) : void_0())));
    ast::Expr values =
        b::expr_call(b::callee_expr(boxed(ast::Expr(helpers::helper_ident("ts_values", Span())))),
                     {.args = std::move(args)});
    record_yield_star(std::move(values), span);
  } else {
    record_yield(std::move(arg), span);
  }
  // Marked right after the recorded yield, so that whatever is recorded next begins at a label of
  // its own.
  mark_label(resume);
  e = state_sent(span);
}

void GeneratorLowering::lower_cond(ast::Expr& e) {
  ast::CondExpr& c = e.as_cond();
  // A yield in the test alone needs no branching: the test runs first anyway, and the two arms can
  // stay in a conditional expression around the lowered test.
  if (!contains_yield(*c.cons) && !contains_yield(*c.alt)) {
    ast::VisitMut::visit_mut_expr(e);
    return;
  }
  // An arm with a yield must run only when chosen, so the choice becomes jumps. `c ? yield a : b`
  // is recorded as: go to `when_false` unless `c`; yield `a`; `_tmp = _state.sent()`; go to
  // `result`; `when_false`: `_tmp = b`; `result`. Both paths meet with the value in `_tmp`, which
  // replaces the expression.
  Label when_false = new_label();
  Label result = new_label();
  ast::Ident tmp = new_temp_var("_tmp");
  visit_mut_expr(*c.test);
  // Read in a statement of its own, before the expression is taken: C++ does not fix the order in
  // which call arguments are evaluated, so the span might otherwise be read from an emptied node.
  Span test_span = ast::span_of(*c.test);
  record_break_when_false(when_false, ast::take(*c.test), test_span);
  visit_mut_expr(*c.cons);
  Span cons_span = ast::span_of(*c.cons);
  record_assign(tmp, ast::take(*c.cons), cons_span);
  record_break(result);
  mark_label(when_false);
  visit_mut_expr(*c.alt);
  Span alt_span = ast::span_of(*c.alt);
  record_assign(tmp, ast::take(*c.alt), alt_span);
  mark_label(result);
  e = ast::Expr(tmp);
}

void GeneratorLowering::lower_bin(ast::Expr& e) {
  ast::BinExpr& bin = e.as_bin();
  // When only the left operand yields, everything it records already comes before the right
  // operand is evaluated, so the operator can stay as it is.
  if (!contains_yield(*bin.right)) {
    ast::VisitMut::visit_mut_expr(e);
    return;
  }
  bool logical = bin.op == ast::BinaryOp::LogicalAnd || bin.op == ast::BinaryOp::LogicalOr ||
                 bin.op == ast::BinaryOp::NullishCoalescing;
  if (!logical) {
    // Every other operator, `**` included: the left operand is evaluated
    // (and kept) before the right one runs its yields.
    visit_mut_expr(*bin.left);
    *bin.left = ast::Expr(cache_expression(ast::take(*bin.left)));
    visit_mut_expr(*bin.right);
    return;
  }
  // The right side runs only when the left one does not decide: for `??`
  // as for `&&` and `||`, so a yield on the right is skipped when the left
  // side is neither null nor undefined.
  Label result = new_label();
  ast::Ident tmp = new_temp_var("_tmp");
  visit_mut_expr(*bin.left);
  Span left_span = ast::span_of(*bin.left);
  record_assign(tmp, ast::take(*bin.left), left_span);
  if (bin.op == ast::BinaryOp::LogicalAnd) {
    record_break_when_false(result, ast::Expr(tmp), left_span);
  } else if (bin.op == ast::BinaryOp::LogicalOr) {
    record_break_when_true(result, ast::Expr(tmp), left_span);
  } else {
    ast::Expr not_null = b::expr_bin(ast::BinaryOp::NotEqEq, boxed(ast::Expr(tmp)),
                                     boxed(b::expr_lit(b::lit_null())));
    ast::Expr not_undefined =
        b::expr_bin(ast::BinaryOp::NotEqEq, boxed(ast::Expr(tmp)), boxed(void_0()));
    record_break_when_true(result,
                           b::expr_bin(ast::BinaryOp::LogicalAnd, boxed(std::move(not_null)),
                                       boxed(std::move(not_undefined))),
                           left_span);
  }
  visit_mut_expr(*bin.right);
  Span right_span = ast::span_of(*bin.right);
  record_assign(tmp, ast::take(*bin.right), right_span);
  mark_label(result);
  e = ast::Expr(tmp);
}

// `pending` holds elements already lowered but not yet recorded. Before an element with a yield
// they are recorded as a statement, because they must run before the generator suspends. For `a,
// yield b, c`, `a` is recorded, then the yield, and the expression left is `_state.sent(), c`. The
// last element is never flushed, so the value of the list survives.
void GeneratorLowering::lower_seq(ast::Expr& e) {
  ast::SeqExpr& seq = e.as_seq();
  std::vector<ast::Expr> pending;
  auto flush = [&] {
    if (pending.empty()) return;
    record_stmt(b::stmt_expr(boxed(seq_or_single(pending))));
    pending.clear();
  };
  // Nested comma lists contribute their elements one by one.
  auto add = [&](auto& self, ast::Expr el) -> void {
    if (el.is_seq()) {
      for (ast::Box<ast::Expr>& inner : el.as_seq().exprs) self(self, ast::take(*inner));
      return;
    }
    // Asked and flushed before the element is lowered, since lowering records the yield at once. A
    // flush after it would put the earlier elements behind the yield.
    if (contains_yield(el)) flush();
    visit_mut_expr(el);
    pending.push_back(std::move(el));
  };
  for (ast::Box<ast::Expr>& el : seq.exprs) add(add, ast::take(*el));
  if (pending.size() == 1) {
    e = std::move(pending[0]);
    return;
  }
  ast::Vec<ast::Box<ast::Expr>> list;
  for (ast::Expr& p : pending) list.push_back(boxed(std::move(p)));
  seq.exprs = std::move(list);
}

void GeneratorLowering::lower_assign(ast::Expr& e) {
  ast::AssignExpr& a = e.as_assign();
  if (!contains_yield(e)) {
    ast::VisitMut::visit_mut_expr(e);
    return;
  }
  bool member_target = a.left.is_simple() && a.left.as_simple().is_member();
  bool right_yields = contains_yield(*a.right);
  // With no yield on the right and a target that is not a member, the yield sits inside the target
  // itself, and the default walk handles it.
  if (!right_yields && !member_target) {
    ast::VisitMut::visit_mut_expr(e);
    return;
  }
  // The target's object and key are evaluated before the right side runs.
  if (member_target) {
    ast::MemberExpr& m = a.left.as_simple().as_member();
    visit_mut_expr(*m.obj);
    *m.obj = ast::Expr(cache_expression(ast::take(*m.obj)));
    if (m.prop.is_computed()) {
      ast::ComputedPropName& key = m.prop.as_computed();
      visit_mut_expr(*key.expr);
      *key.expr = ast::Expr(cache_expression(ast::take(*key.expr)));
    }
  } else {
    visit_mut_assign_target(a.left);
  }
  // The object and key are now held in temporaries, so the plain assignment can stay in place with
  // the lowered right side in it.
  if (a.op == ast::AssignOp::Assign) {
    visit_mut_expr(*a.right);
    return;
  }
  // The target as a value to read. It is cloned after the object and key were cached, so reading
  // it and later storing to it do not run `f()` in `f().k` twice. The invalid expression stands in
  // for pattern targets, which the language does not allow with a compound operator.
  ast::Box<ast::Expr> target_expr =
      a.left.is_simple() ? ast::expr_from_simple_assign_target(ast::clone(a.left.as_simple()))
                         : ast::Box<ast::Expr>(b::expr_invalid());
  bool logical = a.op == ast::AssignOp::AndAssign || a.op == ast::AssignOp::OrAssign ||
                 a.op == ast::AssignOp::NullishAssign;
  if (logical) {
    // The target is stored only when its value does not decide.
    Label result = new_label();
    ast::Ident tmp = new_temp_var("_tmp");
    record_assign(tmp, std::move(*target_expr), a.span);
    ast::Expr decided;
    if (a.op == ast::AssignOp::AndAssign) {
      decided = b::expr_unary(ast::UnaryOp::Bang, boxed(ast::Expr(tmp)));
    } else if (a.op == ast::AssignOp::OrAssign) {
      decided = ast::Expr(tmp);
    } else {
      decided = b::expr_bin(
          ast::BinaryOp::LogicalAnd,
          boxed(b::expr_bin(ast::BinaryOp::NotEqEq, boxed(ast::Expr(tmp)),
                            boxed(b::expr_lit(b::lit_null())))),
          boxed(b::expr_bin(ast::BinaryOp::NotEqEq, boxed(ast::Expr(tmp)), boxed(void_0()))));
    }
    record_break_when_true(result, std::move(decided));
    visit_mut_expr(*a.right);
    // The condition has already been recorded as a jump, so what remains is an unconditional
    // store. Its value also goes into `_tmp`, which therefore holds the result on both paths.
    a.op = ast::AssignOp::Assign;
    record_assign(tmp, ast::take(e), a.span);
    mark_label(result);
    e = ast::Expr(tmp);
    return;
  }
  if (member_target) {
    // `o.k op= v`: the old value is read before the right side runs, as
    // the compound assignment does, then combined and stored.
    ast::Ident old = cache_expression(std::move(*target_expr));
    visit_mut_expr(*a.right);
    // With `o.k` at 5, `o.k += yield x` resumed with 2 stores 5 + 2 = 7, even if `o.k` was changed
    // while the generator was suspended.
    ast::BinaryOp op = utils::compound_binary_op(a.op);
    a.right = boxed(b::expr_bin(op, boxed(ast::Expr(old)), ast::take(a.right)));
    a.op = ast::AssignOp::Assign;
    return;
  }
  visit_mut_expr(*a.right);
}

// ---- object literals

namespace {

// One property after the split point, in one of three forms: a spread when `spread` is not null,
// an accessor with at least one of `getter` and `setter`, or an ordinary property in `prop`. The
// test for a spread comes first when these are read.
struct CompiledProp {
  ast::Option<ast::Prop> prop{};  // any property but an accessor or a spread
  ast::Option<ast::Prop> getter{};
  ast::Option<ast::Prop> setter{};
  bool accessor = false;
  ast::Expr spread{};  // the spread's argument
};

// Needs an accessor entry with at least one half filled. When both are present their keys are
// equal apart from spans, so either will do.
const ast::PropName& accessor_key(const CompiledProp& c) {
  return c.getter ? c.getter->as_getter().key : c.setter->as_setter().key;
}

}  // namespace

// Properties before the first one with a yield stay in a literal stored in `_tmp`; the rest are
// added to it one at a time, in order. `{a: 1, b: yield x, c: 2}` gives `_tmp = {a: 1}`, then the
// yield, then assignments of the resumed value to `b` and of 2 to `c`, and last `_tmp` itself as
// the value.
void GeneratorLowering::lower_object(ast::Expr& e) {
  ast::ObjectLit& obj = e.as_object();
  size_t n = 0;
  bool any = false;
  for (ast::PropOrSpread& p : obj.props) {
    bool y = p.is_spread() ? contains_yield(*p.as_spread().expr) : contains_yield(*p.as_prop());
    if (y) {
      any = true;
      break;
    }
    ++n;
  }
  if (!any) {
    ast::VisitMut::visit_mut_expr(e);
    return;
  }
  ast::Ident tmp = new_temp_var("_tmp");
  ast::Vec<ast::PropOrSpread> first;
  for (size_t i = 0; i < n; ++i) {
    visit_mut_prop_or_spread(obj.props[i]);
    first.push_back(std::move(obj.props[i]));
  }
  // Recorded even when the first property yields and `first` is empty: the later steps need an
  // object to add to, here `{}`.
  record_assign(tmp, b::expr_object({.props = std::move(first)}));

  std::vector<CompiledProp> rest;
  for (size_t i = n; i < obj.props.size(); ++i) {
    ast::PropOrSpread& p = obj.props[i];
    if (p.is_spread()) {
      // Left by a chain without the object-spread lowering: copied onto
      // `_tmp` in its turn, as the literal would.
      rest.push_back({.prop = ast::None,
                      .getter = ast::None,
                      .setter = ast::None,
                      .accessor = false,
                      .spread = ast::take(*p.as_spread().expr)});
      continue;
    }
    ast::Prop prop = std::move(*p.as_prop());
    if (prop.is_getter() || prop.is_setter()) {
      bool is_getter = prop.is_getter();
      const ast::PropName& key = is_getter ? prop.as_getter().key : prop.as_setter().key;
      // A getter and a setter with the same key share one entry, and so one descriptor. The pair
      // stands where its first half was written. The search asks for an entry with the opposite
      // half, so two getters for one key do not join through each other.
      CompiledProp* join = nullptr;
      for (CompiledProp& c : rest) {
        if (!c.accessor) continue;
        bool opposite = is_getter ? c.setter.has_value() : c.getter.has_value();
        if (opposite && ast::eq_ignore_span(accessor_key(c), key)) {
          join = &c;
          break;
        }
      }
      if (!join) {
        rest.push_back(
            {.prop = ast::None, .getter = ast::None, .setter = ast::None, .accessor = true});
        join = &rest.back();
      }
      if (is_getter)
        join->getter = std::move(prop);
      else
        join->setter = std::move(prop);
      continue;
    }
    rest.push_back(
        {.prop = std::move(prop), .getter = ast::None, .setter = ast::None, .accessor = false});
  }

  std::vector<ast::Expr> pending;
  for (CompiledProp& c : rest) {
    bool yields = false;
    if (!c.spread.is_null()) {
      // Additions still pending come before the spread in the source, so they are recorded before
      // its yield. Without a yield the helper call just joins the list.
      if (contains_yield(c.spread) && !pending.empty()) {
        record_stmt(b::stmt_expr(boxed(seq_or_single(pending))));
        pending.clear();
      }
      visit_mut_expr(c.spread);
      helpers::request_helper_object_spread();
      ast::Vec<ast::ExprOrSpread> args;
      args.push_back(b::expr_or_spread(boxed(ast::Expr(tmp))));
      args.push_back(b::expr_or_spread(boxed(std::move(c.spread))));
      pending.push_back(b::expr_call(
          b::callee_expr(boxed(ast::Expr(helpers::helper_ident("object_spread", Span())))),
          {.args = std::move(args)}));
      continue;
    }
    if (c.accessor) {
      if (c.getter) yields = contains_yield(*c.getter);
      if (!yields && c.setter) yields = contains_yield(*c.setter);
    } else {
      yields = contains_yield(*c.prop);
    }
    // Asked on the untouched property, before its parts are moved into `built`. Earlier additions
    // must take effect before this yield suspends.
    if (yields && !pending.empty()) {
      record_stmt(b::stmt_expr(boxed(seq_or_single(pending))));
      pending.clear();
    }
    ast::Expr built;
    auto on_tmp = [&](ast::PropName key) {
      return b::expr_member(boxed(ast::Expr(tmp)), ast::member_prop_from_prop_name(std::move(key)));
    };
    auto assign_member = [&](ast::Expr member, ast::Expr value) {
      return b::expr_assign(
          ast::AssignOp::Assign,
          b::assign_target_simple(
              ast::simple_assign_target_from_expr(boxed(std::move(member))).value()),
          boxed(std::move(value)));
    };
    if (c.accessor) {
      // Object.defineProperty(_tmp, key, { get, set, enumerable, configurable }),
      // as the literal would define it.
      const ast::PropName& key = accessor_key(c);
      ast::Expr key_value;
      // `defineProperty` takes the key as a value, so the identifier key `a` becomes the string
      // "a", while a numeric key stays a number for the call to convert. A computed key is cloned,
      // not moved, because `key` still refers to the property and is tested again below.
      if (key.is_ident())
        key_value = b::expr_lit(b::lit_str(key.as_ident().sym));
      else if (key.is_computed())
        key_value = ast::clone(*key.as_computed().expr);
      else if (key.is_str())
        key_value = b::expr_lit(b::lit_str(key.as_str().value));
      else if (key.is_num())
        key_value = b::expr_lit(b::lit_num(key.as_num().value));
      else
        key_value = b::expr_lit(ast::Lit(ast::clone(key.as_big_int())));
      ast::Vec<ast::PropOrSpread> desc;
      if (c.getter) {
        ast::GetterProp& g = c.getter->as_getter();
        ast::Box<ast::Function> fn(b::function({.span = g.span, .body = std::move(g.body)}));
        desc.push_back(b::prop_or_spread_prop(ast::Box<ast::Prop>(
            b::prop_key_value(b::prop_name_ident("get"), boxed(b::expr_fn(std::move(fn)))))));
      }
      if (c.setter) {
        ast::SetterProp& s = c.setter->as_setter();
        ast::Vec<ast::Param> params;
        params.push_back(b::param(ast::take(*s.param)));
        ast::Box<ast::Function> fn(
            b::function({.params = std::move(params), .span = s.span, .body = std::move(s.body)}));
        desc.push_back(b::prop_or_spread_prop(ast::Box<ast::Prop>(
            b::prop_key_value(b::prop_name_ident("set"), boxed(b::expr_fn(std::move(fn)))))));
      }
      // Both have to be spelled out: `defineProperty` makes a new property non-enumerable and
      // non-configurable by default, while an accessor in a literal is both.
      for (const char* flag : {"enumerable", "configurable"})
        desc.push_back(b::prop_or_spread_prop(ast::Box<ast::Prop>(b::prop_key_value(
            b::prop_name_ident(flag), boxed(b::expr_lit(b::lit_bool({.value = true})))))));
      ast::Vec<ast::ExprOrSpread> args;
      args.push_back(b::expr_or_spread(boxed(ast::Expr(tmp))));
      args.push_back(b::expr_or_spread(boxed(std::move(key_value))));
      args.push_back(b::expr_or_spread(boxed(b::expr_object({.props = std::move(desc)}))));
      built = call_member(b::expr_ident("Object", {.ctxt = SyntaxContext::empty()}),
                          "defineProperty", std::move(args));
      // The key may hold the yield.
      if (key.is_computed()) {
        // Only the key, the second argument, is walked. Lowering the whole call would turn it into
        // an `apply` form when the key yields, and nothing else needs it: `_tmp` is not assigned
        // again once the first literal is stored.
        ast::Expr& k = *built.as_call().args[1].expr;
        visit_mut_expr(k);
      }
      pending.push_back(std::move(built));
      continue;
    }
    ast::Prop& prop = *c.prop;
    if (prop.is_shorthand()) {
      ast::Ident id = prop.as_shorthand();
      built = assign_member(on_tmp(b::prop_name_ident(id.sym)), ast::Expr(id));
    } else if (prop.is_key_value()) {
      ast::KeyValueProp& kv = prop.as_key_value();
      built = assign_member(on_tmp(std::move(kv.key)), ast::take(*kv.value));
    } else if (prop.is_method()) {
      ast::MethodProp& m = prop.as_method();
      // A method becomes a function expression assigned to the key on `_tmp`.
      built = assign_member(on_tmp(std::move(m.key)), b::expr_fn(std::move(m.function)));
    } else if (prop.is_assign()) {
      quarn::internal_error(
          "internal error: entered unreachable code: assignment property be removed before "
          "generator pass");
    } else {
      quarn::internal_error(
          "internal error: entered unreachable code: getter/setter property be compiled as "
          "CompiledProp::Accessor");
    }
    // `built` is an assignment to a member, so `lower_assign` takes care of the order inside it: a
    // computed key is kept in a temporary before a yield in the value runs.
    visit_mut_expr(built);
    if (!built.is_invalid()) pending.push_back(std::move(built));
  }
  // Last in the list, so the comma expression evaluates to the object and not to the latest
  // assignment.
  pending.push_back(ast::Expr(tmp));
  e = seq_or_single(pending);
}

// ---- arrays and argument lists

ast::Expr GeneratorLowering::visit_elements(ast::Vec<ast::Option<ast::ExprOrSpread>> elems,
                                            std::optional<ast::Expr> leading) {
  // Stays 0 both when nothing yields and when the first element does. In either case there is
  // nothing to store ahead, and the loop below starts from the beginning.
  size_t n = 0;
  for (size_t i = 0; i < elems.size(); ++i) {
    if (elems[i] && contains_yield(*elems[i]->expr)) {
      n = i;
      break;
    }
  }
  std::optional<ast::Ident> tmp;
  std::vector<ast::Option<ast::ExprOrSpread>> pending;
  if (n > 0) {
    tmp = new_temp_var("_tmp");
    for (size_t i = 0; i < n; ++i) {
      if (elems[i]) visit_mut_expr(*elems[i]->expr);
      pending.push_back(std::move(elems[i]));
    }
    // Elements before the first yield are stored before it runs, with `leading` in front of them.
    // `array_of` empties `pending`, so the next element starts a new group.
    record_assign(*tmp, array_of(leading, pending));
  }
  // The group is wrapped in an array because `concat` flattens its arguments by one level: an
  // element that is itself an array would otherwise be spread into the result.
  auto concat = [&](std::vector<ast::Option<ast::ExprOrSpread>>& list) {
    std::optional<ast::Expr> none;
    ast::Vec<ast::ExprOrSpread> args;
    args.push_back(b::expr_or_spread(boxed(array_of(none, list))));
    return call_member(ast::Expr(*tmp), "concat", std::move(args));
  };
  // Elements are gathered until one yields, and the group so far is then stored. `[a, yield b, c,
  // yield d]` records `_tmp = [a]`, the yield of `b`, `_tmp = _tmp.concat([_state.sent(), c])` and
  // the yield of `d`, and returns `_tmp.concat([_state.sent()])`. Storing the group also reads the
  // resumed value before the next yield replaces it.
  for (size_t i = n; i < elems.size(); ++i) {
    ast::Option<ast::ExprOrSpread>& el = elems[i];
    if (el && contains_yield(*el->expr) && !pending.empty()) {
      if (tmp) {
        record_assign(*tmp, concat(pending));
      } else {
        tmp = new_temp_var("_tmp");
        record_assign(*tmp, array_of(leading, pending));
      }
    }
    if (el) visit_mut_expr(*el->expr);
    pending.push_back(std::move(el));
  }
  if (tmp) return concat(pending);
  // Reached when nothing had to be stored before a yield, as in `[yield a, b]`: one literal holds
  // it all, `leading` included.
  return array_of(leading, pending);
}

// With a yield among the arguments, the function and its `this` must be fixed before the arguments
// run. `g().f(a, yield b)` keeps `(_t = g()).f` in a temporary, lowers the arguments as an array,
// and ends as a call of `apply` on that temporary with `_t` and the array.
void GeneratorLowering::visit_mut_call_expr(ast::CallExpr& c) {
  bool yields = false;
  // A dynamic import has no function value on which `apply` could be called, so its arguments are
  // lowered in place by the default walk.
  if (!c.callee.is_import())
    for (const ast::ExprOrSpread& a : c.args)
      if (contains_yield(*a.expr)) {
        yields = true;
        break;
      }
  if (!yields) {
    ast::VisitMut::visit_mut_call_expr(c);
    return;
  }
  if (!c.callee.is_expr()) QUARN_UNREACHABLE();
  ast::Expr& callee = *c.callee.as_expr();
  visit_mut_expr(callee);
  ast::Expr target = ast::take(callee);
  ast::Expr this_value;
  if (target.is_member()) {
    ast::MemberExpr& m = target.as_member();
    if (m.obj->is_ident()) {
      this_value = ast::Expr(m.obj->as_ident());
    } else {
      // The assignment sits inside the member expression, so the object is evaluated once, while
      // the method is looked up, and is then at hand as the `this` argument.
      ast::Ident t = new_temp_var();
      *m.obj = assign_ident(t, ast::take(*m.obj));
      this_value = ast::Expr(t);
    }
  } else {
    this_value = void_0();
  }
  // Recorded before the arguments are lowered, so a property looked up for the callee is read
  // before their yields, as in a direct call.
  ast::Ident f = cache_expression(std::move(target));
  ast::Vec<ast::Option<ast::ExprOrSpread>> elems;
  for (ast::ExprOrSpread& a : c.args) elems.push_back(std::move(a));
  ast::Expr array = visit_elements(std::move(elems), std::nullopt);
  c.callee = b::callee_expr(boxed(member_of(f, "apply")));
  ast::Vec<ast::ExprOrSpread> args;
  args.push_back(b::expr_or_spread(boxed(std::move(this_value))));
  args.push_back(b::expr_or_spread(boxed(std::move(array))));
  c.args = std::move(args);
}

// `apply` cannot construct, so the arguments are bound first and the bound function is
// constructed. `new C(a, yield b)` keeps `C.bind` in a temporary and becomes `new` on
// `_bind.apply(C, [void 0, a, ...])`, where the array is built around the yield. A constructor
// without yields in its arguments keeps its form.
void GeneratorLowering::visit_mut_new_expr(ast::NewExpr& n) {
  bool yields = false;
  if (n.args)
    for (const ast::ExprOrSpread& a : *n.args)
      if (contains_yield(*a.expr)) {
        yields = true;
        break;
      }
  if (!yields) {
    ast::VisitMut::visit_mut_new_expr(n);
    return;
  }
  visit_mut_expr(*n.callee);
  ast::Expr callee = ast::take(*n.callee);
  ast::Expr target;
  ast::Expr this_value;
  if (callee.is_ident()) {
    target = ast::Expr(callee.as_ident());
    this_value = std::move(callee);
  } else {
    ast::Ident t = new_temp_var();
    // A constructor that is not a plain identifier is needed twice, to read `bind` from and as the
    // `this` of `apply`. Assigning it to a temporary inside the member expression evaluates it
    // once.
    target = assign_ident(t, std::move(callee));
    this_value = ast::Expr(t);
  }
  ast::Ident bind =
      cache_expression(b::expr_member(boxed(std::move(target)), b::member_prop_ident("bind")));
  ast::Vec<ast::Option<ast::ExprOrSpread>> elems;
  for (ast::ExprOrSpread& a : *n.args) elems.push_back(std::move(a));
  // The leading `void 0` fills the first parameter of `bind`, the bound `this`, which `new`
  // ignores. Without it the first real argument would be taken for that and lost.
  ast::Expr array = visit_elements(std::move(elems), void_0());
  ast::Vec<ast::ExprOrSpread> args;
  args.push_back(b::expr_or_spread(boxed(std::move(this_value))));
  args.push_back(b::expr_or_spread(boxed(std::move(array))));
  *n.callee =
      b::expr_call(b::callee_expr(boxed(member_of(bind, "apply"))), {.args = std::move(args)});
  // The arguments are already bound into the callee, so `new` itself passes none.
  n.args = ast::None;
}

}  // namespace quarn::compat::es2015::generator_impl
