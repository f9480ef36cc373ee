/*
 * Turns an optional chain into nested conditionals by flattening it into a list of links and
 * rebuilding it. The first pass goes from the outermost link down to the base and decides, for
 * each `?.`, how the tested value will be read again. The second goes from the base outwards,
 * rebuilding the access and setting aside one test per `?.`; these tests then wrap the result. The
 * entry functions move the chain out of its node and write the result back. The callee and tag
 * forms also ask for the receiver, and need their matching predicate to hold beforehand.
 */
#include "quarn/ecma/compat/es2020/optional_chain.h"

#include <optional>
#include <vector>

#include "quarn/ecma/ast/build_shorthands.h"
#include "quarn/ecma/ast/builder.h"
#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/utils/alias.h"

namespace quarn::compat::es2020 {

namespace b = ast::build;

namespace {

using ast::build::boxed;

ast::Expr assign(const ast::Ident& left, ast::Expr right) {
  return b::expr_assign(ast::AssignOp::Assign,
                        b::assign_target_simple(b::simple_assign_target_ident(left)),
                        boxed(std::move(right)));
}

// How a tested value is referred to: a temporary, assigned at its first use,
// or the expression itself, copied.
struct Guard {
  // One of these two is set once `guard_for` has returned. `read` dereferences `reused` whenever
  // `temp` is empty, so it must not be called on a default-built guard.
  std::optional<ast::Ident> temp;
  std::optional<ast::Expr> reused;

  ast::Expr read() const { return temp ? ast::Expr(*temp) : ast::clone(*reused); }
  Guard copy() const {
    Guard g;
    g.temp = temp;
    if (reused) g.reused = ast::clone(*reused);
    return g;
  }
};

// Either `member` or `call` is set, as `is_call` tells. Its object or callee has been moved out,
// and stays so until the rebuild fills it in.
struct Link {
  bool is_call = false;
  std::optional<Guard> guard;  // written with `?.`
  std::optional<ast::MemberExpr> member;
  std::optional<ast::OptCall> call;
};

// Tells whether an expression can be repeated without evaluating a call or a computed key again:
// `this.a.b` qualifies, `a[k]` and `f().x` do not.
bool is_simple(const ast::Expr& e) {
  if (e.is_this() || e.is_ident()) return true;
  if (e.is_super_prop()) return !e.as_super_prop().prop.is_computed();
  if (e.is_member()) return !e.as_member().prop.is_computed() && is_simple(*e.as_member().obj);
  return false;
}

class Lowering {
 public:
  Lowering(const OptionalChainSettings& s, ast::Vec<ast::VarDeclarator>& temps)
      : s_(s), temps_(temps) {}

