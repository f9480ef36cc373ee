/*
 * Implements the operations on syntax-tree nodes that need knowledge of particular kinds: spans,
 * identifier repair, conversions between expressions, patterns and assignment targets, and small
 * predicates. Conversions take their input by value and hand its node to the target union with
 * release and adopt, so the source must not be read after a success. Failing conversions return
 * the input through Err, and the pattern conversions build on simple_assign_target_from_expr.
 * Identifier repair decodes UTF-8 by hand and consults the word tables. Only ident_new_private
 * needs GLOBALS.
 */
#include "quarn/ecma/ast/node_ops.h"

#include <algorithm>
#include <array>

#include "node_support.h"
#include "quarn/common/debug_text.h"
#include "quarn/common/hygiene.h"
#include "quarn/common/unicode.h"

namespace quarn::ast {

bool ctxt_eq(SyntaxContext a, SyntaxContext b) {
  return a == b || IGNORE_CTXT_EQ_FLAG.is_set();
}

// ---- spans the generator cannot derive

Span span_of(const BindingIdent& n) {
  // A type annotation widens the span: for `x: T` it runs from the start of x to the end of the
  // annotation.
  if (!n.type_ann) return n.id.span;
  return Span(n.id.span.lo, n.type_ann->span.hi);
}

Span span_of(const ExprOrSpread& n) {
  Span e = span_of(*n.expr);
  if (!n.spread) return e;
  // With a spread, the span starts at the dots, so `...a` is covered whole.
  return Span(n.spread->lo, e.hi);
}

void dump_atom(const Atom& a, std::string& out) {
  append_debug_quoted(out, a.str());
}

// ---- identifiers

Ident ident_new_private(Atom sym, Span span) {
  Globals& g = GLOBALS.get();
  // Each call takes a new mark, so two calls with the same symbol still give identifiers with
  // different keys.
  Mark mark = g.fresh_mark(Mark::root());
  return Ident(span, g.apply_mark(SyntaxContext::empty(), mark), sym, false);
}

std::string to_display(const Ident& i) {
  return i.sym.to_string() + to_debug_string(i.ctxt);
}

namespace {

// "await" is in neither table; needs_prefix tests it separately. "package" is in both, so each
// predicate answers for it on its own.
constexpr std::array<std::string_view, 37> kReserved = {
    "break",   "case",     "catch", "class",  "const",  "continue",   "debugger", "default",
    "delete",  "do",       "else",  "enum",   "export", "extends",    "false",    "finally",
    "for",     "function", "if",    "import", "in",     "instanceof", "new",      "null",
    "package", "return",   "super", "switch", "this",   "throw",      "true",     "try",
    "typeof",  "var",      "void",  "while",  "with"};
constexpr std::array<std::string_view, 9> kStrictReserved = {"implements", "interface", "let",
                                                             "package",    "private",   "protected",
                                                             "public",     "static",    "yield"};

bool needs_prefix(std::string_view s) {
  return is_reserved_word(s) || s == "await" || is_strict_reserved_word(s) ||
         is_eval_or_arguments(s);
}

// Decodes one UTF-8 character; invalid bytes come back as U+FFFD, one byte each.
char32_t next_char(std::string_view s, std::size_t& i) {
  auto b = static_cast<unsigned char>(s[i]);
  // The lead byte gives the length: 0xC3 >> 5 is 6, so two bytes. A stray continuation byte
  // matches no pattern and gets 0.
  int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
  // A sequence cut off by the end of the text also counts as invalid. One byte is still consumed,
  // so callers' loops always advance.
  if (len == 0 || i + len > s.size()) {
    ++i;
    return 0xFFFD;
  }
  // The mask strips the length bits. For 0xC3 0xA9, 0xC3 & 0x1F is 3, and adding the low six bits
  // 0x29 gives U+00E9.
  char32_t c = len == 1 ? b : (b & (0x7F >> len));
  for (int k = 1; k < len; ++k) {
    auto cb = static_cast<unsigned char>(s[i + k]);
    if ((cb & 0xC0) != 0x80) {
      // Only the lead byte is skipped, because the byte that broke the sequence may itself start a
      // character.
      ++i;
      return 0xFFFD;
    }
    c = (c << 6) | (cb & 0x3F);
  }
  i += len;
  return c;
}

bool ident_start(char32_t c) {
  // ASCII is decided here, and `$` has to be, since Unicode does not class it as an identifier
  // start.
  if (c < 0x80) return c == '$' || c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  return is_id_start(c);
}
bool ident_part(char32_t c) {
  if (c < 0x80)
    return c == '$' || c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           (c >= '0' && c <= '9');
  return is_id_continue(c);
}

}  // namespace

bool is_reserved_word(std::string_view s) {
  return std::find(kReserved.begin(), kReserved.end(), s) != kReserved.end();
}
bool is_strict_reserved_word(std::string_view s) {
  return std::find(kStrictReserved.begin(), kStrictReserved.end(), s) != kStrictReserved.end();
}
bool is_eval_or_arguments(std::string_view s) {
  return s == "eval" || s == "arguments";
}

std::optional<std::string> verify_ident_symbol(std::string_view text) {
  // Reserved words are well formed as identifiers, so the character scan below would accept them.
  // "class" becomes "_class".
  if (needs_prefix(text)) {
    std::string out;
    out.reserve(text.size() + 1);
    out += '_';
    out += text;
    return out;
  }
  bool valid = !text.empty();
  // next_char advances i by bytes while n counts characters, so n == 0 marks the first character
  // even when it takes several bytes.
  for (std::size_t i = 0, n = 0; valid && i < text.size(); ++n) {
    char32_t c = next_char(text, i);
    valid = n == 0 ? ident_start(c) : ident_part(c);
  }
  if (valid) return std::nullopt;
  std::string out;
  out.reserve(text.size() + 2);
  bool started = false;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t start = i;
    char32_t c = next_char(text, i);
    if ((!started && ident_start(c)) || ident_part(c)) {
      if (!started && ident_start(c)) started = true;
      // Copies the source bytes of the character, so nothing has to be encoded again. Characters
      // that fail the test are dropped: "foo-bar" becomes "foobar".
      out.append(text.substr(start, i - start));
    }
  }
  // Reached for empty text and for text whose characters were all dropped, such as "+-".
  if (out.empty()) out = "_";
  // Dropping characters can form a reserved word, so the test runs again: "cl-ass" shrinks to
  // "class" and comes back as "_class".
  if (needs_prefix(out)) out.insert(out.begin(), '_');
  return out;
}

