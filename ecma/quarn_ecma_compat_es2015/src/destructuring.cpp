// Destructuring patterns lowered to index and property reads of temporaries.

#include "quarn/ecma/compat/es2015/destructuring.h"
#include "quarn/ecma/ast/build_shorthands.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "quarn/common/internal_error.h"
#include "quarn/common/scoped_assign.h"
#include "quarn/ecma/ast/builder.h"
#include "quarn/ecma/ast/deep.h"
#include "quarn/ecma/transforms/base/helpers/helper_expr.h"
#include "quarn/ecma/transforms/base/helpers/helpers.h"
#include "quarn/ecma/utils/alias.h"
#include "quarn/ecma/utils/literal.h"
#include "quarn/ecma/utils/stmt_list.h"
#include "quarn/ecma/utils/subtree_census.h"

namespace quarn::compat::es2015 {

namespace b = ast::build;

namespace {

// Stands for a pattern with a rest element, which needs the whole value: make_ref_ident_for_array
// then asks for `to_array` and not for a fixed number of elements.
constexpr uint32_t kUnlimited = std::numeric_limits<uint32_t>::max();

using ast::build::boxed;
ast::Expr num(double v) {
  return b::expr_lit(b::lit_num(v));
}
using helpers::helper_call;
ast::Vec<ast::ExprOrSpread> args_of(ast::Expr a) {
  ast::Vec<ast::ExprOrSpread> out;
  out.push_back(b::expr_or_spread(boxed(std::move(a))));
  return out;
}
ast::Expr assign_to(ast::AssignTarget target, ast::Expr value, Span span = {}) {
  return b::expr_assign(ast::AssignOp::Assign, std::move(target), boxed(std::move(value)),
                        {.span = span});
}
ast::AssignTarget ident_target(const ast::Ident& id) {
  return b::assign_target_simple(b::simple_assign_target_ident(id));
}
ast::AssignTarget target_of(ast::Pat p) {
  auto t = ast::assign_target_from_pat(std::move(p));
  if (!t.is_ok()) internal_error("called `Result::unwrap()` on an `Err` value");
  return std::move(t).value();
}
ast::Expr seq_of(ast::Vec<ast::Box<ast::Expr>> exprs, Span span = {}) {
  return b::expr_seq({.span = span, .exprs = std::move(exprs)});
}
ast::VarDeclarator declarator(ast::Pat name, ast::Option<ast::Box<ast::Expr>> init,
                              Span span = {}) {
  return b::var_declarator(std::move(name), {.span = span, .init = std::move(init)});
}
ast::Stmt var_stmt(ast::VarDeclKind kind, ast::Vec<ast::VarDeclarator> decls, Span span = {}) {
  return b::stmt_decl(b::decl_var(
      ast::Box<ast::VarDecl>(b::var_decl(kind, {.span = span, .decls = std::move(decls)}))));
}

// ref[i]
ast::Expr ref_index_member(const ast::Ident& ref, double i) {
  return b::expr_member(boxed(ast::Expr(ref)), b::member_prop_computed(boxed(num(i))));
}
// ref.k, or ref[key] for literal and computed keys.
ast::Expr ref_prop_member(const ast::Ident& ref, ast::Expr key, bool computed) {
  // An identifier key looks the same for `{a: x}` and `{[a]: x}`, so the flag decides: the first
  // reads `ref.a`, the second `ref[a]`, where `a` is a variable.
  if (key.is_ident() && !computed) {
    const ast::Ident& k = key.as_ident();
    return b::expr_member(boxed(ast::Expr(ref)), b::member_prop_ident(k.sym, {.span = k.span}));
  }
  return b::expr_member(boxed(ast::Expr(ref)), b::member_prop_computed(boxed(std::move(key))));
}
// tmp === void 0 ? d : tmp
ast::Expr undefined_default(const ast::Ident& tmp, ast::Expr d) {
  // `tmp` appears twice, so it must already hold the value; the default is evaluated only when
  // that value is undefined. Null, 0 and false do not trigger it.
  return b::expr_cond(
      boxed(b::expr_bin(ast::BinaryOp::EqEqEq, boxed(ast::Expr(tmp)), boxed(b::void_zero()))),
      boxed(std::move(d)), boxed(ast::Expr(tmp)));
}

// Whether an identifier with this text occurs in the node.
class NameFinder : public ast::NoTypesVisit {
 public:
  explicit NameFinder(Atom sym) : sym_(sym) {}
  bool found = false;
  // Compares the text alone, whatever binding the identifier belongs to. A match on an unrelated
  // binding costs no more than a missing name.
  void visit_ident(const ast::Ident& i) override { found = found || i.sym == sym_; }

 private:
  Atom sym_;
};

// A default that is an anonymous function or class written directly takes
// the name of the binding it initialises, as it would unlowered; a function
// that mentions the name keeps its anonymity (its own name would capture).
void name_default(const ast::Pat& target, ast::Expr& d) {
  // Runs before the default is moved into its conditional, where it no longer stands directly as
  // the initializer and would get no name: for `{f = function () {}}` the function becomes
  // `function f() {}`. A nested pattern as target has no single name to give.
  if (!target.is_ident()) return;
  Atom sym = target.as_ident().id.sym;
  ast::Expr* e = &d;
  while (e->is_paren()) e = &*e->as_paren().expr;
  NameFinder f(sym);
  if (e->is_fn() && !e->as_fn().ident) {
    ast::visit_with(*e->as_fn().function, f);
    if (!f.found) e->as_fn().ident = ast::ident_new_private(sym, Span());
  } else if (e->is_class() && !e->as_class().ident) {
    ast::visit_with(*e->as_class().class_, f);
    if (!f.found) e->as_class().ident = ast::ident_new_private(sym, Span());
  }
}
void name_default(const ast::Ident& target, ast::Expr& d) {
  name_default(ast::Pat(ast::binding_ident_from(target)), d);
}

// Anything but a plain identifier as a pattern, or an assignment to one.
// With a census, each function and class is read once until forgotten.
class DestructuringFinder : public ast::NoTypesVisit {
 public:
  explicit DestructuringFinder(utils::SubtreeCensus* census) : census_(census) {}
  bool found = false;
  // Parameters and defaults count as well: `[a]`, `{a}`, `a = 1` and `...a` are not plain
  // identifiers. Once one is found, later calls return at once.
  void visit_pat(const ast::Pat& p) override {
    if (found) return;
    if (!p.is_ident()) {
      found = true;
      return;
    }
    ast::visit_children_with(p, *this);
  }
  void visit_assign_expr(const ast::AssignExpr& e) override {
    if (found) return;
    if (e.left.is_pat()) {
      found = true;
      return;
    }
    ast::visit_children_with(e, *this);
  }
  void visit_expr(const ast::Expr& e) override {
    if (!found) ast::visit_children_with(e, *this);
  }
  void visit_stmt(const ast::Stmt& s) override {
    if (!found) ast::visit_children_with(s, *this);
  }
  void visit_function(const ast::Function& f) override {
    read(&f, [&] { ast::visit_children_with(f, *this); });
  }
  void visit_arrow_expr(const ast::ArrowExpr& a) override {
    read(&a, [&] { ast::visit_children_with(a, *this); });
  }
  void visit_class(const ast::Class& c) override {
    read(&c, [&] { ast::visit_children_with(c, *this); });
  }

