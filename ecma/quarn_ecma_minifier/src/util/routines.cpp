// The minifier's shared small routines.
#include <algorithm>
#include <cmath>

#include "quarn/common/unicode.h"
#include "quarn/ecma/ast/builder.h"
#include "quarn/ecma/minifier/util.h"
#include "quarn/ecma/utils/decl_ids.h"
#include "quarn/ecma/utils/side_effects.h"

namespace quarn::minifier {
namespace {

// Decodes one character; a malformed byte stands for itself.
char32_t next_char(std::string_view s, std::size_t& i) {
  auto b = static_cast<unsigned char>(s[i]);
  // The first byte alone sets the length, and a byte that opens no sequence counts as one. For
  // "é", bytes 0xC3 0xA9, len is 2, 0xC3 keeps its low five bits as 3, and 3 << 6 | 0x29 gives
  // 0xE9.
  int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 1;
  // A sequence cut short by the end of the text, such as a last byte 0xE2, is taken as a single
  // byte, so the loop below does not read past the view.
  if (i + len > s.size()) len = 1;
  char32_t c = len == 1 ? b : b & (0x7F >> len);
  for (int k = 1; k < len; ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  i += len;
  return c;
}

bool ascii_letter(char32_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool ascii_digit(char32_t c) {
  return c >= '0' && c <= '9';
}

bool ident_continue(char32_t c) {
  if (c < 128) return ascii_letter(c) || ascii_digit(c) || c == '$' || c == '_';
  // ECMAScript allows the joiners U+200C and U+200D inside a name, besides the characters Unicode
  // lists as ID_Continue.
  return c == 0x200C || c == 0x200D || is_id_continue(c);
}

}  // namespace

bool starts_with_ascii_letter(std::string_view s) {
  return !s.empty() && ascii_letter(static_cast<unsigned char>(s[0]));
}

// An underscore counts as outside, and so does a character beyond ASCII; the empty string gives
// false.
bool contains_char_outside_alnum_dollar(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    char32_t c = next_char(s, i);
    if (!ascii_letter(c) && !ascii_digit(c) && c != '$') return true;
  }
  return false;
}

bool contains_nonzero_digit(std::string_view s) {
  for (char c : s)
    if (c >= '1' && c <= '9') return true;
  return false;
}

std::optional<double> max_of_numbers(const std::vector<double>& values) {
  if (values.empty()) return std::nullopt;
  double acc = values[0];
  for (std::size_t i = 1; i < values.size(); ++i) {
    double v = values[i];
    // +0 wins over -0 in either order.
    if (v > acc || (v == 0 && acc == 0 && !std::signbit(v))) acc = v;
  }
  return acc;
}

std::optional<double> min_of_numbers(const std::vector<double>& values) {
  if (values.empty()) return std::nullopt;
  double acc = values[0];
  for (std::size_t i = 1; i < values.size(); ++i) {
    double v = values[i];
    // The two zeros compare equal, so `<` cannot tell them apart and the sign bit decides: {0, -0}
    // and {-0, 0} both give -0.
    if (v < acc || (v == 0 && acc == 0 && std::signbit(v))) acc = v;
  }
  return acc;
}

bool any_element_spread_or_impure(const ast::Vec<ast::Option<ast::ExprOrSpread>>& elems,
                                  const utils::EvalContext& ctx) {
  // Holes, as in `[a, , b]`, are empty options and run nothing. A spread counts whatever its
  // operand is, since spreading iterates it and may run code.
  for (const auto& e : elems)
    if (e &&
        (e->spread || utils::expr_may_have_side_effects(*e->expr, ctx, utils::Conversions::Run)))
      return true;
  return false;
}

bool any_later_element_impure(const ast::Vec<ast::Option<ast::ExprOrSpread>>& elems,
                              std::size_t skip, const utils::EvalContext& ctx) {
  // `skip` is the index of the first element looked at: with 1, element 0 is left out. An index at
  // or past the size gives false.
  for (std::size_t i = skip; i < elems.size(); ++i)
    if (elems[i] &&
        utils::expr_may_have_side_effects(*elems[i]->expr, ctx, utils::Conversions::Run))
      return true;
  return false;
}

// Compares the common length alone, so nullopt does not mean equal lists: `a` against `a, b` gives
// nullopt, and a caller that needs equality must compare the sizes too. `a, b` against `a, c`
// gives 1.
std::optional<std::size_t> first_differing_arg(const ast::Vec<ast::ExprOrSpread>& a,
                                               const ast::Vec<ast::ExprOrSpread>& b) {
  std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (a[i].spread.has_value() != b[i].spread.has_value()) return i;
    if (!ast::eq_ignore_span(*a[i].expr, *b[i].expr)) return i;
  }
  return std::nullopt;
}

bool any_ident_outside_mark(const absl::flat_hash_set<ast::Id>& ids, Mark mark) {
  for (const ast::Id& id : ids)
    if (id.ctxt.outer() != mark) return true;
  return false;
}

bool any_nonzero_count(const absl::flat_hash_map<ast::Id, uint32_t>& counts) {
  for (const auto& [id, n] : counts)
    if (n != 0) return true;
  return false;
}

void replace_with_clone(ast::Expr& target, const ast::Expr& source) {
  // The clone is made before the assignment overwrites `target`, so `source` may be a part of
  // `target`.
  target = ast::clone(source);
}

namespace {

// Closes the gaps in place and keeps the order: with the middle of three elements dropped, the
// third moves to index 1 and the list is cut to 2. `drop` runs once per element, front to back;
// remove_testless_cases relies on that, as its predicate also collects names.
template <class T, class Drop>
void remove_if(ast::Vec<T>& list, Drop&& drop) {
  uint32_t kept = 0;
  for (uint32_t i = 0; i < list.size(); ++i) {
    if (drop(list[i])) continue;
    if (kept != i) list[kept] = std::move(list[i]);
    ++kept;
  }
  list.truncate(kept);
}

bool empty_var_decl(const ast::Stmt& s) {
  return s.is_decl() && s.as_decl().is_var() && s.as_decl().as_var()->decls.empty();
}

}  // namespace

// A `var` without declarators stays in the list here; remove_empty_module_items takes those out as
// well.
void remove_empty_stmts(ast::Vec<ast::Stmt>& stmts) {
  remove_if(stmts, [](const ast::Stmt& s) { return s.is_empty(); });
}

void remove_empty_module_items(ast::Vec<ast::ModuleItem>& items) {
  remove_if(items, [](const ast::ModuleItem& item) {
    if (item.is_stmt()) return item.as_stmt().is_empty() || empty_var_decl(item.as_stmt());
    const ast::ModuleDecl& d = item.as_module_decl();
    return d.is_export_decl() && d.as_export_decl().decl.is_var() &&
           d.as_export_decl().decl.as_var()->decls.empty();
  });
}

// An invalid name is the sign that a declarator is to go. Its initializer goes with it, so
// anything in there that must still run has to be moved out beforehand.
void remove_invalid_declarators(ast::Vec<ast::VarDeclarator>& decls) {
  remove_if(decls, [](const ast::VarDeclarator& d) { return d.name.is_invalid(); });
}

void remove_invalid_exprs(ast::Vec<ast::Box<ast::Expr>>& exprs) {
  remove_if(exprs, [](const ast::Box<ast::Expr>& e) { return e->is_invalid(); });
}

void remove_empty_class_members(ast::Vec<ast::ClassMember>& members) {
  remove_if(members, [](const ast::ClassMember& m) { return m.is_empty(); });
}

// A case without a test is `default`. Its body is dropped with it, but the names the body declares
// are appended to `declared`, so the caller can still declare them. Names already in `declared`
// are kept.
void remove_testless_cases(ast::Vec<ast::SwitchCase>& cases, std::vector<ast::Ident>& declared) {
  remove_if(cases, [&](const ast::SwitchCase& c) {
    if (c.test) return false;
    for (ast::Ident& id : utils::collect_decl_ids_in_stmt(c.cons))
      declared.push_back(std::move(id));
    return true;
  });
}

// Each rejected character becomes one `$`, however many bytes it has: "a-b" gives "a$b". The first
// character gets no stricter test, so "1a" stays "1a", and different inputs can meet in one
// result, as "a-b" and "a.b" do.
std::string sanitize_identifier(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    std::size_t start = i;
    char32_t c = next_char(s, i);
    if (ident_continue(c))
      out.append(s.substr(start, i - start));
    else
      out += '$';
  }
  return out;
}