// ---- placeholders beyond the generated ones

BlockStmtOrExpr invalid_arrow_body() {
  return BlockStmtOrExpr(Box<Expr>(Expr(Invalid())));
}

// ---- expressions

bool is_ident_ref_to(const Expr& e, std::string_view text) {
  const Ident* i = e.get_ident();
  return i != nullptr && i->sym == text;
}

bool is_member_or_eval(const Expr& e) {
  // Only the outermost node is examined, so `(a.b)` and `(eval)` give false unless the caller has
  // applied unwrap_parens.
  if (e.is_member()) return true;
  return is_ident_ref_to(e, "eval");
}

const Expr& unwrap_parens(const Expr& e) {
  // A loop rather than recursion, so deep nesting uses no extra stack. Without parentheses the
  // result is e itself.
  const Expr* cur = &e;
  while (const ParenExpr* p = cur->get_paren()) cur = &*p->expr;
  return *cur;
}
Expr& unwrap_parens(Expr& e) {
  Expr* cur = &e;
  while (ParenExpr* p = cur->get_paren()) cur = &*p->expr;
  return *cur;
}

bool is_ident_with(const MemberProp& p, std::string_view text) {
  const IdentName* i = p.get_ident();
  return i != nullptr && i->sym == text;
}

bool is_simple_assign_to_ident(const AssignExpr& e) {
  // Compound operators such as `+=` are refused because they also read the target. A parenthesised
  // target, as in `(a) = 1`, fails the last test.
  if (e.op != AssignOp::Assign) return false;
  const SimpleAssignTarget* s = e.left.get_simple();
  return s != nullptr && s->is_ident();
}

std::optional<Ident> leftmost_ident(const SimpleAssignTarget& t) {
  if (const BindingIdent* b = t.get_ident()) {
    return Ident(b->id.span, b->id.ctxt, b->id.sym, false);
  }
  const MemberExpr* m = t.get_member();
  if (m == nullptr) return std::nullopt;
  // Walks the objects leftward: for the target `a.b.c` obj is first `a.b`, then `a`, which is
  // returned. Any other node ends the walk, so `f().x` and `(a).b` give nothing.
  const Expr* obj = &*m->obj;
  for (;;) {
    if (const MemberExpr* inner = obj->get_member()) {
      obj = &*inner->obj;
    } else if (const OptChainExpr* oc = obj->get_opt_chain()) {
      const MemberExpr* base = oc->base->get_member();
      // An optional chain whose base is a call, such as `a?.()`, has no object to follow.
      if (base == nullptr) return std::nullopt;
      obj = &*base->obj;
    } else {
      break;
    }
  }
  if (const Ident* i = obj->get_ident()) return *i;
  return std::nullopt;
}

Box<Expr> expr_from_exprs(Vec<Box<Expr>> exprs) {
  // A single expression keeps its own box and span. An empty list falls through and yields a
  // sequence with no elements.
  if (exprs.size() == 1) return std::move(exprs[0]);
  return Box<Expr>(Expr(SeqExpr(Span(), std::move(exprs))));
}

