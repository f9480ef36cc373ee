#pragma once
// Values the optimizer learns during a pass and substitutes afterwards, by
// one walk over the tree instead of one per value (replacers.cpp).

#include <cstdint>
#include <optional>
#include <utility>

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>

#include "quarn/ecma/ast/node_ops.h"

namespace quarn::minifier::full {

// A set of bindings as one bit each of 2,048, from the atom's hash and the
// context: a name whose bit is clear is not in the set, and needs no lookup.
class IdBits {
 public:
  void add(const ast::Id& id) { bits_[index(id.sym, id.ctxt) >> 6] |= bit(id.sym, id.ctxt); }
  bool may_hold(const ast::Ident& i) const {
    return (bits_[index(i.sym, i.ctxt) >> 6] & bit(i.sym, i.ctxt)) != 0;
  }

 private:
  static uint32_t index(Atom sym, SyntaxContext ctxt) {
    return static_cast<uint32_t>((sym.hash() ^ (uint64_t{ctxt.value} * 0x9E3779B97F4A7C15ull)) >>
                                 53);
  }
  static uint64_t bit(Atom sym, SyntaxContext ctxt) {
    return uint64_t{1} << (index(sym, ctxt) & 63);
  }
  uint64_t bits_[32] = {};
};

struct CollectedValues {
  // Every read of the name becomes a copy of the value.
  absl::flat_hash_map<ast::Id, ast::Expr> inline_values;
  // `obj.prop` and `obj["prop"]` read the variable that now holds the property.
  absl::flat_hash_map<std::pair<ast::Id, Atom>, ast::Ident> prop_aliases;
  // The name beside a literal in an equality comparison.
  absl::flat_hash_map<ast::Id, ast::Expr> cmp_values;
  // The name indexed by a number.
  absl::flat_hash_map<ast::Id, ast::Expr> index_values;
  // The name called: the copy gets bindings of its own.
  absl::flat_hash_map<ast::Id, ast::Expr> callee_values;
  // Each value replaces one read only; the entry goes when used.
  absl::flat_hash_map<ast::Id, ast::Expr> use_once_values;
  // Names whose declarators without a value go.
  absl::flat_hash_set<ast::Id> dropped_ids;

  bool has_collected() const {
    return !inline_values.empty() || !prop_aliases.empty() || !cmp_values.empty() ||
           !index_values.empty() || !callee_values.empty() || !dropped_ids.empty();
  }
};

// Both replacers over one expression; true when either replaced something.
bool apply_collected_to_expr(CollectedValues& c, ast::Expr& e);
// Over a statement list (the whole list, then each statement once).
bool apply_collected_to_body(CollectedValues& c, ast::Vec<ast::Stmt>* stmts);
bool apply_collected_to_items(CollectedValues& c, ast::Vec<ast::ModuleItem>& items);
// The use-once replacer alone, over a list.
template <class Item>
bool apply_use_once(CollectedValues& c, ast::Vec<Item>& items);
// Moves the use-once value of `id` into its one read `at`, as the replacer
// does when it meets it.
void place_use_once(CollectedValues& c, const ast::Id& id, ast::Expr& at);

// Gives the names a copy of a function binds a fresh context, so that two
// copies, and the original, never share their locals.
void make_hygienic(ast::Expr& copy);

// The name of a fixed-name property read: `o.p` or `o["p"]`.
std::optional<Atom> fixed_name(const ast::MemberProp& p);

// Moves `value` into the one read of `target` inside `e`; gives it back when
// there is none.
std::optional<ast::Box<ast::Expr>> replace_single_use(ast::Expr& e, const ast::Id& target,
                                                      ast::Box<ast::Expr> value);

}  // namespace quarn::minifier::full
