// Enum lowering: member values worked out where the initialiser is constant,
// recorded for inlining, and the statement that fills the enum object.

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "build.h"
#include "lowering.h"
#include "quarn/ecma/ast/deep.h"
#include "quarn/ecma/utils/js_number.h"
#include "quarn/ecma/visit/jsx_walk.h"
#include "quarn/ecma/visit/leaves.h"
#include "quarn/ecma/visit/visit.h"

namespace quarn::transforms::typescript {

using namespace ast;

// An opaque value owns its expression node, so it has to be cloned. The other kinds are rebuilt
// from str and num with an empty expression slot.
EnumValue EnumValue::copy() const {
  if (kind == Kind::Opaque) return of_expr(clone(opaque));
  return {kind, str, num, {}};
}

namespace {

// An identifier member and a string-named one give the same atom, so A and "A" share one key in
// the record.
Atom member_name(const TsEnumMemberId& id) {
  if (const Ident* i = id.get_ident()) return i->sym;
  return id.as_str().value;
}

// Returns null when the enum has no such member recorded. The key pairs the enum's id with the
// member name, so equal member names in different enums stay apart.
const EnumValue* lookup(const EnumRecord& record, const Id& enum_id, const Atom& member) {
  auto it = record.find(EnumKey{enum_id, member});
  return it == record.end() ? nullptr : &it->second;
}

// References to members already recorded for this enum become E.name.
class MemberQualifier final : public VisitMut {
 public:
  MemberQualifier(const Id& enum_id, const EnumRecord& record)
      : enum_id_(enum_id), record_(record) {}

  void visit_mut_expr(Expr& e) override {
    // Goes down the objects of a member chain to its leftmost expression: for A.b.c that is A, and
    // only this root can name an enum member.
    Expr* root = &e;
    while (MemberExpr* m = root->get_member()) root = &*m->obj;
    if (const Ident* id = root->get_ident(); id && lookup(record_, enum_id_, id->sym)) {
      // The atom is copied out first because id points into *root, which the next statement
      // overwrites.
      Atom sym = id->sym;
      *root = Expr(mk::member(mk::ident(mk::name(enum_id_.sym, enum_id_.ctxt)), sym));
      // The new E.name must not be walked again: in an enum that has a member of its own name, the
      // E just written would itself be qualified.
      return;
    }
    visit_mut_children_with(e, *this);
  }

 private:
  const Id& enum_id_;
  // Held by reference, so the qualifier sees the members recorded so far and must not outlive the
  // record.
  const EnumRecord& record_;
};

// Only a name that carries the unresolved mark counts as the built-in one. A local variable called
// NaN or Infinity does not, and is not folded to a number.
bool is_global(const Ident& id, Mark unresolved_mark) {
  return id.ctxt.has_mark(unresolved_mark);
}

std::string number_text(double n) {
  return utils::js_number_to_string(n);
}

// The operators handled here must match is_foldable_op, which Evaluator asks before it takes the
// operands apart. An operator added only here would not be reached.
std::optional<double> fold_numbers(BinaryOp op, double a, double b) {
  switch (op) {
    case BinaryOp::LShift:
      return utils::js_shift_left(a, b);
    case BinaryOp::RShift:
      return utils::js_shift_right(a, b);
    case BinaryOp::ZeroFillRShift:
      return utils::js_unsigned_shift_right(a, b);
    case BinaryOp::Add:
      return a + b;
    case BinaryOp::Sub:
      return a - b;
    case BinaryOp::Mul:
      return a * b;
    // Floating-point division gives an infinity for 1 / 0 and NaN for 0 / 0, as JavaScript does.
    // enum_value_to_expr has branches for both results.
    case BinaryOp::Div:
      return a / b;
    // fmod takes the sign of the dividend like JavaScript's %, so -5 % 3 folds to -2.
    case BinaryOp::Mod:
      return std::fmod(a, b);
    case BinaryOp::BitOr:
      return utils::js_bitwise_or(a, b);
    case BinaryOp::BitXor:
      return utils::js_bitwise_xor(a, b);
    case BinaryOp::BitAnd:
      return utils::js_bitwise_and(a, b);
    case BinaryOp::Exp:
      return utils::js_pow(a, b);
    default:
      return std::nullopt;
  }
}

bool is_foldable_op(BinaryOp op) {
  switch (op) {
    case BinaryOp::LShift:
    case BinaryOp::RShift:
    case BinaryOp::ZeroFillRShift:
    case BinaryOp::Add:
    case BinaryOp::Sub:
    case BinaryOp::Mul:
    case BinaryOp::Div:
    case BinaryOp::Mod:
    case BinaryOp::BitOr:
    case BinaryOp::BitXor:
    case BinaryOp::BitAnd:
    case BinaryOp::Exp:
      return true;
    default:
      return false;
  }
}

// Consumes an initialiser and yields either a constant or an opaque expression whose constant
// operands may already be folded. For example, 1 + 2 + f() parses as (1 + 2) + f() and comes back
// as the opaque 3 + f(). The id and record are borrowed from the caller.
struct Evaluator {
  const Id& enum_id;
  const EnumRecord& record;
  Mark unresolved_mark;