Box<Expr> expr_from_binding_ident(BindingIdent b) {
  // Only the identifier is kept; a type annotation on the binding is discarded.
  return Box<Expr>(Expr(std::move(b.id)));
}

// The conversions below move the variant's node from one union to the other
// (a new handle to the same cell); nothing is copied.
Box<Expr> expr_from_simple_assign_target(SimpleAssignTarget t) {
  using K = SimpleAssignTarget::Kind;
  switch (t.kind()) {
    case K::Ident:
      // This variant holds a BindingIdent where Expr holds an Ident, so the node cannot be adopted
      // and is rebuilt without its annotation.
      return expr_from_binding_ident(std::move(t.as_ident()));
    case K::Member:
      return Box<Expr>(Expr::adopt(t.release<MemberExpr>()));
    case K::SuperProp:
      return Box<Expr>(Expr::adopt(t.release<SuperPropExpr>()));
    case K::Paren:
      return Box<Expr>(Expr::adopt(t.release<ParenExpr>()));
    case K::OptChain:
      return Box<Expr>(Expr::adopt(t.release<OptChainExpr>()));
    case K::TsAs:
      return Box<Expr>(Expr::adopt(t.release<TsAsExpr>()));
    case K::TsSatisfies:
      return Box<Expr>(Expr::adopt(t.release<TsSatisfiesExpr>()));
    case K::TsNonNull:
      return Box<Expr>(Expr::adopt(t.release<TsNonNullExpr>()));
    case K::TsTypeAssertion:
      return Box<Expr>(Expr::adopt(t.release<TsTypeAssertion>()));
    case K::TsInstantiation:
      return Box<Expr>(Expr::adopt(t.release<TsInstantiation>()));
    case K::Invalid:
      return Box<Expr>(Expr::adopt(t.release<Invalid>()));
  }
  QUARN_UNREACHABLE();
}

Result<SimpleAssignTarget, Box<Expr>> simple_assign_target_from_expr(Box<Expr> e) {
  using K = Expr::Kind;
  Expr& x = *e;
  switch (x.kind()) {
    case K::Ident:
      // The identifier gains a binding wrapper with no type annotation.
      return SimpleAssignTarget(binding_ident_from(std::move(x.as_ident())));
    case K::Member:
      return SimpleAssignTarget::adopt(x.release<MemberExpr>());
    case K::SuperProp:
      return SimpleAssignTarget::adopt(x.release<SuperPropExpr>());
    case K::Paren:
      return SimpleAssignTarget::adopt(x.release<ParenExpr>());
    case K::OptChain:
      return SimpleAssignTarget::adopt(x.release<OptChainExpr>());
    case K::TsAs:
      return SimpleAssignTarget::adopt(x.release<TsAsExpr>());
    case K::TsSatisfies:
      return SimpleAssignTarget::adopt(x.release<TsSatisfiesExpr>());
    case K::TsNonNull:
      return SimpleAssignTarget::adopt(x.release<TsNonNullExpr>());
    case K::TsTypeAssertion:
      return SimpleAssignTarget::adopt(x.release<TsTypeAssertion>());
    case K::TsInstantiation:
      return SimpleAssignTarget::adopt(x.release<TsInstantiation>());
    default:
      // Nothing has been released on this path, so e still holds its node. Array and object
      // literals end here: they are not reinterpreted as patterns.
      return Err{std::move(e)};
  }
}

Result<AssignTarget, Box<Expr>> assign_target_from_expr(Box<Expr> e) {
  auto r = simple_assign_target_from_expr(std::move(e));
  if (r.is_err()) return Err{std::move(r).error()};
  return AssignTarget(std::move(r).value());
}

Result<AssignTarget, Pat> assign_target_from_pat(Pat p) {
  using K = Pat::Kind;
  switch (p.kind()) {
    case K::Ident:
      // A pattern's identifier is already a BindingIdent, so the node is adopted whole and keeps
      // its type annotation.
      return AssignTarget(SimpleAssignTarget::adopt(p.release<BindingIdent>()));
    case K::Array:
      return AssignTarget(AssignTargetPat::adopt(p.release<ArrayPat>()));
    case K::Object:
      return AssignTarget(AssignTargetPat::adopt(p.release<ObjectPat>()));
    case K::Invalid:
      return AssignTarget(SimpleAssignTarget::adopt(p.release<Invalid>()));
    case K::Expr: {
      auto r = simple_assign_target_from_expr(std::move(p.as_expr()));
      if (r.is_ok()) return AssignTarget(std::move(r).value());
      // The expression was moved out of p, so the error wraps the returned box in a new Pat
      // instead of returning p.
      return Err{Pat(std::move(r).error())};
    }
    case K::Rest:
    case K::Assign:
      return Err{std::move(p)};
  }
  QUARN_UNREACHABLE();
}