 private:
  template <class Read>
  void read(const void* node, Read&& r) {
    utils::SubtreeCensus::read(census_, node, found, r);
  }
  utils::SubtreeCensus* census_;
};

template <class Node>
bool has_destructuring(const Node& n, utils::SubtreeCensus* census = nullptr) {
  DestructuringFinder f(census);
  ast::visit_with(n, f);
  return f.found;
}

// The census's answer for a function or arrow read again after its lists were
// lowered: the functions below it have theirs already.
template <class Node>
void refresh_destructuring(const Node& n, utils::SubtreeCensus* census) {
  if (!census) return;
  DestructuringFinder f(census);
  // The walk begins with the children: beginning with the node would go through visit_function or
  // visit_arrow_expr and ask the census for the very answer that is being replaced.
  census->refresh(&n, f.found, [&] { ast::visit_children_with(n, f); });
}

// A rest element or property anywhere in the patterns, nested ones included.
// Default values and computed keys are expressions with patterns of their
// own, lowered on their own: not walked, so that nesting costs no walk per
// level.
class RestFinder : public ast::NoTypesVisit {
 public:
  // `found` covers a rest in an array or an object, `object_rest` the object form alone. The two
  // serve different questions: whether an array must be read whole, and whether the pattern is
  // left to another lowering.
  bool found = false;
  bool object_rest = false;
  void visit_expr(const ast::Expr&) override {}
  void visit_rest_pat(const ast::RestPat&) override { found = true; }
  void visit_object_pat_prop(const ast::ObjectPatProp& p) override {
    if (p.is_rest()) {
      found = true;
      object_rest = true;
      return;
    }
    ast::visit_children_with(p, *this);
  }
};

// Nested rests count too, so `[[...a], b]` answers true; lower_array_assign, by contrast, looks at
// the pattern's own elements when it picks a helper. Holes are skipped.
bool elems_have_rest(const ast::Vec<ast::Option<ast::Pat>>& elems) {
  RestFinder f;
  for (const ast::Option<ast::Pat>& e : elems)
    if (e) ast::visit_with(*e, f);
  return f.found;
}

// Object rest belongs to the object-rest lowering: a pattern holding one is
// left as written rather than half lowered.
template <class Node>
bool has_object_rest(const Node& n) {
  RestFinder f;
  ast::visit_with(n, f);
  return f.object_rest;
}

// A temporary named after `init`. A name derived from a member read of an
// earlier temporary grows with each level of nesting (`_x`, `_x_`, `_x__`):
// past a few characters it takes the object's name instead, which hygiene
// numbers, so that names stay short however deep the patterns nest.
ast::Ident alias_for(const ast::Expr& init) {
  constexpr std::size_t kLongName = 24;
  ast::Ident id = utils::alias_ident_for_expr(init, "ref");
  if (id.sym.str().size() > kLongName && init.is_member() && init.as_member().obj->is_ident())
    id = utils::alias_ident_for_expr(*init.as_member().obj, "ref");
  return id;
}

// The identifier that holds `init` for reading; see make_ref below.
ast::Ident make_ref_ident_for_array(bool loose, ast::Vec<ast::VarDeclarator>& decls,
                                    ast::Option<ast::Box<ast::Expr>> init,
                                    std::optional<uint32_t> count) {
  // No `count` means that the value is read by property name, so an identifier can serve as its
  // own temporary. With a count, an identifier too gets a temporary outside loose mode, because
  // what is indexed later is the array made from it.
  if (init && !count && (*init)->is_ident()) return (*init)->as_ident();
  Span span = init ? ast::span_of(**init) : Span();
  ast::Ident id{};
  if (!init) {
    id = ast::ident_new_private(Atom("ref"), Span());
  } else if (!loose || !(*init)->is_ident()) {
    id = alias_for(**init);
  } else {
    return (*init)->as_ident();
  }
  ast::Option<ast::Box<ast::Expr>> value;
  if (init) {
    // Indexes work directly on the value in loose mode, and on an array literal in either mode, so
    // no helper is called. Without a count the value is read by name and needs no array.
    if (loose || !count || (*init)->is_array()) {
      value = std::move(init);
    } else if (*count == kUnlimited) {
      helpers::request_helper_to_array();
      value = boxed(helper_call("to_array", args_of(std::move(**init))));
    } else {
      // `[a, b] = x` asks for `sliced_to_array(x, 2)`, which takes no more than two elements, so
      // that an endless iterator is not drained.
      helpers::request_helper_sliced_to_array();
      ast::Vec<ast::ExprOrSpread> args = args_of(std::move(**init));
      args.push_back(b::expr_or_spread(boxed(num(*count))));
      value = boxed(helper_call("sliced_to_array", std::move(args)));
    }
  }
  decls.push_back(declarator(b::pat_ident(id), std::move(value), span));
  return id;
}

// A spread hides how many elements there are, so that index i of the literal need not be element i
// of the array. Holes are allowed, and the callers treat them as missing values.
bool is_spread_free_array(const ast::Expr& e) {
  if (!e.is_array()) return false;
  for (const ast::Option<ast::ExprOrSpread>& el : e.as_array().elems)
    if (el && el->spread) return false;
  return true;
}

// The rewriter of one statement: declarators and assignment expressions.
class StmtDestructurer : public ast::NoTypesVisitMut {
 public:
  StmtDestructurer(bool loose, utils::SubtreeCensus* census) : loose_(loose), census_(census) {}

  // Temporaries that cannot be declared where they are used, being assigned inside an expression
  // or belonging to an export. visit_mut_stmt_like declares them with `var` before the statement,
  // so the list must be collected after the walk.
  ast::Vec<ast::VarDeclarator> hoisted_vars;