  EnumValue eval(Box<Expr> e) {
    return deep([&] { return eval_inner(std::move(e)); });
  }

  EnumValue eval_inner(Box<Expr> e) {
    switch (e->kind()) {
      case Expr::Kind::Lit: {
        Lit& lit = e->as_lit();
        if (const Number* n = lit.get_num()) return EnumValue::number(n->value);
        if (const Str* s = lit.get_str()) return EnumValue::string(s->value);
        return EnumValue::of_expr(std::move(e));
      }
      case Expr::Kind::Paren: {
        EnumValue v = eval(std::move(e->as_paren().expr));
        // The opaque form keeps its parentheses for printing.
        if (v.kind == EnumValue::Kind::Opaque) v.opaque = mk::paren(std::move(v.opaque));
        return v;
      }
      case Expr::Kind::Ident: {
        const Ident& id = e->as_ident();
        if (is_global(id, unresolved_mark)) {
          // A reference to an earlier member named NaN or Infinity does not arrive here as a bare
          // name, because MemberQualifier has already turned it into E.NaN or E.Infinity.
          if (id.sym == "NaN") return EnumValue::number(std::numeric_limits<double>::quiet_NaN());
          if (id.sym == "Infinity")
            return EnumValue::number(std::numeric_limits<double>::infinity());
        }
        if (const EnumValue* v = lookup(record, enum_id, id.sym); v && v->is_constant())
          return v->copy();
        return EnumValue::of_expr(std::move(e));
      }
      case Expr::Kind::Member: {
        const MemberExpr& m = e->as_member();
        const Ident* obj = m.obj->get_ident();
        std::optional<Atom> prop;
        // Both E.A and E["A"] yield the key A. The object may be another enum, so B.X = A.Y folds
        // when the record in use also holds A.
        if (const IdentName* p = m.prop.get_ident()) prop = p->sym;
        if (const ComputedPropName* c = m.prop.get_computed())
          if (const Lit* l = c->expr->get_lit())
            if (const Str* s = l->get_str()) prop = s->value;
        // A member whose value is only known at run time is read, not
        // recomputed: copying its initialiser would run it again.
        if (obj && prop)
          if (const EnumValue* v = lookup(record, to_id(*obj), *prop); v && v->is_constant())
            return v->copy();
        return EnumValue::of_expr(std::move(e));
      }
      case Expr::Kind::Unary: {
        UnaryExpr& u = e->as_unary();
        // This test comes before the operand is moved out, so typeof x or !x is handed back whole.
        if (u.op != UnaryOp::Minus && u.op != UnaryOp::Plus && u.op != UnaryOp::Tilde)
          return EnumValue::of_expr(std::move(e));
        EnumValue arg = eval(std::move(u.arg));
        if (arg.kind == EnumValue::Kind::Number) {
          if (u.op == UnaryOp::Minus) return EnumValue::number(-arg.num);
          // Plus is folded for numbers only. +"1" keeps its operator and becomes an opaque
          // expression around the string.
          if (u.op == UnaryOp::Plus) return arg;
          return EnumValue::number(utils::js_bitwise_not(arg.num));
        }
        // The operand was moved out of e, so the unary node is built anew around whatever the
        // operand evaluated to.
        return EnumValue::of_expr(mk::unary(u.op, enum_value_to_expr(std::move(arg))));
      }
      case Expr::Kind::Bin: {
        BinExpr& b = e->as_bin();
        // Must precede the two moves below: once the operands have been taken, e can no longer be
        // returned as it was.
        if (!is_foldable_op(b.op)) return EnumValue::of_expr(std::move(e));
        EnumValue left = eval(std::move(b.left));
        EnumValue right = eval(std::move(b.right));
        using K = EnumValue::Kind;
        if (left.kind == K::Number && right.kind == K::Number)
          if (std::optional<double> r = fold_numbers(b.op, left.num, right.num))
            return EnumValue::number(*r);
        // Joins text when at least one side is a string: "a" + 1 gives "a1" and 1 + "a" gives
        // "1a". Two numbers have already been added above, and other operators on strings stay
        // opaque.
        if (b.op == BinaryOp::Add && left.is_constant() && right.is_constant() &&
            (left.kind == K::String || right.kind == K::String)) {
          std::string text = left.kind == K::String ? left.str.to_string() : number_text(left.num);
          text += right.kind == K::String ? right.str.to_string() : number_text(right.num);
          return EnumValue::string(Atom(text));
        }
        return EnumValue::of_expr(mk::bin(b.op, enum_value_to_expr(std::move(left)),
                                          enum_value_to_expr(std::move(right))));
      }
      case Expr::Kind::Tpl: {
        const Tpl& t = e->as_tpl();
        std::string text;
        for (uint32_t i = 0; i < t.quasis.size(); ++i) {
          // A quasi without a cooked value has no text to join, so the whole template stays as
          // written.
          if (!t.quasis[i].cooked) return EnumValue::of_expr(std::move(e));
          text += t.quasis[i].cooked->str();
          // A template has one more quasi than it has expressions, so the last piece of text has
          // no expression after it.
          if (i >= t.exprs.size()) continue;
          // Evaluates a clone because a later expression may turn out not to be constant, and then
          // the whole original template is returned. With constants throughout, `a${1 + 1}b` gives
          // "a2b".
          EnumValue v = eval(clone(t.exprs[i]));
          if (v.kind == EnumValue::Kind::String)
            text += v.str.str();
          else if (v.kind == EnumValue::Kind::Number)
            text += number_text(v.num);
          else
            return EnumValue::of_expr(std::move(e));
        }
        return EnumValue::string(Atom(text));
      }
      default:
        return EnumValue::of_expr(std::move(e));
    }
  }
};

// Reads of E.A become the recorded constant; assignment targets stay.
template <class Trace>
class EnumInliner final : public LeafSkippingVisitMut<VisitMut> {
 public:
  explicit EnumInliner(EnumRecord record, Trace trace = {})
      : record_(std::move(record)), trace_(trace) {
    for (const auto& [key, value] : record_) {
      // Stops once nine enums are collected. The list may then be incomplete, but visit_mut_expr
      // consults it only while it holds at most kFewEnums entries.
      if (enums_.size() > kFewEnums) break;
      if (std::find(enums_.begin(), enums_.end(), key.enum_id) == enums_.end())
        enums_.push_back(key.enum_id);
    }
  }