  // `is_call` is also passed as true for receivers, so that `pure_getters` applies to them too. A
  // temporary is declared here at once, while its assignment is built later by the caller; each
  // guard with a temporary therefore needs exactly one place that assigns it.
  Guard guard_for(const ast::Expr& e, bool is_call) {
    Guard g;
    if ((e.is_ident() && s_.unresolved_ctxt && e.as_ident().ctxt != *s_.unresolved_ctxt) ||
        (is_call && s_.pure_getters && is_simple(e))) {
      g.reused = ast::clone(e);
      return g;
    }
    g.temp = utils::alias_ident_for_expr(e, "_this");
    // A name derived from a long chain grows with it (`_a_b_c_d...`): past a
    // few characters it is cut (hygiene numbers the names that then meet).
    constexpr std::size_t kLongName = 24;
    std::string_view name = g.temp->sym.str();
    if (name.size() > kLongName) {
      // Steps back over UTF-8 continuation bytes so that no character is split: if a three-byte
      // character starts at byte 23, byte 24 is a continuation, the cut moves to 23 and the
      // character is dropped whole.
      std::size_t cut = kLongName;
      while (cut > 1 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
      g.temp->sym = Atom(name.substr(0, cut));
    }
    temps_.push_back(b::var_declarator(b::pat_ident(*g.temp), {}));
    return g;
  }

  // `left == null`, or `left === null || right === void 0`.
  ast::Expr nullish_test(const Guard& g, ast::Expr value) {
    // With a temporary, `value` becomes the right side of its assignment. Otherwise `value` is
    // discarded, since `reused` is a copy of the same expression.
    ast::Expr left = g.temp ? assign(*g.temp, std::move(value)) : ast::clone(*g.reused);
    if (s_.no_document_all)
      return b::expr_bin(ast::BinaryOp::EqEq, boxed(std::move(left)),
                         boxed(b::expr_lit(b::lit_null())));
    // The assignment must stand in the left operand, which runs first: `(t = a) === null || t ===
    // void 0` reads `t` only after it is set.
    return b::expr_bin(
        ast::BinaryOp::LogicalOr,
        boxed(b::expr_bin(ast::BinaryOp::EqEqEq, boxed(std::move(left)),
                          boxed(b::expr_lit(b::lit_null())))),
        boxed(b::expr_bin(ast::BinaryOp::EqEqEq, boxed(g.read()), boxed(b::void_zero()))));
  }

  // With `this_out`, the chain ends in a member that a call reads as a method
  // (`(o?.f)()`): its object, the receiver, is kept where `this_out` can read it.
  ast::Expr lower(ast::OptChainExpr chain, bool is_delete,
                  std::optional<Guard>* this_out = nullptr) {
    // Outermost link first.
    std::vector<Link> links;
    ast::Expr base;
    std::optional<ast::OptChainExpr> node = std::move(chain);
    // For `a?.b.c?.()` this collects the optional call, then `.c`, then `?.b`, and leaves `a` as
    // the base.
    while (node) {
      Link link;
      bool optional = node->optional;
      ast::Expr inner;
      if (node->base->is_member()) {
        link.member = std::move(node->base->as_member());
        inner = std::move(*link.member->obj);
        if (optional) link.guard = guard_for(inner, false);
      } else {
        link.is_call = true;
        link.call = std::move(node->base->as_call());
        inner = std::move(*link.call->callee);
        if (optional) link.guard = guard_for(inner, true);
      }
      links.push_back(std::move(link));
      node.reset();
      if (inner.is_opt_chain())
        node = std::move(inner.as_opt_chain());
      else
        base = std::move(inner);
    }

    ast::Expr current = std::move(base);
    // Holds the object of the member `current` ends in, when a test has already made it readable
    // again. It is cleared after any link that leaves no such object, or a later optional call
    // would pass the wrong `this`.
    std::optional<Guard> receiver;
    struct Pending {
      ast::Expr test;
    };
    std::vector<Pending> pending;
    auto consequent = [&] {
      return is_delete ? b::expr_lit(b::lit_bool({.value = true})) : b::void_zero();
    };
    for (auto it = links.rbegin(); it != links.rend(); ++it) {
      Link& link = *it;
      if (!link.is_call) {
        if (link.guard) {
          pending.push_back({nullish_test(*link.guard, std::move(current))});
          receiver = link.guard->copy();
          *link.member->obj = link.guard->read();
        } else {
          *link.member->obj = std::move(current);
          receiver.reset();
        }
        current = ast::Expr(std::move(*link.member));
        continue;
      }
      ast::OptCall& c = *link.call;
      if (!link.guard) {
        receiver.reset();
        current = b::expr_call(b::callee_expr(boxed(std::move(current))),
                               {.span = c.span,
                                .ctxt = c.ctxt,
                                .args = std::move(c.args),
                                .type_args = std::move(c.type_args)});
        continue;
      }
      // Testing a method's value detaches it from its object, so it is called through `call`. With
      // a temporary for each, `a.b?.(x)` becomes `(t = (r = a).b) === null || t === void 0 ? void
      // 0 : t.call(r, x)`; a bare `f?.()` stays a plain call.
      bool method = false;
      if (current.is_member()) {
        method = true;
        ast::MemberExpr& m = current.as_member();
        Guard r;
        if (receiver) {
          r = receiver->copy();
        } else {
          // The receiver is assigned inside the callee, which must happen before `current` moves
          // into the test. If the callee itself is reused, its object is simple too and gets no
          // temporary, so no assignment is lost with the discarded value.
          r = guard_for(*m.obj, true);
          if (r.temp) *m.obj = assign(*r.temp, std::move(*m.obj));
        }
        c.args.insert(0, b::expr_or_spread(boxed(r.read())));
      } else if (current.is_super_prop()) {
        method = true;
        c.args.insert(0, b::expr_or_spread(boxed(b::expr_this())));
      }
      pending.push_back({nullish_test(*link.guard, std::move(current))});
      ast::Expr callee = link.guard->read();
      if (method) callee = b::expr_member(boxed(std::move(callee)), b::member_prop_ident("call"));
      receiver.reset();
      current = b::expr_call(b::callee_expr(boxed(std::move(callee))),
                             {.span = c.span,
                              .ctxt = c.ctxt,
                              .args = std::move(c.args),
                              .type_args = std::move(c.type_args)});
    }
    // Runs before the conditionals are added, while `current` is still the bare member. An
    // outermost `?.` link has just left its object in `receiver`; for `(o?.a.f)()` the object `.a`
    // still needs a guard, giving `(r = t.a).f`.
    if (this_out && !links.front().is_call) {
      if (links.front().guard) {
        *this_out = std::move(receiver);
      } else {
        ast::MemberExpr& m = current.as_member();
        Guard r = guard_for(*m.obj, true);
        if (r.temp) *m.obj = assign(*r.temp, std::move(*m.obj));
        *this_out = std::move(r);
      }
    }
    // `delete` goes on the access only, inside the conditionals: `delete a?.b` becomes `test ?
    // true : delete t.b`.
    if (is_delete) current = b::expr_unary(ast::UnaryOp::Delete, boxed(std::move(current)));
    // Wrapping in reverse puts the test nearest the base outermost, so it runs first. `a?.b?.c`
    // gives `test1 ? void 0 : test2 ? void 0 : t2.c`, where `test2` reads what `test1` assigned.
    for (auto it = pending.rbegin(); it != pending.rend(); ++it)
      current =
          b::expr_cond(boxed(std::move(it->test)), boxed(consequent()), boxed(std::move(current)));
    return current;
  }

 private:
  // Both are references, so the settings and the list must outlive this object; each entry
  // function keeps it as a local.
  const OptionalChainSettings& s_;
  ast::Vec<ast::VarDeclarator>& temps_;
};

}  // namespace

// Follows the links from the outside in and stops at the first expression that is not a chain. A
// private read that is only the object of the innermost member link, as in `o.#x?.y`, does not
// count.
bool chain_reaches_private(const ast::Expr& e) {
  const ast::Expr* at = &e;
  if (at->is_unary() && at->as_unary().op == ast::UnaryOp::Delete) at = &*at->as_unary().arg;
  while (at->is_opt_chain()) {
    const ast::OptChainBase& base = *at->as_opt_chain().base;
    if (base.is_member()) {
      if (base.as_member().prop.is_private_name()) return true;
      at = &*base.as_member().obj;
    } else {
      const ast::Expr& callee = *base.as_call().callee;
      if (callee.is_member() && callee.as_member().prop.is_private_name()) return true;
      at = &callee;
    }
  }
  // The base of the chain: a plain member on a private name read by a call
  // link (`o.#m?.()`) was checked above.
  return false;
}

void lower_optional_chain(ast::Expr& e, const OptionalChainSettings& settings,
                          ast::Vec<ast::VarDeclarator>& temps) {
  Lowering l(settings, temps);
  if (e.is_unary() && e.as_unary().op == ast::UnaryOp::Delete && e.as_unary().arg->is_opt_chain()) {
    // The chain lives inside `e`, so it is moved to a local before `e` is overwritten.
    ast::OptChainExpr chain = std::move(e.as_unary().arg->as_opt_chain());
    e = l.lower(std::move(chain), true);
    return;
  }
  if (!e.is_opt_chain()) return;
  ast::OptChainExpr chain = std::move(e.as_opt_chain());
  e = l.lower(std::move(chain), false);
}

// Only the outermost link matters: `(o?.a.f)()` matches, while `(o?.f())()` does not, as its chain
// ends in a call.
bool is_call_of_chain_member(const ast::Expr& e) {
  if (!e.is_call() || !e.as_call().callee.is_expr()) return false;
  const ast::Expr& callee = ast::unwrap_parens(*e.as_call().callee.as_expr());
  return callee.is_opt_chain() && callee.as_opt_chain().base->is_member();
}

// `is_call_of_chain_member` must hold for `call`: the callee is unwrapped unchecked, and
// `receiver` is filled only when the chain ends in a member. `(o?.f)(x)` becomes `(test ? void 0 :
// t.f).call(t, x)`; the callee runs before the arguments, so `t` is set by the time it is passed.
void lower_optional_callee(ast::CallExpr& call, const OptionalChainSettings& settings,
                           ast::Vec<ast::VarDeclarator>& temps) {
  Lowering l(settings, temps);
  ast::Expr& callee = ast::unwrap_parens(*call.callee.as_expr());
  ast::OptChainExpr chain = std::move(callee.as_opt_chain());
  std::optional<Guard> receiver;
  ast::Expr lowered = l.lower(std::move(chain), false, &receiver);
  // `(o?.f)()` calls `o.f` with `o` as `this`; when `o` is nullish it calls
  // undefined, which throws as the original does.
  call.args.insert(0, b::expr_or_spread(boxed(receiver->read())));
  *call.callee.as_expr() = b::expr_member(boxed(std::move(lowered)), b::member_prop_ident("call"));
}

bool is_tag_of_chain_member(const ast::Expr& e) {
  if (!e.is_tagged_tpl()) return false;
  const ast::Expr& tag = ast::unwrap_parens(*e.as_tagged_tpl().tag);
  return tag.is_opt_chain() && tag.as_opt_chain().base->is_member();
}

// Needs `is_tag_of_chain_member` to hold, for the same reasons as the callee form. The template's
// substitutions stay where they are; only the tag is replaced.
void lower_optional_tag(ast::TaggedTpl& tpl, const OptionalChainSettings& settings,
                        ast::Vec<ast::VarDeclarator>& temps) {
  Lowering l(settings, temps);
  ast::Expr& tag = ast::unwrap_parens(*tpl.tag);
  ast::OptChainExpr chain = std::move(tag.as_opt_chain());
  std::optional<Guard> receiver;
  ast::Expr lowered = l.lower(std::move(chain), false, &receiver);
  // A tag is called with its template's own strings object, which no call
  // written out can pass: the member is bound to its object instead, read
  // before the substitutions as the original reads it.
  *tpl.tag = b::expr_call(
      b::callee_expr(
          boxed(b::expr_member(boxed(std::move(lowered)), b::member_prop_ident("bind")))),
      {.args = b::list<ast::ExprOrSpread>(b::expr_or_spread(boxed(receiver->read())))});
}

}  // namespace quarn::compat::es2020