  void visit_mut_export_decl(ast::ExportDecl& n) override {
    if (!has_destructuring(n, census_)) return;
    bool saved = in_export_;
    // Makes the temporaries go to `hoisted_vars`: `export const [a, b] = x;` leaves just `a` and
    // `b` in the export, with the array declared before it.
    in_export_ = true;
    ast::visit_mut_children_with(n, *this);
    in_export_ = saved;
  }
  // Function, class and object-literal bodies are walked too: the pass
  // lowered their own statement lists already, which leaves the patterns
  // that stand outside any list (an assignment as a property value).
  void visit_mut_function(ast::Function& n) override { outside_export(n); }
  void visit_mut_class(ast::Class& n) override { outside_export(n); }
  void visit_mut_object_lit(ast::ObjectLit& n) override { outside_export(n); }
  void visit_mut_arrow_expr(ast::ArrowExpr& n) override { outside_export(n); }

  void visit_mut_stmt(ast::Stmt& s) override {
    if (!has_destructuring(s, census_)) return;
    if (s.is_expr()) {
      // Nothing reads the value of an expression statement, which permits the shorter forms in
      // lower_array_assign and lower_object_assign. visit_mut_expr clears the flag on entry, so it
      // does not reach nested expressions.
      value_unused_ = true;
      visit_mut_expr(*s.as_expr().expr);
      value_unused_ = false;
      return;
    }
    ast::visit_mut_children_with(s, *this);
  }
  void visit_mut_exprs(ast::Vec<ast::Box<ast::Expr>>& exprs) override {
    for (ast::Box<ast::Expr>& e : exprs)
      if (has_destructuring(*e, census_)) visit_mut_expr(*e);
  }
  // The heads were rewritten by the pass: only the rest is walked.
  void visit_mut_for_in_stmt(ast::ForInStmt& s) override {
    visit_mut_expr(*s.right);
    visit_mut_stmt(*s.body);
  }
  void visit_mut_for_of_stmt(ast::ForOfStmt& s) override {
    visit_mut_expr(*s.right);
    visit_mut_stmt(*s.body);
  }

  void visit_mut_expr(ast::Expr& e) override;

  void visit_mut_var_declarators(ast::Vec<ast::VarDeclarator>& decls) override {
    if (!has_destructuring(decls, census_)) return;
    bool any_pattern = false;
    // First the expressions inside names and initializers are lowered, then the patterns
    // themselves. Once a pattern is split, its defaults are scattered over several declarators.
    for (ast::VarDeclarator& d : decls) {
      if (has_destructuring(d.name, census_)) visit_mut_pat(d.name);
      if (d.init) visit_mut_expr(**d.init);
      if (!d.name.is_ident()) any_pattern = true;
    }
    if (!any_pattern) return;
    ast::Vec<ast::VarDeclarator> old = ast::take(decls);
    ast::Vec<ast::VarDeclarator> out;
    out.reserve(old.size());
    for (ast::VarDeclarator& d : old) lower_declarator(out, std::move(d));
    decls = std::move(out);
  }
  void visit_mut_var_decl(ast::VarDecl& d) override {
    if (!has_destructuring(d, census_)) return;
    visit_mut_var_declarators(d.decls);
    // A hole in an array literal leaves a declarator without an initializer, as with `b` in `const
    // [a, b] = [1, ,]`. `const` must have one, so `void 0` is filled in.
    if (d.kind == ast::VarDeclKind::Const)
      for (ast::VarDeclarator& one : d.decls)
        if (!one.init) one.init = boxed(b::void_zero());
  }

 private:
  template <class N>
  void outside_export(N& n) {
    // A function, class or object body inside an export declares nothing that is exported, so its
    // temporaries may stay beside the bindings. The former state returns for what follows in the
    // export.
    bool saved = in_export_;
    in_export_ = false;
    ast::visit_mut_children_with(n, *this);
    in_export_ = saved;
  }

  void lower_declarator(ast::Vec<ast::VarDeclarator>& out, ast::VarDeclarator decl);
  // The parts of a pattern being lowered: the walk of the whole pattern and
  // the object-rest test were done for the declarator it came from, and are
  // not repeated at every level. Nested patterns recurse here, through the
  // shared stack guard.
  void lower_through_list(ast::Vec<ast::VarDeclarator>& out, ast::VarDeclarator decl) {
    ast::deep([&] {
      bool saved = nested_;
      nested_ = true;
      lower_declarator(out, std::move(decl));
      nested_ = saved;
    });
  }

  ast::Expr lower_array_assign(ast::AssignExpr& a, bool unused);
  ast::Expr lower_object_assign(ast::AssignExpr& a, bool unused);
  ast::Expr assign_with_default(Span span, ast::Pat target, ast::Expr d, ast::Expr v);
  // A built expression lowered again, so that a pattern inside it is lowered
  // in place with temporaries of its own. Its parts were walked as parts of
  // the assignment it was built from, so only its own pattern is lowered:
  // walking them again at every level of nesting costs the square of the depth.
  // Nested patterns recurse here (`[[[a]]] = x`), through the shared stack
  // guard: the walk's own guard covers only the children of each level.
  ast::Box<ast::Expr> again_discarded(ast::Expr e) { return again(std::move(e), true); }
  // `discarded`: a part of a lowered pattern whose value nothing reads.
  ast::Box<ast::Expr> again(ast::Expr e, bool discarded = false) {
    ast::Box<ast::Expr> out = boxed(std::move(e));
    // Both flags speak to the next visit_mut_expr alone, which reads and clears them before doing
    // anything else.
    value_unused_ = discarded;
    walked_ = true;
    ast::deep([&] { visit_mut_expr(*out); });
    return out;
  }
  ast::Ident fresh_ref() {
    return make_ref_ident_for_array(loose_, hoisted_vars, ast::None, std::nullopt);
  }