bool is_retained_property_name(const ast::Prop& p, const absl::flat_hash_map<Atom, uint32_t>& reads,
                               const absl::flat_hash_set<Atom>& names) {
  const ast::PropName* key = nullptr;
  std::optional<Atom> name;
  if (p.is_shorthand()) {
    name = p.as_shorthand().sym;
  } else if (p.is_key_value()) {
    key = &p.as_key_value().key;
  } else if (p.is_getter()) {
    key = &p.as_getter().key;
  } else if (p.is_setter()) {
    key = &p.as_setter().key;
  } else if (p.is_method()) {
    key = &p.as_method().key;
  }
  if (key != nullptr) {
    if (key->is_ident())
      name = key->as_ident().sym;
    else if (key->is_str())
      name = key->as_str().value;
  }
  // Computed and numeric keys and the remaining property kinds leave `name` unset and give false.
  // `toString` gives false even when it is in `reads` or `names`.
  if (!name || *name == "toString") return false;
  // Presence in `reads` is enough; the count stored there is not looked at.
  return reads.contains(*name) || names.contains(*name);
}

void extract_side_effects_of_chain(const utils::EvalContext& ctx,
                                   ast::Vec<ast::Box<ast::Expr>>& out, ast::Box<ast::Expr>* first,
                                   ast::Vec<ast::Option<ast::ExprOrSpread>>& elems,
                                   std::size_t begin, std::size_t end, ast::Box<ast::Expr>* last) {
  // Effects are appended in the order first, elements, last, which must stay the order of
  // evaluation. The expressions are moved from, so the caller must not use them afterwards. A null
  // `first` or `last` and holes are skipped, and `end` may lie past the list.
  if (first) utils::extract_side_effects_into(ctx, utils::Conversions::Run, out, std::move(*first));
  for (std::size_t i = begin; i < end && i < elems.size(); ++i)
    if (elems[i])
      utils::extract_side_effects_into(ctx, utils::Conversions::Run, out,
                                       std::move(elems[i]->expr));
  if (last) utils::extract_side_effects_into(ctx, utils::Conversions::Run, out, std::move(*last));
}

ast::Vec<ast::Param> params_from_patterns(ast::Vec<ast::Pat> pats) {
  ast::Vec<ast::Param> params;
  for (ast::Pat& p : pats) params.push_back(ast::build::param(std::move(p)));
  return params;
}

}  // namespace quarn::minifier
