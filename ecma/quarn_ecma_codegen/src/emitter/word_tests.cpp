// Word tests: whether a printed node starts or ends with a character that
// would join the word before or after it, and the names `let` and `async` that
// need parentheses where they begin a statement or a for head.

#include <cmath>

#include "emitter/parts.h"

namespace quarn::codegen {

// A default value is printed after its target, so only the left side counts: `a = 1` begins with
// `a`. Rest, array and object patterns begin with punctuation and fall to the default.
bool pat_starts_with_word_char(const Pat& p) {
  switch (p.kind()) {
    case Pat::Kind::Assign:
      return pat_starts_with_word_char(*p.as_assign().left);
    case Pat::Kind::Ident:
      return true;
    case Pat::Kind::Invalid:
      return true;
    case Pat::Kind::Expr:
      return starts_with_word_char(*p.as_expr());
    default:
      return false;
  }
}

// Answers for the left side of an assignment and goes back to starts_with_word_char for the
// operand that leads it: `a.b = 1` is judged by `a`.
static bool simple_target_starts_with_word_char(const SimpleAssignTarget& t) {
  switch (t.kind()) {
    case SimpleAssignTarget::Kind::Ident:
      return true;
    case SimpleAssignTarget::Kind::Member:
      return starts_with_word_char(*t.as_member().obj);
    case SimpleAssignTarget::Kind::SuperProp:
      return true;
    case SimpleAssignTarget::Kind::Paren:
      return false;
    case SimpleAssignTarget::Kind::OptChain: {
      const OptChainBase& b = *t.as_opt_chain().base;
      return starts_with_word_char(b.is_member() ? *b.as_member().obj : *b.as_call().callee);
    }
    case SimpleAssignTarget::Kind::TsAs:
      return starts_with_word_char(*t.as_ts_as().expr);
    case SimpleAssignTarget::Kind::TsSatisfies:
      return starts_with_word_char(*t.as_ts_satisfies().expr);
    case SimpleAssignTarget::Kind::TsNonNull:
      return starts_with_word_char(*t.as_ts_non_null().expr);
    case SimpleAssignTarget::Kind::TsInstantiation:
      return starts_with_word_char(*t.as_ts_instantiation().expr);
    case SimpleAssignTarget::Kind::TsTypeAssertion:
      return true;
    case SimpleAssignTarget::Kind::Invalid:
      return false;
  }
  return false;
}

bool starts_with_word_char(const Expr& start) {
  const Expr* e = &start;
  while (true) {
    switch (e->kind()) {
      case Expr::Kind::This:
      case Expr::Kind::Fn:
      case Expr::Kind::SuperProp:
      case Expr::Kind::New:
      case Expr::Kind::Ident:
      case Expr::Kind::Class:
      case Expr::Kind::Yield:
      case Expr::Kind::MetaProp:
      case Expr::Kind::Await:
      case Expr::Kind::JSXMember:
      case Expr::Kind::JSXNamespacedName:
      case Expr::Kind::Invalid:
        return true;
      case Expr::Kind::Array:
      case Expr::Kind::Object:
      case Expr::Kind::Tpl:
      case Expr::Kind::Paren:
      case Expr::Kind::JSXEmpty:
      case Expr::Kind::JSXElement:
      case Expr::Kind::JSXFragment:
      case Expr::Kind::TsTypeAssertion:
      case Expr::Kind::PrivateName:
        return false;
      // Only operators spelled as words count; `!a` and `-a` begin with punctuation.
      case Expr::Kind::Unary: {
        UnaryOp o = e->as_unary().op;
        return o == UnaryOp::TypeOf || o == UnaryOp::Void || o == UnaryOp::Delete;
      }
      case Expr::Kind::Update:
        if (e->as_update().prefix) return false;
        e = &*e->as_update().arg;
        break;
      case Expr::Kind::Lit: {
        Lit::Kind k = e->as_lit().kind();
        return k == Lit::Kind::Bool || k == Lit::Kind::Null || k == Lit::Kind::Num ||
               k == Lit::Kind::BigInt;
      }
      case Expr::Kind::Bin:
        e = &*e->as_bin().left;
        break;
      case Expr::Kind::Cond:
        e = &*e->as_cond().test;
        break;
      case Expr::Kind::Member:
        e = &*e->as_member().obj;
        break;
      case Expr::Kind::TaggedTpl:
        e = &*e->as_tagged_tpl().tag;
        break;
      case Expr::Kind::TsConstAssertion:
        e = &*e->as_ts_const_assertion().expr;
        break;
      case Expr::Kind::TsNonNull:
        e = &*e->as_ts_non_null().expr;
        break;
      case Expr::Kind::TsAs:
        e = &*e->as_ts_as().expr;
        break;
      case Expr::Kind::TsInstantiation:
        e = &*e->as_ts_instantiation().expr;
        break;
      case Expr::Kind::TsSatisfies:
        e = &*e->as_ts_satisfies().expr;
        break;
      case Expr::Kind::Call: {
        const Callee& c = e->as_call().callee;
        if (!c.is_expr()) return true;
        e = &*c.as_expr();
        break;
      }
      case Expr::Kind::Seq:
        if (e->as_seq().exprs.empty()) return false;
        e = &*e->as_seq().exprs[0];
        break;
      case Expr::Kind::OptChain: {
        const OptChainBase& b = *e->as_opt_chain().base;
        e = b.is_member() ? &*b.as_member().obj : &*b.as_call().callee;
        break;
      }
      case Expr::Kind::Arrow: {
        const ArrowExpr& a = e->as_arrow();
        // `async` is itself a word. A lone plain parameter may stand without parentheses, as in
        // `a=>1`, so its pattern decides; with none or several the text begins with `(`.
        if (a.is_async) return true;
        if (a.params.size() == 1) return pat_starts_with_word_char(a.params[0]);
        return false;
      }
      case Expr::Kind::Assign: {
        const AssignTarget& t = e->as_assign().left;
        if (t.is_pat()) return false;
        return simple_target_starts_with_word_char(t.as_simple());
      }
    }
  }
}

// Says no only for kinds that surely end in punctuation. The default is yes, for calls too,
// because a needless space does no harm while a missing one joins two words.
static bool expr_ends_with_word_char(const Expr& e) {
  switch (e.kind()) {
    case Expr::Kind::Array:
    case Expr::Kind::Object:
    case Expr::Kind::Paren:
      return false;
    case Expr::Kind::Member:
      return !e.as_member().prop.is_computed();
    case Expr::Kind::Lit:
      // A regular expression counts as ending in a word, since letters right after `/a/` would be
      // read as its flags.
      return !e.as_lit().is_str();
    default:
      return true;
  }
}

// Follows the pattern to its last printed part: `...[a]` gives no through the array, `a = 1` gives
// yes through the number.
static bool pat_ends_with_word_char(const Pat& p) {
  switch (p.kind()) {
    case Pat::Kind::Rest:
      return pat_ends_with_word_char(*p.as_rest().arg);
    case Pat::Kind::Array:
    case Pat::Kind::Object:
      return false;
    case Pat::Kind::Assign:
      return expr_ends_with_word_char(*p.as_assign().right);
    case Pat::Kind::Expr:
      return expr_ends_with_word_char(*p.as_expr());
    default:
      return true;
  }
}

// Only the last declarator touches the next word, and its initializer, if any, comes last. `var a
// = [1]` gives no through the array, `var {a}` no through the pattern, `var a` yes.
static bool decls_end_with_word_char(const Vec<VarDeclarator>& decls) {
  if (decls.empty()) return true;
  const VarDeclarator& last = decls.back();
  if (last.init) return expr_ends_with_word_char(**last.init);
  return pat_ends_with_word_char(last.name);
}

bool ends_with_word_char(const ForHead& h) {
  switch (h.kind()) {
    case ForHead::Kind::VarDecl:
      return decls_end_with_word_char(h.as_var_decl()->decls);
    case ForHead::Kind::UsingDecl:
      return decls_end_with_word_char(h.as_using_decl()->decls);
    case ForHead::Kind::Pat:
      return pat_ends_with_word_char(*h.as_pat());
  }
  return true;
}

// Decides the space after `else` and `do`. Kinds not listed answer yes, which at worst costs a
// space.
bool stmt_starts_with_word_char(const Stmt& s) {
  switch (s.kind()) {
    case Stmt::Kind::Block:
    case Stmt::Kind::Empty:
      return false;
    case Stmt::Kind::Expr:
      return starts_with_word_char(*s.as_expr().expr);
    default:
      return true;
  }
}

// The sign bit is tested and not `< 0`, so that negative zero counts too.
static bool num_has_sign_bit(const Expr& e) {
  return e.is_lit() && e.as_lit().is_num() && std::signbit(e.as_lit().as_num().value);
}

// Word operators need a space before a word: `typeof a`, but `typeof[a]`. A sign needs one only
// before the same sign: `- -a` without it would be the decrement `--a`, while `-+a` is
// unambiguous.
bool needs_space_before_operand(const UnaryExpr& u) {
  const Expr& a = *u.arg;
  switch (u.op) {
    case UnaryOp::TypeOf:
    case UnaryOp::Void:
    case UnaryOp::Delete:
      return starts_with_word_char(a);
    case UnaryOp::Minus:
      return (a.is_unary() && a.as_unary().op == UnaryOp::Minus) ||
             (a.is_update() && a.as_update().prefix && a.as_update().op == UpdateOp::MinusMinus) ||
             num_has_sign_bit(a);
    case UnaryOp::Plus:
      return (a.is_unary() && a.as_unary().op == UnaryOp::Plus) ||
             (a.is_update() && a.as_update().prefix && a.as_update().op == UpdateOp::PlusPlus);
    default:
      return false;
  }
}

// The expression whose text begins the given expression's text, and the
// expression it is the first operand of.
static const Expr* leftmost_operand(const Expr* e, const Expr** parent = nullptr) {
  // *parent is refreshed at the top of each pass, so on return it is the node directly above the
  // result, or null when `e` itself is the result. For `let[0].x` the passes see `.x`, `let[0]`
  // and `let`, and the parent ends as `let[0]`.
  for (const Expr* prev = nullptr;;) {
    if (parent) *parent = prev;
    prev = e;
    switch (e->kind()) {
      case Expr::Kind::Bin:
        e = &*e->as_bin().left;
        break;
      case Expr::Kind::Member:
        e = &*e->as_member().obj;
        break;
      case Expr::Kind::Cond:
        e = &*e->as_cond().test;
        break;
      case Expr::Kind::Call:
        if (!e->as_call().callee.is_expr()) return e;
        e = &*e->as_call().callee.as_expr();
        break;
      case Expr::Kind::Seq:
        if (e->as_seq().exprs.empty()) return e;
        e = &*e->as_seq().exprs[0];
        break;
      case Expr::Kind::Update:
        if (e->as_update().prefix) return e;
        e = &*e->as_update().arg;
        break;
      case Expr::Kind::TaggedTpl:
        e = &*e->as_tagged_tpl().tag;
        break;
      // The chain node becomes the parent, not its member base, so `let?.[0]` does not look like
      // `let[` to set_paren_word.
      case Expr::Kind::OptChain: {
        const OptChainBase& b = *e->as_opt_chain().base;
        e = b.is_member() ? &*b.as_member().obj : &*b.as_call().callee;
        break;
      }
      case Expr::Kind::TsAs:
        e = &*e->as_ts_as().expr;
        break;
      case Expr::Kind::TsSatisfies:
        e = &*e->as_ts_satisfies().expr;
        break;
      case Expr::Kind::TsNonNull:
        e = &*e->as_ts_non_null().expr;
        break;
      case Expr::Kind::TsConstAssertion:
        e = &*e->as_ts_const_assertion().expr;
        break;
      case Expr::Kind::TsInstantiation:
        e = &*e->as_ts_instantiation().expr;
        break;
      // Assignments stop here as well, because their left side is a target and not an expression;
      // set_paren_word opens them itself.
      default:
        return e;
    }
  }
}

// The mark is cleared first, so it serves one print. The `?` of an optional name goes outside the
// parentheses.
void Emitter::emit_paren_ident(const Ident& i) {
  paren_ident_ = nullptr;
  punct("(");
  emit_ident_text(i.span.lo, i.sym, false);
  punct(")");
  if (i.optional) punct("?");
}

// A name `let` that begins an expression statement or a for head would start
// a declaration (`let [a] = ...`), a name `async` alone before `of` an arrow.
void Emitter::set_paren_word(const Expr& e, bool in_for_of) {
  const Expr* parent = nullptr;
  const Expr* first = leftmost_operand(&e, &parent);
  bool bracket = parent && parent->is_member() && parent->as_member().prop.is_computed();
  // An assignment begins with its target: `let[0] = 1`.
  if (first->is_assign() && first->as_assign().left.is_simple()) {
    // For `let[0] = 1` the object is `let` alone, the parent is null and the target's own computed
    // property decides. For `let.a[0] = 1` the parent is the member `let.a`, which is not
    // computed, so no parentheses are needed.
    const MemberExpr* m = first->as_assign().left.as_simple().get_member();
    if (!m) return;
    first = leftmost_operand(&*m->obj, &parent);
    bracket = parent ? parent->is_member() && parent->as_member().prop.is_computed()
                     : m->prop.is_computed();
  }
  if (!first->is_ident()) return;
  std::string_view sym = first->as_ident().sym.str();
  // Before `of`, `let` may not lead the head at all, but `async` is a problem only as the whole
  // head, hence `first == &e`: `async.x` is fine. The node's address is stored, not its name,
  // which tells this occurrence from another of the same name.
  if ((sym == "let" && (in_for_of || bracket)) || (in_for_of && sym == "async" && first == &e))
    paren_ident_ = &first->as_ident();
}

// A declaration head has no pattern and needs nothing. A plain name is marked only before `of`; an
// expression head gets the full test, so `let[0]` is caught before `in` too.
void Emitter::set_paren_word(const ForHead& h, bool of) {
  const Pat* p = h.get_pat() ? &**h.get_pat() : nullptr;
  if (!p) return;
  if (const BindingIdent* b = p->get_ident()) {
    std::string_view sym = b->id.sym.str();
    if (of && (sym == "let" || sym == "async")) paren_ident_ = &b->id;
  } else if (const Box<Expr>* e = p->get_expr()) {
    set_paren_word(**e, of);
  }
}

// Keeps an operator from merging with the start of its right operand. leftmost_operand also looks
// through members and calls, as in `/b/.c`, while the loop further down follows binary nodes only,
// since a prefix operator leading a member or call stands in parentheses.
bool needs_space_after_bin_op(const Expr& right, BinaryOp op) {
  // "a / /b/" written without the space opens a line comment.
  const Expr* first = leftmost_operand(&right);
  if (op == BinaryOp::Div && first->is_lit() && first->as_lit().is_regex()) return true;
  // "a < <b/>" or "a < <T>b" written without the space reads "<<".
  if ((op == BinaryOp::Lt || op == BinaryOp::LShift) &&
      (first->is_jsx_element() || first->is_jsx_fragment() || first->is_ts_type_assertion()))
    return true;
  const Expr* e = &right;
  while (e->is_bin()) e = &*e->as_bin().left;
  // `a - -1` without the space would contain `--`, and `a + ++b` would read as `a++ + b`.
  if (num_has_sign_bit(*e) && op == BinaryOp::Sub) return true;
  if (e->is_update() && e->as_update().prefix) {
    UpdateOp u = e->as_update().op;
    return (op == BinaryOp::Sub && u == UpdateOp::MinusMinus) ||
           (op == BinaryOp::Add && u == UpdateOp::PlusPlus);
  }
  if (e->is_unary()) {
    const UnaryExpr& u = e->as_unary();
    if (u.op == UnaryOp::Minus) return op == BinaryOp::Sub;
    if (u.op == UnaryOp::Plus) return op == BinaryOp::Add;
    // `a<!--b` would open an HTML-like comment in a script, and `a<<!--b` contains the same four
    // characters.
    if (u.op == UnaryOp::Bang && u.arg->is_update() &&
        u.arg->as_update().op == UpdateOp::MinusMinus)
      return op == BinaryOp::Lt || op == BinaryOp::LShift;
  }
  return false;
}

}  // namespace quarn::codegen