  // Names hold nothing to inline.
  void visit_mut_ident(Ident&) override {}
  void visit_mut_binding_ident(BindingIdent&) override {}

  // In E.A = E.B the left side must remain a place to write to, while the right side is a read and
  // is inlined.
  void visit_mut_assign_expr(AssignExpr& n) override {
    with_target(true, [&] { visit_mut_assign_target(n.left); });
    with_target(false, [&] { visit_mut_expr(*n.right); });
  }
  // E.A++ both reads and writes its operand. Putting a constant there would give something like
  // 0++, which is not valid.
  void visit_mut_update_expr(UpdateExpr& n) override {
    with_target(true, [&] { visit_mut_expr(*n.arg); });
  }
  void visit_mut_member_expr(MemberExpr& n) override {
    // The object and a computed key are reads even when the whole member is being assigned: in
    // E.A.x = 1 the E.A part may be inlined. The flag is restored afterwards, so the caller still
    // sees the state of the outer member.
    with_target(false, [&] {
      visit_mut_expr(*n.obj);
      if (ComputedPropName* c = n.prop.get_computed()) visit_mut_expr(*c->expr);
    });
    // A negative constant as the object of a member access needs parentheses.
    if (is_signed_constant(*n.obj)) n.obj = mk::paren(std::move(n.obj));
  }
  void visit_mut_bin_expr(BinExpr& n) override {
    visit_mut_children_with(n, *this);
    // JavaScript rejects an unparenthesised unary minus before **. With E.A equal to -1, E.A ** 2
    // must become (-1) ** 2.
    if (n.op == BinaryOp::Exp && is_signed_constant(*n.left)) n.left = mk::paren(std::move(n.left));
  }
  // In the pattern [E.A = E.B] the left part is written to, while the default is read and may be
  // inlined.
  void visit_mut_assign_pat(AssignPat& n) override {
    with_target(true, [&] { visit_mut_pat(*n.left); });
    with_target(false, [&] { visit_mut_expr(*n.right); });
  }
  void visit_mut_assign_pat_prop(AssignPatProp& n) override {
    if (n.value) with_target(false, [&] { visit_mut_expr(**n.value); });
  }
  // The commonest statements directly, their parts in the generic walk's order.
  void visit_mut_stmt(Stmt& s) override {
    // With own_walk off, the generic walk visits everything. The branches below must enter the
    // same expressions in the same order, or the two recorded traces would differ.
    if (!trace_.own_walk()) return deep([&] { visit_mut_children_with(s, *this); });
    deep([&] {
      switch (s.kind()) {
        case Stmt::Kind::Expr:
          return visit_mut_expr(*s.as_expr().expr);
        case Stmt::Kind::Return:
          if (s.as_return().arg) visit_mut_expr(**s.as_return().arg);
          return;
        case Stmt::Kind::Block:
          for (Stmt& x : s.as_block().stmts) visit_mut_stmt(x);
          return;
        case Stmt::Kind::If: {
          IfStmt& i = s.as_if();
          visit_mut_expr(*i.test);
          visit_mut_stmt(*i.cons);
          if (i.alt) visit_mut_stmt(**i.alt);
          return;
        }
        default:
          visit_mut_children_with(s, *this);
      }
    });
  }
  void visit_mut_var_declarator(VarDeclarator& n) override {
    if (!trace_.own_walk()) return visit_mut_children_with(n, *this);
    visit_mut_pat(n.name);
    if (n.init) visit_mut_expr(**n.init);
  }
  void visit_mut_pat(Pat& n) override {
    // A plain name holds nothing to inline, but a destructuring pattern can carry defaults such as
    // { a = E.A }.
    if (!n.is_ident()) visit_mut_children_with(n, *this);
  }