  bool loose_;
  utils::SubtreeCensus* census_;
  // Lowering the parts of a pattern that holds no object rest.
  bool rest_free_ = false;
  bool in_export_ = false;
  bool value_unused_ = false;
  // The expression about to be visited was built from parts already walked.
  bool walked_ = false;
  bool nested_ = false;
};

void StmtDestructurer::lower_declarator(ast::Vec<ast::VarDeclarator>& out,
                                        ast::VarDeclarator decl) {
  ast::Pat& name = decl.name;
  // A plain name needs no lowering. A pattern with object rest goes through whole; parts of a
  // pattern already tested skip the question.
  if (name.is_ident() || (!nested_ && has_object_rest(name))) {
    out.push_back(std::move(decl));
    return;
  }
  if (name.is_rest())
    internal_error(
        "internal error: entered unreachable code: rest pattern should handled by array "
        "pattern handler: " +
        ast::dump(name));
  if (name.is_invalid() || name.is_expr())
    internal_error("not implemented: Pattern " + ast::dump(decl));

  if (name.is_array()) {
    ast::ArrayPat& pat = name.as_array();
    if (!decl.init) internal_error("destructuring pattern binding requires initializer");
    ast::Expr& init = **decl.init;
    uint32_t n = pat.elems.size();
    bool rest = elems_have_rest(pat.elems);
    // Matches elements to values one by one without a temporary: `var [a, b] = [1, 2]` becomes
    // `var a = 1, b = 2`. An empty pattern is excluded, since it would leave no declarator behind.
    if (n > 0 && is_spread_free_array(init) && utils::node_is_literal(init)) {
      ast::ArrayLit& lit = init.as_array();
      uint32_t m = lit.elems.size();
      // Fewer values than elements, or a surplus with no rest to take it, go the general way. For
      // `[a, ...r] = [1, 2, 3]`, n is 2 and m is 3: `a` takes 1 and `r` takes `[2, 3]`.
      if (m == n || (m > n && rest)) {
        uint32_t next = 0;
        bool after_rest = false;
        for (ast::Option<ast::Pat>& el : pat.elems) {
          if (after_rest) internal_error("pattern after rest element?");
          if (!el) {
            ++next;
            continue;
          }
          if (el->is_rest()) {
            ast::RestPat& r = el->as_rest();
            ast::Vec<ast::Option<ast::ExprOrSpread>> remaining;
            for (; next < m; ++next) remaining.push_back(std::move(lit.elems[next]));
            lower_declarator(
                out, declarator(std::move(*r.arg),
                                boxed(b::expr_array({.elems = std::move(remaining)})), r.span));
            after_rest = true;
            continue;
          }
          ast::Option<ast::Box<ast::Expr>> value;
          // A hole in the literal leaves `value` unset, which a default sees as a missing
          // initializer and resolves without a test at run time.
          if (next < m && lit.elems[next]) value = std::move(lit.elems[next]->expr);
          ++next;
          Span span = ast::span_of(*el);
          lower_declarator(out, declarator(std::move(*el), std::move(value), span));
        }
        return;
      }
    }
    std::optional<uint32_t> count = rest ? kUnlimited : n;
    ast::Vec<ast::VarDeclarator>& target = in_export_ ? hoisted_vars : out;
    // The general form makes the array once and indexes it: `var [a, b] = x` becomes a temporary
    // for `sliced_to_array(x, 2)`, then `a` from index 0 and `b` from index 1. In an export the
    // temporary lands before the statement and the bindings stay.
    ast::Ident t = make_ref_ident_for_array(loose_, target, std::move(decl.init), count);
    for (uint32_t i = 0; i < n; ++i) {
      ast::Option<ast::Pat>& el = pat.elems[i];
      if (!el) continue;
      if (el->is_rest()) {
        ast::RestPat& r = el->as_rest();
        // A rest element at position i takes what is left: `[a, ...r]` gives `r` the result of
        // `slice(1)`. It is lowered again because the argument can be a pattern, as in `...[b,
        // c]`.
        ast::Expr slice = b::expr_call(
            b::callee_expr(
                boxed(b::expr_member(boxed(ast::Expr(t)), b::member_prop_ident("slice")))),
            {.args =
                 args_of(b::expr_lit(b::lit_num(static_cast<double>(i), {.span = r.dot3_token})))});
        lower_through_list(out,
                           declarator(std::move(*r.arg), boxed(std::move(slice)), r.dot3_token));
        continue;
      }
      Span span = ast::span_of(*el);
      lower_through_list(out, declarator(std::move(*el), boxed(ref_index_member(t, i)), span));
    }
    return;
  }

  if (name.is_object()) {
    ast::ObjectPat& pat = name.as_object();
    if (pat.props.empty()) {
      if (!decl.init) internal_error("destructuring must be initialized");
      // `{}` binds nothing, yet its initializer has to run, so the helper receives it and a
      // private `ref` gives the declaration a name to hold.
      helpers::request_helper_object_destructuring_empty();
      out.push_back(declarator(
          b::pat_ident(ast::ident_new_private(Atom("ref"), Span())),
          boxed(helper_call("object_destructuring_empty", args_of(std::move(**decl.init))))));
      return;
    }
    if (!decl.init) internal_error("destructuring pattern binding requires initializer");
    // With one name and no default the value is read once, so `var {a} = f()` becomes `var a =
    // f().a` with no temporary. A default would need the value for both the test and the result.
    if (pat.props.size() == 1 && pat.props[0].is_assign() && !pat.props[0].as_assign().value) {
      ast::AssignPatProp& p = pat.props[0].as_assign();
      ast::Expr read = b::expr_member(ast::take(*decl.init),
                                      b::member_prop_ident(p.key.id.sym, {.span = p.key.id.span}));
      out.push_back(declarator(ast::Pat(std::move(p.key)), boxed(std::move(read)), decl.span));
      return;
    }
    ast::Vec<ast::VarDeclarator>& target = in_export_ ? hoisted_vars : out;
    // No count is passed, so an identifier is read in place: `var {a, b} = x` becomes `var a =
    // x.a, b = x.b`. Other initializers get a temporary, which keeps them from being evaluated for
    // each property.
    ast::Ident t = make_ref_ident_for_array(loose_, target, std::move(decl.init), std::nullopt);
    for (ast::ObjectPatProp& prop : pat.props) {
      if (prop.is_key_value()) {
        ast::KeyValuePatProp& kv = prop.as_key_value();
        // Asked before the key is moved out: afterwards `a` and `[a]` can no longer be told apart.
        bool computed = kv.key.is_computed();
        Span span = ast::span_of(kv);
        ast::Expr read = ref_prop_member(t, utils::prop_name_to_expr(std::move(kv.key)), computed);
        lower_through_list(out, declarator(std::move(*kv.value), boxed(std::move(read)), span));
      } else if (prop.is_assign()) {
        ast::AssignPatProp& a = prop.as_assign();
        ast::Expr read = b::expr_member(
            boxed(ast::Expr(t)), b::member_prop_ident(a.key.id.sym, {.span = a.key.id.span}));
        if (!a.value) {
          lower_through_list(
              out, declarator(ast::Pat(std::move(a.key)), boxed(std::move(read)), a.span));
          continue;
        }
        // Inside an export the temporary goes before it too: a declarator
        // of the exported declaration would be exported.
        name_default(a.key.id, **a.value);
        // `{a = 1}` read from `x` needs two declarators: a temporary `t` for `x.a`, then `a = t
        // === void 0 ? 1 : t`, so that a getter runs once.
        ast::Ident u = make_ref_ident_for_array(loose_, in_export_ ? hoisted_vars : out,
                                                boxed(std::move(read)), std::nullopt);
        lower_through_list(out,
                           declarator(ast::Pat(std::move(a.key)),
                                      boxed(undefined_default(u, std::move(**a.value))), a.span));
      } else {
        internal_error(
            "internal error: entered unreachable code: Object rest pattern should be removed by "
            "es2018::object_rest_spread pass");
      }
    }
    return;
  }

  // A default value: `left = d`.
  ast::AssignPat& a = name.as_assign();
  name_default(*a.left, *a.right);
  // With no initializer the value is known to be undefined, so the default is used without a test:
  // `var [a = 1] = [,]` gives `a = 1`.
  if (!decl.init) {
    lower_through_list(out, declarator(std::move(*a.left), std::move(a.right), a.span));
    return;
  }
  ast::Ident test{};
  // The conditional reads the value twice. An identifier that carries a syntax context is tested
  // in place; anything else goes into `tmp` first and is evaluated once.
  if ((*decl.init)->is_ident() && (*decl.init)->as_ident().ctxt != SyntaxContext::empty()) {
    test = (*decl.init)->as_ident();
  } else {
    test = ast::ident_new_private(Atom("tmp"), a.span);
    (in_export_ ? hoisted_vars : out)
        .push_back(declarator(b::pat_ident(test), std::move(decl.init)));
  }
  lower_through_list(out, declarator(std::move(*a.left),
                                     boxed(undefined_default(test, std::move(*a.right))), a.span));
}

void StmtDestructurer::visit_mut_expr(ast::Expr& e) {
  // Taken and cleared first, so that the children visited below do not inherit them: in the
  // statement `[a] = (b, [c] = x)`, only the outer assignment's value is unused.
  bool unused = value_unused_;
  value_unused_ = false;
  bool walked = walked_;
  walked_ = false;
  // Parentheses around an expression statement's assignment keep its value
  // unused.
  if (e.is_paren()) {
    value_unused_ = unused;
    walked_ = walked;
    visit_mut_expr(*e.as_paren().expr);
    value_unused_ = false;
    walked_ = false;
    return;
  }
  // Children go first, so assignments and defaults inside the pattern and the right-hand side are
  // lowered before this one takes them apart.
  if (!walked) ast::visit_mut_children_with(e, *this);
  if (!e.is_assign()) return;
  ast::AssignExpr& a = e.as_assign();
  if (a.op != ast::AssignOp::Assign || !a.left.is_pat()) return;
  ast::AssignTargetPat& p = a.left.as_pat();
  if (p.is_invalid()) internal_error("internal error: entered unreachable code");
  // The patterns built from a pattern without object rest have none either:
  // asked once, not again at every level of nesting.
  if (!rest_free_ && has_object_rest(p)) return;
  ScopedAssign rest_free(rest_free_, true);
  if (p.is_array())
    e = lower_array_assign(a, unused);
  else
    e = lower_object_assign(a, unused);
}

ast::Expr StmtDestructurer::assign_with_default(Span span, ast::Pat target, ast::Expr d,
                                                ast::Expr v) {
  name_default(target, d);
  // Yields `(tmp = v, target = tmp === void 0 ? d : tmp)`. The target can be a pattern, so the
  // second step is lowered again. The sequence ends with that assignment and not with the
  // right-hand side, so it suits callers that discard the value.
  ast::Ident tmp = fresh_ref();
  ast::Vec<ast::Box<ast::Expr>> exprs;
  exprs.push_back(boxed(assign_to(ident_target(tmp), std::move(v), span)));
  exprs.push_back(again_discarded(
      assign_to(target_of(std::move(target)), undefined_default(tmp, std::move(d)), span)));
  return seq_of(std::move(exprs));
}

ast::Expr StmtDestructurer::lower_array_assign(ast::AssignExpr& a, bool unused) {
  ast::ArrayPat& pat = a.left.as_pat().as_array();
  ast::Expr& right = *a.right;
  uint32_t n = pat.elems.size();
  ast::Vec<ast::Box<ast::Expr>> exprs;

  // Splitting is limited to an unused value, since the expression would otherwise have to produce
  // the array. The literal test matters as well: the split assignments run one after another, so
  // in `[a, b] = [b, a]` the second would read an `a` already overwritten.
  if (unused && is_spread_free_array(right) && utils::node_is_literal(right)) {
    ast::ArrayLit& lit = right.as_array();
    uint32_t m = lit.elems.size();
    if (m == n || (m > n && elems_have_rest(pat.elems))) {
      uint32_t next = 0;
      bool after_rest = false;
      for (ast::Option<ast::Pat>& el : pat.elems) {
        if (after_rest) internal_error("pattern after rest element?");
        if (!el) {
          ++next;
          continue;
        }
        if (el->is_rest()) {
          ast::RestPat& r = el->as_rest();
          ast::Vec<ast::Option<ast::ExprOrSpread>> remaining;
          for (; next < m; ++next) remaining.push_back(std::move(lit.elems[next]));
          exprs.push_back(
              again_discarded(assign_to(target_of(std::move(*r.arg)),
                                        b::expr_array({.elems = std::move(remaining)}), r.span)));
          after_rest = true;
          continue;
        }
        Span span = ast::span_of(*el);
        // An assignment needs a right-hand side, unlike a declarator, so a hole in the literal is
        // written out as `void 0`.
        ast::Expr v = b::expr_unary(ast::UnaryOp::Void, boxed(num(0)), {.span = span});
        if (next < m && lit.elems[next]) v = std::move(*lit.elems[next]->expr);
        ++next;
        if (el->is_assign()) {
          ast::AssignPat& d = el->as_assign();
          exprs.push_back(again_discarded(
              assign_with_default(a.span, std::move(*d.left), std::move(*d.right), std::move(v))));
        } else {
          exprs.push_back(
              again_discarded(assign_to(target_of(std::move(*el)), std::move(v), span)));
        }
      }
      // `[] = []` and `[,] = [1]` assign nothing, and a sequence cannot be empty, so `void 0`
      // takes its place.
      if (exprs.empty()) return b::void_zero();
      return seq_of(std::move(exprs), a.span);
    }
  }

  ast::Ident ref = fresh_ref();
  ast::Expr value;
  // Only this pattern's own elements matter here: a rest in a nested pattern is met when that
  // pattern is lowered as an assignment of its own.
  bool top_rest = false;
  for (const ast::Option<ast::Pat>& el : pat.elems)
    if (el && el->is_rest()) top_rest = true;
  // The expression's value is the right-hand side, not the array made of it.
  std::optional<ast::Ident> source;
  // `y = [a] = x` must give `y` the original `x`, so `x` is kept in `source` before it is turned
  // into an array. In loose mode or with an array literal, `ref` itself holds the right-hand side
  // and no second temporary is needed.
  if (!unused && !loose_ && !right.is_array()) {
    source = fresh_ref();
    exprs.push_back(boxed(assign_to(ident_target(*source), std::move(right))));
    right = ast::Expr(*source);
  }
  if (loose_ || right.is_array()) {
    value = std::move(right);
  } else if (right.is_ident() && right.as_ident().sym == Atom("arguments")) {
    // Copies `arguments` with `Array.prototype.slice.call(arguments)` and needs no helper. This is
    // reached only when the value is unused, because otherwise `right` has been replaced by
    // `source`.
    ast::Expr slice = b::expr_member(boxed(b::expr_member(boxed(b::expr_ident(Atom("Array"))),
                                                          b::member_prop_ident("prototype"))),
                                     b::member_prop_ident("slice"));
    value = b::expr_call(b::callee_expr(boxed(b::expr_member(boxed(std::move(slice)),
                                                             b::member_prop_ident("call")))),
                         {.args = args_of(std::move(right))});
  } else if (top_rest) {
    helpers::request_helper_to_array();
    value = helper_call("to_array", args_of(std::move(right)));
  } else {
    helpers::request_helper_sliced_to_array();
    ast::Vec<ast::ExprOrSpread> args = args_of(std::move(right));
    args.push_back(b::expr_or_spread(boxed(num(n))));
    value = helper_call("sliced_to_array", std::move(args));
  }
  // The array is stored before the element steps, which read it by index. `[a, b = 1] = x`
  // continues with `a = ref[0]`, `tmp = ref[1]`, `b = tmp === void 0 ? 1 : tmp`.
  exprs.push_back(boxed(assign_to(ident_target(ref), std::move(value))));
  for (uint32_t i = 0; i < n; ++i) {
    ast::Option<ast::Pat>& el = pat.elems[i];
    if (!el) continue;
    Span span = ast::span_of(*el);
    if (el->is_assign()) {
      ast::AssignPat& d = el->as_assign();
      name_default(*d.left, *d.right);
      ast::Ident tmp = fresh_ref();
      exprs.push_back(boxed(assign_to(ident_target(tmp), ref_index_member(ref, i))));
      exprs.push_back(again_discarded(assign_to(
          target_of(std::move(*d.left)), undefined_default(tmp, std::move(*d.right)), span)));
    } else if (el->is_rest()) {
      ast::RestPat& r = el->as_rest();
      ast::Expr slice = b::expr_call(b::callee_expr(boxed(b::expr_member(
                                         boxed(ast::Expr(ref)), b::member_prop_ident("slice")))),
                                     {.args = args_of(num(i))});
      exprs.push_back(
          again_discarded(assign_to(target_of(std::move(*r.arg)), std::move(slice), r.span)));
    } else {
      exprs.push_back(
          again_discarded(assign_to(target_of(std::move(*el)), ref_index_member(ref, i), span)));
    }
  }
  exprs.push_back(boxed(ast::Expr(source ? *source : ref)));
  return seq_of(std::move(exprs));
}

ast::Expr StmtDestructurer::lower_object_assign(ast::AssignExpr& a, bool unused) {
  ast::ObjectPat& pat = a.left.as_pat().as_object();
  if (pat.props.empty()) {
    // No name is assigned, but the right-hand side still runs as the helper's argument, and the
    // helper's result becomes the value of the expression.
    ast::Box<ast::Expr> right = again(std::move(*a.right));
    helpers::request_helper_object_destructuring_empty();
    return helper_call("object_destructuring_empty", args_of(std::move(*right)));
  }
  // `({a} = f())` as a statement becomes `a = f().a`. Where the value is read, the object itself
  // has to survive, so the general form with a temporary is used.
  if (unused && pat.props.size() == 1 && pat.props[0].is_assign() &&
      !pat.props[0].as_assign().value) {
    ast::AssignPatProp& p = pat.props[0].as_assign();
    ast::Expr read = b::expr_member(ast::take(a.right),
                                    b::member_prop_ident(p.key.id.sym, {.span = p.key.id.span}));
    return assign_to(ident_target(p.key.id), std::move(read), pat.span);
  }
  // An identifier on the right gets a temporary too: in `({x, y} = x)`, assigning `x` first would
  // make the read of `y` use the new `x`.
  ast::Ident ref = fresh_ref();
  ast::Vec<ast::Box<ast::Expr>> exprs;
  exprs.push_back(boxed(assign_to(ident_target(ref), std::move(*a.right), pat.span)));
  for (ast::ObjectPatProp& prop : pat.props) {
    if (prop.is_key_value()) {
      ast::KeyValuePatProp& kv = prop.as_key_value();
      Span span = ast::span_of(kv);
      bool computed = kv.key.is_computed();
      ast::Expr read = ref_prop_member(ref, utils::prop_name_to_expr(std::move(kv.key)), computed);
      ast::Pat& value = *kv.value;
      if (value.is_assign()) {
        ast::AssignPat& d = value.as_assign();
        exprs.push_back(again_discarded(
            assign_with_default(span, std::move(*d.left), std::move(*d.right), std::move(read))));
      } else {
        exprs.push_back(
            again_discarded(assign_to(target_of(std::move(value)), std::move(read), span)));
      }
    } else if (prop.is_assign()) {
      ast::AssignPatProp& p = prop.as_assign();
      ast::Expr read = b::expr_member(boxed(ast::Expr(ref)),
                                      b::member_prop_ident(p.key.id.sym, {.span = p.key.id.span}));
      // The target of a shorthand is an identifier, so the assignment holds no further pattern and
      // is not lowered again.
      if (!p.value) {
        exprs.push_back(boxed(assign_to(ident_target(p.key.id), std::move(read), p.span)));
        continue;
      }
      name_default(p.key.id, **p.value);
      ast::Ident tmp = fresh_ref();
      exprs.push_back(boxed(assign_to(ident_target(tmp), std::move(read), p.span)));
      exprs.push_back(boxed(
          assign_to(ident_target(p.key.id), undefined_default(tmp, std::move(**p.value)), p.span)));
    } else {
      internal_error(
          "internal error: entered unreachable code: object rest pattern should be removed by "
          "es2018::object_rest_spread pass");
    }
  }
  exprs.push_back(boxed(ast::Expr(ref)));
  return seq_of(std::move(exprs));
}

bool item_has_destructuring(const ast::Stmt& s, utils::SubtreeCensus* census) {
  return has_destructuring(s, census);
}
bool item_has_destructuring(const ast::ModuleItem& i, utils::SubtreeCensus* census) {
  return has_destructuring(i, census);
}

}  // namespace

Destructuring destructuring(DestructuringConfig config) {
  return Destructuring(config);
}

void Destructuring::visit_mut_module_items(ast::Vec<ast::ModuleItem>& items) {
  visit_mut_stmt_like(items);
}
void Destructuring::visit_mut_stmts(ast::Vec<ast::Stmt>& stmts) {
  visit_mut_stmt_like(stmts);
}

// Works in two passes. The first visits the items themselves, which handles nested lists,
// parameters, catch clauses and loop heads; the second rewrites the declarations and assignments
// left in each item. The order matters, since loop heads and parameters are turned into plain
// declarations and assignments that the second pass then lowers.
template <class T>
void Destructuring::visit_mut_stmt_like(ast::Vec<T>& list) {
  std::optional<utils::SubtreeCensus> own;
  // The outermost list owns the census and nested lists share it. The scoped assignment restores
  // the pointer before `own` is destroyed.
  if (!census_) own.emplace();
  ScopedAssign census(census_, census_ ? census_ : &*own);
  std::vector<bool> has(list.size());
  bool any = false;
  for (uint32_t i = 0; i < list.size(); ++i) {
    has[i] = item_has_destructuring(list[i], census_);
    any = any || has[i];
  }
  if (!any) return;
  for (uint32_t i = 0; i < list.size(); ++i) {
    if (!has[i]) continue;
    if constexpr (std::is_same_v<T, ast::Stmt>)
      visit_mut_stmt(list[i]);
    else
      visit_mut_module_item(list[i]);
  }
  // An item found without patterns was left as it was: it is not read again.
  uint32_t at = 0;
  // `at` follows the original items, so the callback has to run once for each of them in order;
  // inserted statements must not advance it.
  utils::visit_list_with_inserts(list, [&](T& item, utils::StmtInserts& inserts) {
    if (!has[at++]) return;
    // A new rewriter for each item keeps `hoisted_vars` to the temporaries of that one statement.
    StmtDestructurer d(config_.loose, census_);
    if constexpr (std::is_same_v<T, ast::Stmt>) {
      d.visit_mut_stmt(item);
    } else if (item.is_stmt()) {
      d.visit_mut_stmt(item.as_stmt());
    } else if (has_destructuring(item, census_)) {
      d.visit_mut_module_decl(item.as_module_decl());
    }
    if (!d.hoisted_vars.empty())
      inserts.before.push_back(var_stmt(ast::VarDeclKind::Var, std::move(d.hoisted_vars)));
  });
}

// `function f([a], b) {}` becomes `function f(ref, b) { let [a] = ref; }`. Plain and rest
// parameters keep their place, and one `let` holds the patterns in parameter order, so that a
// later default can use an earlier binding.
void Destructuring::visit_mut_fn_like(ast::Vec<ast::Param>& params, ast::BlockStmt& body) {
  ast::Vec<ast::Param> old = ast::take(params);
  ast::Vec<ast::VarDeclarator> decls;
  for (ast::Param& p : old) {
    if (p.pat.is_ident() || p.pat.is_rest() || p.pat.is_expr()) {
      params.push_back(std::move(p));
    } else if (p.pat.is_array() || p.pat.is_object() || p.pat.is_assign()) {
      ast::Ident ref = ast::ident_new_private(Atom("ref"), p.span);
      decls.push_back(declarator(std::move(p.pat), boxed(ast::Expr(ref)), p.span));
      params.push_back(b::param(b::pat_ident(ref)));
    }
  }
  if (decls.empty()) return;
  ast::Stmt let = var_stmt(ast::VarDeclKind::Let, std::move(decls));
  visit_mut_stmt(let);
  body.stmts.insert(0, std::move(let));
}

void Destructuring::visit_mut_function(ast::Function& f) {
  if (!f.body) return;
  // Read without patterns with the list around it: nothing below to lower.
  if (census_ && census_->known_without(&f)) return;
  for (ast::Param& p : f.params) {
    visit_mut_decorators(p.decorators);
    visit_mut_pat(p.pat);
  }
  visit_mut_decorators(f.decorators);
  // The body comes before the census refresh, and the refresh before the parameters move. The
  // function is thus recorded while its patterns still stand in the parameter list, and later
  // walks enter it to lower the `let` made from them.
  visit_mut_stmts(f.body->stmts);
  // What the finder read below it before is stale now.
  refresh_destructuring(f, census_);
  // The body of a generator or async function runs late: a pattern moved
  // into it would throw on the first resumption instead of at the call.
  if (f.is_generator || f.is_async) return;
  visit_mut_fn_like(f.params, *f.body);
}

void Destructuring::visit_mut_arrow_expr(ast::ArrowExpr& a) {
  if (census_ && census_->known_without(&a)) return;
  for (ast::Pat& p : a.params) visit_mut_pat(p);
  bool expr_body = a.body->is_expr();
  if (expr_body)
    visit_mut_expr(*a.body->as_expr());
  else
    visit_mut_stmts(a.body->as_block_stmt().stmts);
  refresh_destructuring(a, census_);
  if (a.is_async || a.is_generator) return;
  bool any_pattern = false;
  for (const ast::Pat& p : a.params)
    if (p.is_array() || p.is_object() || p.is_assign() || p.is_invalid()) any_pattern = true;
  if (!any_pattern) return;
  ast::Vec<ast::Param> params;
  for (ast::Pat& p : a.params) {
    Span span = ast::span_of(p);
    params.push_back(b::param(std::move(p), {.span = span}));
  }
  // The unpacking `let` needs a block to stand in, so an expression body is wrapped as a `return`:
  // `([a]) => a` becomes `(ref) => { let [a] = ref; return a; }`.
  ast::BlockStmt block = b::block_stmt();
  if (expr_body) {
    ast::Vec<ast::Stmt> stmts;
    stmts.push_back(b::stmt_return({.arg = ast::take(a.body->as_expr())}));
    block = b::block_stmt({.stmts = std::move(stmts)});
  } else {
    block = std::move(a.body->as_block_stmt());
  }
  visit_mut_fn_like(params, block);
  ast::Vec<ast::Pat> pats;
  for (ast::Param& p : params) pats.push_back(std::move(p.pat));
  a.params = std::move(pats);
  // A single `return` means that no `let` was inserted, and the body goes back to being an
  // expression.
  if (expr_body && block.stmts.size() == 1 && block.stmts[0].is_return() &&
      block.stmts[0].as_return().arg) {
    *a.body = ast::BlockStmtOrExpr(std::move(*block.stmts[0].as_return().arg));
  } else {
    *a.body = ast::BlockStmtOrExpr(std::move(block));
  }
}

void Destructuring::visit_mut_setter_prop(ast::SetterProp& p) {
  if (!p.body) return;
  visit_mut_prop_name(p.key);
  if (p.this_param) visit_mut_pat(*p.this_param);
  visit_mut_pat(*p.param);
  visit_mut_stmts(p.body->stmts);
  ast::Vec<ast::Param> params;
  // A setter has one parameter, so it passes through visit_mut_fn_like as a list of one; a
  // replaced pattern comes back as `ref` in the same position.
  params.push_back(b::param(std::move(*p.param)));
  visit_mut_fn_like(params, *p.body);
  *p.param = std::move(params[0].pat);
}

void Destructuring::visit_mut_getter_prop(ast::GetterProp& p) {
  if (!p.body) return;
  visit_mut_prop_name(p.key);
  visit_mut_stmts(p.body->stmts);
}

void Destructuring::visit_mut_catch_clause(ast::CatchClause& c) {
  if (c.param) visit_mut_pat(*c.param);
  visit_mut_stmts(c.body.stmts);
  // `catch {}` has nothing to unpack. Otherwise `catch ([a]) {}` becomes `catch (ref) { let [a] =
  // ref; }`.
  if (!c.param) return;
  ast::Vec<ast::Param> params;
  params.push_back(b::param(std::move(*c.param)));
  visit_mut_fn_like(params, c.body);
  if (params.size() > 1)
    internal_error("fold_fn_like should return 0 ~ 1 parameter while handling catch clause");
  if (params.empty())
    c.param = ast::None;
  else
    c.param = std::move(params[0].pat);
}

void Destructuring::visit_mut_constructor(ast::Constructor& c) {
  if (!c.body) return;
  visit_mut_prop_name(c.key);
  for (ast::ParamOrTsParamProp& p : c.params) {
    if (p.is_ts_param_prop())
      internal_error(
          "internal error: entered unreachable code: TsParameterProperty should be removed by "
          "typescript::strip pass");
    visit_mut_decorators(p.as_param().decorators);
    visit_mut_pat(p.as_param().pat);
  }
  visit_mut_stmts(c.body->stmts);
  // Parameters are unwrapped to the form visit_mut_fn_like takes and wrapped again after. The
  // unpacking ends up ahead of `super()`, just as parameters are evaluated before the body.
  ast::Vec<ast::Param> params;
  for (ast::ParamOrTsParamProp& p : c.params) params.push_back(std::move(p.as_param()));
  visit_mut_fn_like(params, *c.body);
  ast::Vec<ast::ParamOrTsParamProp> out;
  for (ast::Param& p : params) out.push_back(ast::ParamOrTsParamProp(std::move(p)));
  c.params = std::move(out);
}

void Destructuring::visit_mut_for_in_stmt(ast::ForInStmt& s) {
  visit_mut_expr(*s.right);
  // The body is walked before the head is lowered, so the statement that lower_for_head puts into
  // it is not walked a second time here.
  visit_mut_stmt(*s.body);
  lower_for_head(s.left, s.body);
}
void Destructuring::visit_mut_for_of_stmt(ast::ForOfStmt& s) {
  visit_mut_expr(*s.right);
  visit_mut_stmt(*s.body);
  lower_for_head(s.left, s.body);
}

// Moves a pattern out of the loop head into the body: `for (const [k, v] of m) f(k);` becomes `for
// (const ref of m) { let [k, v] = ref; f(k); }`. The new statement still holds the pattern, which
// StmtDestructurer lowers when it reaches the loop body.
void Destructuring::lower_for_head(ast::ForHead& left, ast::Box<ast::Stmt>& body) {
  if (left.is_using_decl())
    internal_error(
        "internal error: entered unreachable code: using declaration must be removed by previous "
        "pass");
  ast::Option<ast::Stmt> unpack;
  if (left.is_var_decl()) {
    ast::VarDecl& d = *left.as_var_decl();
    bool plain = true;
    for (const ast::VarDeclarator& one : d.decls)
      if (!one.name.is_ident()) plain = false;
    if (plain) return;
    ast::Ident ref = ast::ident_new_private(Atom("ref"), Span());
    ast::Vec<ast::VarDeclarator> decls = ast::take(d.decls);
    for (ast::VarDeclarator& one : decls) {
      one.init = boxed(ast::Expr(ref));
      visit_mut_pat(one.name);
    }
    // A `var` head's bindings are seen after the loop: they stay `var`.
    ast::VarDeclKind kind =
        d.kind == ast::VarDeclKind::Var ? ast::VarDeclKind::Var : ast::VarDeclKind::Let;
    unpack = var_stmt(kind, std::move(decls), d.span);
    // The declaration keeps its own kind, so a `let` or `const` head still makes a new `ref` for
    // each turn of the loop.
    d.decls.push_back(declarator(b::pat_ident(ref), ast::None));
    d.ctxt = SyntaxContext::empty();
  } else {
    ast::Pat& p = *left.as_pat();
    if (p.is_ident() || p.is_expr()) return;
    ast::Ident ref = ast::ident_new_private(Atom("ref"), Span());
    ast::Pat pat = std::move(p);
    visit_mut_pat(pat);
    unpack = b::stmt_expr(boxed(assign_to(target_of(std::move(pat)), ast::Expr(ref))));
    // The temporary is declared by the head itself, so that no global is
    // written (and strict code does not throw).
    ast::Vec<ast::VarDeclarator> decls;
    decls.push_back(declarator(b::pat_ident(ref), ast::None));
    left = b::for_head_var_decl(
        ast::Box<ast::VarDecl>(b::var_decl(ast::VarDeclKind::Var, {.decls = std::move(decls)})));
  }
  if (body->is_block()) {
    body->as_block().stmts.insert(0, std::move(*unpack));
    return;
  }
  // A body of one statement has no room for a second, so both go into a new block, the unpacking
  // first.
  ast::Vec<ast::Stmt> stmts;
  stmts.push_back(std::move(*unpack));
  stmts.push_back(std::move(*body));
  *body = b::stmt_block({.stmts = std::move(stmts)});
}

}  // namespace quarn::compat::es2015