Result<AssignTarget, Box<Pat>> assign_target_from_boxed_pat(Box<Pat> p) {
  using K = Pat::Kind;
  // Tested before the box is opened, so the caller gets the same box back. A failing expression
  // pattern is instead returned in a new box below.
  if (p->kind() == K::Rest || p->kind() == K::Assign) return Err{std::move(p)};
  auto r = assign_target_from_pat(std::move(*p));
  if (r.is_ok()) return std::move(r).value();
  return Err{Box<Pat>(std::move(r).error())};
}

Box<Pat> pat_from_assign_target_pat(AssignTargetPat p) {
  using K = AssignTargetPat::Kind;
  switch (p.kind()) {
    case K::Array:
      return Box<Pat>(Pat::adopt(p.release<ArrayPat>()));
    case K::Object:
      return Box<Pat>(Pat::adopt(p.release<ObjectPat>()));
    case K::Invalid:
      return Box<Pat>(Pat::adopt(p.release<Invalid>()));
  }
  QUARN_UNREACHABLE();
}

MemberProp member_prop_from_prop_name(PropName p) {
  using K = PropName::Kind;
  // Literal keys have no dotted form, so they become computed access: the key "a-b" turns into
  // `["a-b"]`. The wrapper gets an empty span, as it matches no source text.
  auto computed = [](Lit lit) {
    return MemberProp(ComputedPropName(Span(), Box<Expr>(Expr(std::move(lit)))));
  };
  switch (p.kind()) {
    case K::Ident:
      return MemberProp::adopt(p.release<IdentName>());
    case K::Computed:
      return MemberProp::adopt(p.release<ComputedPropName>());
    case K::Str:
      return computed(Lit::adopt(p.release<Str>()));
    case K::Num:
      return computed(Lit::adopt(p.release<Number>()));
    case K::BigInt:
      return computed(Lit::adopt(p.release<BigInt>()));
  }
  QUARN_UNREACHABLE();
}

Atom cook_raw(std::string_view raw) {
  std::string out;
  out.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size(); ++i) {
    char c = raw[i];
    // Bytes of a multi-byte UTF-8 character are never equal to a backslash, so going byte by byte
    // cannot split one.
    if (c != '\\') {
      out += c;
      continue;
    }
    if (i + 1 == raw.size()) break;  // a trailing backslash is dropped
    // Takes the escaped character along with its backslash, so in `\\n` the second backslash is
    // consumed and the n stays a plain letter.
    char n = raw[++i];
    switch (n) {
      case '$':
      case '\\':
      case '`':
        out += n;
        break;
      case 'b':
        out += '\b';
        break;
      case 'f':
        out += '\f';
        break;
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case 't':
        out += '\t';
        break;
      case 'v':
        out += '\v';
        break;
      default:
        // Other escapes are kept as written rather than decoded: `\x41` stays four characters.
        out += '\\';
        out += n;
    }
  }
  return Atom(out);
}

// ---- statements

bool is_use_strict(const Stmt& s) {
  const ExprStmt* es = s.get_expr();
  if (es == nullptr) return false;
  // Parentheses are not unwrapped, so `("use strict")` does not count, which agrees with the
  // language's rule for directives.
  const Lit* lit = es->expr->get_lit();
  if (lit == nullptr) return false;
  const Str* str = lit->get_str();
  // A literal without raw text gives false whatever its value, and a spelling with escapes fails
  // the comparison below.
  if (str == nullptr || !str->raw) return false;
  return str->raw->str() == "\"use strict\"" || str->raw->str() == "'use strict'";
}

// ---- list formats

namespace {
int bracket_index(uint32_t format) {
  // Moves bits 9 to 12 down to 0 to 3 and drops all other flags. Angle brackets, 1 << 11, become 4
  // and so index 2.
  uint32_t bits = (format >> 9) & 0xF;
  switch (bits) {
    case 1:
      return 0;
    case 2:
      return 1;
    case 4:
      return 2;
    case 8:
      return 3;
    default:
      QUARN_UNREACHABLE();
  }
}
}  // namespace

std::string_view list_format_opening_bracket(uint32_t format) {
  // The order must follow the indexes of bracket_index and match kClose, or pairs would be mixed.
  static constexpr std::string_view kOpen[] = {"{", "(", "<", "["};
  return kOpen[bracket_index(format)];
}
std::string_view list_format_closing_bracket(uint32_t format) {
  static constexpr std::string_view kClose[] = {"}", ")", ">", "]"};
  return kClose[bracket_index(format)];
}

}  // namespace quarn::ast