  void visit_mut_for_head(ForHead& n) override {
    // A pattern head, as in for (E.A of xs), is assigned on each turn and so is a target. A
    // declaration head is not.
    with_target(n.is_pat(), [&] { visit_mut_children_with(n, *this); });
  }

  void visit_mut_expr(Expr& e) override {
    trace_(e);
    switch (e.kind()) {
      case Expr::Kind::Ident:
      case Expr::Kind::Lit:
      case Expr::Kind::This:
        return;
      case Expr::Kind::Member:
        break;
      default:
        // The commonest kinds hold no place of an enum read of their own:
        // their parts are walked directly, in the generic walk's order.
        deep([&] { visit_children(e); });
        return;
    }
    // Children go first so that a key can become constant before the outer member is looked up. If
    // F.X is "A", E[F.X] first turns into E["A"] and is then replaced by the value of E.A.
    deep([&] { visit_mut_member_expr(e.as_member()); });
    // The flag passes through parentheses, so (E.A) = 1 is left alone as well.
    if (in_assign_target_) return;
    const MemberExpr* m = e.get_member();
    if (!m) return;
    const Ident* obj = m->obj->get_ident();
    if (!obj) return;
    // The id carries the syntax context besides the name, so a local variable that shadows the
    // enum does not match.
    Id enum_id = to_id(*obj);
    // Most objects are no enum: with few enums, a scan turns them away
    // before the member is read and hashed.
    if (enums_.size() <= kFewEnums &&
        std::find(enums_.begin(), enums_.end(), enum_id) == enums_.end())
      return;
    std::optional<Atom> prop;
    if (const IdentName* p = m->prop.get_ident()) {
      prop = p->sym;
    } else if (const ComputedPropName* c = m->prop.get_computed()) {
      if (const Lit* l = c->expr->get_lit()) {
        if (const Str* s = l->get_str()) prop = s->value;
      } else if (const Tpl* t = c->expr->get_tpl()) {
        if (t->exprs.empty() && t->quasis.size() == 1 && t->quasis[0].cooked)
          prop = *t->quasis[0].cooked;
      }
    }
    // Keys other than a name, a string or a template without expressions stay run-time reads. This
    // covers E[x] and also reverse lookups such as E[0].
    if (!prop) return;
    const EnumValue* v = lookup(record_, enum_id, *prop);
    if (!v || !v->is_constant()) return;
    // The constant is built from a copy because the same member may be read many times. After this
    // assignment m and obj no longer point to live nodes.
    e = std::move(*enum_value_to_expr(v->copy()));
  }

 private:
  // JSX names and type arguments hold no expression.
  auto jsx_walk() {
    return JsxWalk{[](JSXElementName&) {}, [](Option<Box<TsTypeParamInstantiation>>&) {},
                   [this](Expr& x) { visit_mut_expr(x); }};
  }

  void visit_children(Expr& e) {
    if (!trace_.own_walk()) return visit_mut_children_with(e, *this);
    switch (e.kind()) {
      case Expr::Kind::Call: {
        CallExpr& c = e.as_call();
        // A call with type arguments is left to the generic walk, since the direct path below
        // visits just the callee and the arguments.
        if (c.type_args) break;
        if (Box<Expr>* callee = c.callee.get_expr()) visit_mut_expr(**callee);
        for (ExprOrSpread& a : c.args) visit_mut_expr(*a.expr);
        return;
      }
      case Expr::Kind::Paren:
        return visit_mut_expr(*e.as_paren().expr);
      case Expr::Kind::Unary:
        return visit_mut_expr(*e.as_unary().arg);
      case Expr::Kind::Await:
        return visit_mut_expr(*e.as_await().arg);
      case Expr::Kind::Cond: {
        CondExpr& c = e.as_cond();
        visit_mut_expr(*c.test);
        visit_mut_expr(*c.cons);
        visit_mut_expr(*c.alt);
        return;
      }
      case Expr::Kind::Seq:
        for (Box<Expr>& x : e.as_seq().exprs) visit_mut_expr(*x);
        return;
      case Expr::Kind::Tpl:
        for (Box<Expr>& x : e.as_tpl().exprs) visit_mut_expr(*x);
        return;
      case Expr::Kind::Array:
        for (Option<ExprOrSpread>& x : e.as_array().elems)
          if (x) visit_mut_expr(*x->expr);
        return;
      case Expr::Kind::JSXElement:
        return jsx_walk().element(*e.as_jsx_element());
      case Expr::Kind::JSXFragment:
        return jsx_walk().children(e.as_jsx_fragment().children);
      default:
        break;
    }
    visit_mut_children_with(e, *this);
  }

  template <class F>
  void with_target(bool on, F&& f) {
    // Saving and restoring, rather than clearing, lets reads nested inside targets and targets
    // nested inside reads each return to the enclosing state.
    bool saved = in_assign_target_;
    in_assign_target_ = on;
    f();
    in_assign_target_ = saved;
  }
  // Unary covers -Infinity, which is built as a minus applied to a name. The sign bit covers
  // negative literals and also -0, which a comparison with zero would miss.
  static bool is_signed_constant(const Expr& e) {
    if (e.is_unary()) return true;
    const Lit* l = e.get_lit();
    return l && l->is_num() && std::signbit(l->as_num().value);
  }

  static constexpr size_t kFewEnums = 8;
  EnumRecord record_;
  std::vector<Id> enums_;  // the enums of `record_`, when there are few
  bool in_assign_target_ = false;
  [[no_unique_address]] Trace trace_;
};

}  // namespace

// Takes the value over, so an opaque expression is moved out and not cloned. A caller that still
// needs the value passes a copy.
Box<Expr> enum_value_to_expr(EnumValue value) {
  switch (value.kind) {
    case EnumValue::Kind::String:
      return mk::str(value.str);
    case EnumValue::Kind::Number:
      // NaN and the infinities have no numeric literal in JavaScript, so they are written as
      // names, with a unary minus for the negative infinity.
      if (std::isnan(value.num)) return mk::ident(mk::name("NaN"));
      if (std::isinf(value.num)) {
        Box<Expr> inf = mk::ident(mk::name("Infinity"));
        return value.num > 0 ? std::move(inf) : mk::unary(UnaryOp::Minus, std::move(inf));
      }
      return mk::num(value.num);
    case EnumValue::Kind::Opaque:
      return std::move(value.opaque);
    case EnumValue::Kind::Void:
      return mk::void0();
  }
  return mk::void0();
}

// Works in two passes: first it evaluates and records the members in order, then it builds the
// assignments that fill the object. The initialisers are moved out of decl, so the declaration
// must not be lowered a second time.
Stmt lower_enum(TsEnumDecl& decl, bool is_export, EnumRecord& shared,
                const EnumSettings& settings) {
  EnumRecord local;
  // Values in the shared record remain visible to later enum declarations. Those in the local one,
  // used for a non-const enum under mutable_enums, are dropped on return.
  EnumRecord& record = decl.is_const || !settings.mutable_enums ? shared : local;
  Id enum_id = to_id(decl.id);
  struct Kept {
    Atom name;
    EnumValue value;
    Span span;
  };
  // Kept apart from the record because output follows declaration order with each member's span,
  // and the record holds just one value per name.
  std::vector<Kept> kept;
  kept.reserve(decl.members.size());
  EnumValue next = EnumValue::number(0);
  for (TsEnumMember& m : decl.members) {
    Atom name = member_name(m.id);
    EnumValue value;
    if (m.init) {
      // Names are qualified before evaluation so that a reference left for run time still works:
      // in enum E { A = f(), B = A } the second value becomes E.A. The current member is not yet
      // recorded, so only earlier ones are found.
      MemberQualifier qualifier(enum_id, record);
      qualifier.visit_mut_expr(**m.init);
      Evaluator ev{enum_id, record, settings.unresolved_mark};
      value = ev.eval(std::move(*m.init));
    } else {
      value = next.copy();
    }
    // A member without an initialiser continues from the number before it: after A = 5, B gets 6.
    // After a string or an opaque value there is no number to continue from. This must be computed
    // before value is moved into kept.
    next = value.kind == EnumValue::Kind::Number ? EnumValue::number(value.num + 1) : EnumValue();
    record.insert_or_assign(EnumKey{enum_id, name}, value.copy());
    kept.push_back({name, std::move(value), m.span});
  }
  bool removable = decl.is_const && !settings.verbatim_imports && !is_export;
  if (removable) {
    bool all_constant = true;
    // Also holds for a const enum with no members, which is then replaced by an empty statement.
    for (const Kept& k : kept) all_constant = all_constant && k.value.is_constant();
    if (all_constant) return mk::empty_stmt();
  }
  Vec<Stmt> body;
  body.reserve(static_cast<uint32_t>(kept.size()));
  // Builds a new node for each use, since every place in the tree owns its own expression.
  auto e_ref = [&] { return mk::ident(decl.id); };
  for (Kept& k : kept) {
    // Reached only if some member of the const enum is not constant. For const enum E { A = 1, B =
    // f() } just the assignment of B is emitted.
    if (removable && k.value.is_constant()) continue;
    bool is_string = k.value.kind == EnumValue::Kind::String;
    Box<Expr> value = enum_value_to_expr(std::move(k.value));
    Box<Expr> inner =
        mk::assign(mk::target_member(mk::computed(e_ref(), mk::str(k.name))), std::move(value));
    // A string member gets only E["A"] = "x", with no entry leading back from the value to the
    // name.
    if (is_string) {
      body.push_back(mk::expr_stmt(std::move(inner), k.span));
      continue;
    }
    // The inner assignment evaluates to the value stored, which then serves as the key: E[E["A"] =
    // 0] = "A" sets both E.A and E[0].
    Box<Expr> outer =
        mk::assign(mk::target_member(mk::computed(e_ref(), std::move(inner))), mk::str(k.name));
    body.push_back(mk::expr_stmt(std::move(outer), k.span));
  }
  return mk::expr_stmt(build_iife(settings.namespace_id, decl.id, std::move(body), is_export),
                       decl.span);
}

// The record should be complete before this runs, as a read of an unrecorded member is left
// unchanged. The assignments written by lower_enum are targets, so they survive the walk.
void inline_enum_values(Program& program, EnumRecord record) {
  EnumInliner<NoTrace> inliner(std::move(record));
  inliner.visit_mut_program(program);
}

namespace testing {

std::vector<Entered> inline_enum_values_entered(Program& program, EnumRecord record,
                                                bool own_walk) {
  std::vector<Entered> entered;
  // The trace points at the local vector, which is filled during the walk and returned once the
  // inliner is gone.
  EnumInliner(std::move(record), Trace{own_walk, &entered}).visit_mut_program(program);
  return entered;
}

}  // namespace testing

}  // namespace quarn::transforms::typescript
