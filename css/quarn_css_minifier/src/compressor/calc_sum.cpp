// calc(): the term tree, its simplification and the rebuilt sum. Folds are
// made only when the result has no more decimal places than its inputs
// justify, so no value is ever rounded.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "quarn/common/hygiene.h"
#include "quarn/common/internal_error.h"
#include "quarn/common/stack_guard.h"
#include "util.h"

namespace quarn::css {

namespace {

// One node of the term tree. Subtraction and division have no kind of their own: a - b is a Sum of
// a and Negate(b), and a / b is a Product of a and Invert(b), so terms and factors can be
// reordered freely. Values, constants and functions use the leaf pointer and have no children;
// Negate and Invert hold exactly one child.
struct CalcNode {
  // The order matters: is_value() takes everything up to Percentage and is_operator() everything
  // from Sum on. Constant and Function lie between and are neither, so they can be written but not
  // folded.
  enum class Kind : uint8_t {
    Number,
    Dimension,
    Percentage,
    Constant,
    Function,
    Sum,
    Product,
    Negate,
    Invert
  };
  Kind kind = Kind::Number;
  // The value kinds, constants and functions: the value as written, in the
  // sum the tree was read from; the rebuilt sum moves it out once, with what
  // the folds changed.
  CalcValue* leaf = nullptr;
  double number = 0;    // the value kinds: the (folded) number
  bool folded = false;  // `number` was set by a fold: the raw text goes
  bool unit_x = false;  // a dppx dimension written as x
  std::vector<CalcNode> children;

  bool is_value() const { return kind <= Kind::Percentage; }
  bool is_operator() const { return kind >= Kind::Sum; }
};

using K = CalcNode::Kind;

// Dimension or const Dimension.
template <class D>
auto& dim_number(D& d) {
  // The return type is deduced, so every case has to yield the same type, and a const Dimension
  // gives a const reference. The writable reference lets written_leaf() store a folded number in
  // place.
  switch (d.kind) {
    case Dimension::Kind::Length:
      return d.length().value;
    case Dimension::Kind::Angle:
      return d.angle().value;
    case Dimension::Kind::Time:
      return d.time().value;
    case Dimension::Kind::Frequency:
      return d.frequency().value;
    case Dimension::Kind::Resolution:
      return d.resolution().value;
    case Dimension::Kind::Flex:
      return d.flex().value;
    case Dimension::Kind::UnknownDimension:
      return d.unknown_dimension().value;
  }
  QUARN_UNREACHABLE();
}

template <class D>
auto& dim_unit(D& d) {
  switch (d.kind) {
    case Dimension::Kind::Length:
      return d.length().unit;
    case Dimension::Kind::Angle:
      return d.angle().unit;
    case Dimension::Kind::Time:
      return d.time().unit;
    case Dimension::Kind::Frequency:
      return d.frequency().unit;
    case Dimension::Kind::Resolution:
      return d.resolution().unit;
    case Dimension::Kind::Flex:
      return d.flex().unit;
    case Dimension::Kind::UnknownDimension:
      return d.unknown_dimension().unit;
  }
  QUARN_UNREACHABLE();
}

// Guards the number accessors. A constant, function or operator has a number field too, but it is
// meaningless there, so reading it stops with an internal error instead of folding a stray 0.
void require_value(const CalcNode& n) {
  if (!n.is_value())
    internal_error(
        "internal error: entered unreachable code: Can only get a value from a value node");
}

double node_value(const CalcNode& n) {
  require_value(n);
  return n.number;
}
// Changes the node alone and leaves the parsed value untouched. That is why a sum can still be
// returned as it was after its tree has been folded.
void set_node_value(CalcNode& n, double v) {
  require_value(n);
  n.number = v;
  n.folded = true;
}

// Units are compared in lower case, so 1PX and 2px share a key and fold. Call it for dimensions
// only, since it reads the unit through the leaf.
std::string unit_key(const CalcNode& n) {
  if (n.unit_x) return "x";
  return ascii_lower(dim_unit(n.leaf->dimension()).value.str());
}

// The written value of a leaf, with the folds applied; taken from the sum
// the tree was read from.
CalcValue written_leaf(const CalcNode& n) {
  // Moves the value out even though the node is const, so it may run once per leaf; a second call
  // would find a moved-from value.
  CalcValue v = std::move(*n.leaf);
  if (n.folded) {
    Number& num = n.kind == K::Number      ? v.number()
                  : n.kind == K::Dimension ? dim_number(v.dimension())
                                           : v.percentage().value;
    // The raw text is the spelling in the source and no longer matches the folded number, so it
    // must go along with the old value.
    num.value = n.number;
    num.raw.reset();
  }
  if (n.unit_x) {
    Ident& unit = dim_unit(v.dimension());
    unit = make_ident(unit.span, "x");
  }
  return v;
}

CalcNode op(K kind, std::vector<CalcNode> children) {
  CalcNode n;
  n.kind = kind;
  n.children = std::move(children);
  return n;
}

// Built with push_back because a braced initializer list would copy the child and its whole
// subtree.
CalcNode op1(K kind, CalcNode child) {
  std::vector<CalcNode> c;
  c.push_back(std::move(child));
  return op(kind, std::move(c));
}

// Tests the sign bit rather than v < 0, so -0 counts as negative and keeps its sign when terms are
// ordered and written.
bool negative(double v) {
  return std::signbit(v);
}

CalcNode sum_to_node(CalcSum& sum);

// Parentheses and nested calc() dissolve into the tree, so their terms can fold with those
// outside: 1px + calc(2px + 3%) gives the terms 1px, 2px and 3%. Any other function becomes a leaf
// and its arguments are not looked into.
CalcNode value_to_node(CalcValue& v) {
  CalcNode n;
  switch (v.kind) {
    case CalcValue::Kind::Number:
      n.kind = K::Number;
      break;
    case CalcValue::Kind::Dimension:
      n.kind = K::Dimension;
      break;
    case CalcValue::Kind::Percentage:
      n.kind = K::Percentage;
      break;
    case CalcValue::Kind::Constant:
      n.kind = K::Constant;
      break;
    case CalcValue::Kind::Sum:
      return sum_to_node(v.sum());
    case CalcValue::Kind::Function: {
      Function& f = v.function();
      if (f.name.is_ident() && is_calc_name(f.name.ident().value.str()) && f.value.size() == 1 &&
          f.value[0].is_calc_sum())
        return sum_to_node(f.value[0].calc_sum());
      n.kind = K::Function;
      break;
    }
  }
  // The pointer refers into the sum being read, so that sum must stay alive and in place until the
  // rebuild has taken the value.
  n.leaf = &v;
  if (const Number* num = v.get_number()) n.number = num->value;
  if (const Dimension* d = v.get_dimension()) n.number = dim_number(*d).value;
  if (const Percentage* p = v.get_percentage()) n.number = p->value.value;
  return n;
}

// The flag remembers the operator in front of the next operand, so a / b * c becomes a, Invert(b),
// c. Multiplication has to clear it, or c would be inverted as well.
CalcNode product_to_node(CalcProduct& p) {
  std::vector<CalcNode> nodes;
  bool invert = false;
  for (auto& item : p.expressions) {
    if (item.is_operator()) {
      CalcOperatorKind k = item.operator_().value;
      if (k == CalcOperatorKind::Multiply) invert = false;
      if (k == CalcOperatorKind::Divide) invert = true;
      continue;
    }
    CalcNode n = value_to_node(item.value());
    nodes.push_back(invert ? op1(K::Invert, std::move(n)) : std::move(n));
  }
  // A single factor is returned bare, so that a plain 2px is seen as a value by the sum around it
  // and can fold.
  if (nodes.size() == 1) return std::move(nodes[0]);
  return op(K::Product, std::move(nodes));
}

CalcNode sum_to_node_impl(CalcSum& sum);
// Each level of parentheses comes back here through value_to_node(), so guarding this one function
// covers the depth of the whole reading step.
CalcNode sum_to_node(CalcSum& sum) {
  return ensure_sufficient_stack([&] { return sum_to_node_impl(sum); });
}
// Works like product_to_node() with Negate in place of Invert: 1px - 2px + 3px becomes 1px,
// Negate(2px), 3px.
CalcNode sum_to_node_impl(CalcSum& sum) {
  std::vector<CalcNode> nodes;
  bool negate = false;
  for (auto& item : sum.expressions) {
    if (item.is_operator()) {
      CalcOperatorKind k = item.operator_().value;
      if (k == CalcOperatorKind::Plus) negate = false;
      if (k == CalcOperatorKind::Minus) negate = true;
      continue;
    }
    CalcNode n = product_to_node(item.product());
    nodes.push_back(negate ? op1(K::Negate, std::move(n)) : std::move(n));
  }
  if (nodes.size() == 1) return std::move(nodes[0]);
  return op(K::Sum, std::move(nodes));
}

// ---- guards

// An overflow to infinity is a rounding too.
bool product_ok(double a, double b, double r) {
  // An exact product has at most as many decimal places as both factors together. More places mean
  // that binary rounding has shown up: 0.1 * 0.2 gives 0.020000000000000004, 18 places against 2
  // allowed, so the fold is refused. 1.5 * 2 gives 3 and passes.
  return std::isfinite(r) && decimal_places(r) <= decimal_places(a) + decimal_places(b);
}
// An exact sum needs no more places than its longer operand. 0.1 + 0.2 gives 0.30000000000000004,
// 17 places against 1, and stays two terms, while 1.5 + 2.25 passes with 2.
bool sum_ok(double a, double b, double r) {
  return std::isfinite(r) && decimal_places(r) <= std::max(decimal_places(a), decimal_places(b));
}
// A quotient that is not finite would print as no CSS number at all.
bool quotient_ok(double q) {
  // A quotient has no natural limit from its operands, so a fixed one is used: 1 / 4 is 0.25 and
  // passes, 1 / 3 prints 16 places and is refused. Division by zero fails the finite test and
  // stays written out.
  return std::isfinite(q) && decimal_places(q) <= 15;
}

// ---- simplification
//
// Nodes are moved, never copied: a leaf points at its value in the sum it
// was read from, and the rebuilt sum takes it from there once.

CalcNode simplify(CalcNode n);

std::optional<CalcNode> negate_nodes_impl(std::vector<CalcNode>& list);
std::optional<CalcNode> negate_nodes(std::vector<CalcNode>& list) {
  return ensure_sufficient_stack([&] { return negate_nodes_impl(list); });
}
// Only when every element can be negated; the list is left as it was
// otherwise.
bool negatable(const std::vector<CalcNode>& list) {
  // Runs before anything is changed, because the negation moves elements out as it goes.
  // simplify_impl() goes on using the list after a refusal, so stopping halfway would lose nodes.
  for (const auto& e : list) {
    if (e.kind == K::Product || e.kind == K::Invert) return false;
    if (e.kind == K::Sum && !ensure_sufficient_stack([&] { return negatable(e.children); }))
      return false;
  }
  return true;
}
// Pushes the minus down to the terms: the negation of 2px - f becomes -2px + f. Numbers flip their
// sign, a Negate is unwrapped, and a constant or function is wrapped in one.
std::optional<CalcNode> negate_nodes_impl(std::vector<CalcNode>& list) {
  if (!negatable(list)) return std::nullopt;
  std::vector<CalcNode> out;
  out.reserve(list.size());
  for (auto& e : list) {
    if (e.is_value()) {
      set_node_value(e, -node_value(e));
      out.push_back(std::move(e));
    } else if (e.kind == K::Sum) {
      // The result can be dereferenced without a test, since negatable() has already looked into
      // the nested sum.
      out.push_back(std::move(*negate_nodes(e.children)));
    } else if (e.kind == K::Negate) {
      out.push_back(std::move(e.children[0]));
    } else {
      out.push_back(op1(K::Negate, std::move(e)));
    }
  }
  if (out.size() == 1) return std::move(out[0]);
  return op(K::Sum, std::move(out));
}

// The terms of a sum (or the factors of a product), nested ones of the same
// kind taken in place, each simplified once. A nested sum's terms join the
// outer list before anything is simplified, so deep nesting is folded in one
// pass over all terms (a subtraction of a sum negates its terms as they
// come); a term that simplifies into a sum of its own is spliced as it is.
std::vector<CalcNode> flatten(std::vector<CalcNode> children, K kind) {
  // Works through a stack instead of recursing for nested nodes of the same kind. Children go on
  // in reverse, so they come off in written order. For a - (b - c) the list receives a, the
  // negated b, and then c, whose two minus signs cancel.
  std::vector<CalcNode> list;
  list.reserve(children.size());
  // The terms still to look at, the next one last.
  std::vector<CalcNode> pending;
  pending.reserve(children.size());
  for (auto it = children.rbegin(); it != children.rend(); ++it) pending.push_back(std::move(*it));
  children.clear();
  while (!pending.empty()) {
    CalcNode n = std::move(pending.back());
    pending.pop_back();
    if (n.kind == kind) {
      for (auto it = n.children.rbegin(); it != n.children.rend(); ++it)
        pending.push_back(std::move(*it));
      continue;
    }
    // Holds for sums alone: in a product, a minus in front of a factor is not a subtraction whose
    // terms could join the list.
    if (kind == K::Sum && n.kind == K::Negate) {
      CalcNode& inner = n.children[0];
      if (inner.kind == K::Negate) {
        pending.push_back(std::move(inner.children[0]));
        continue;
      }
      if (inner.kind == K::Sum) {
        for (auto it = inner.children.rbegin(); it != inner.children.rend(); ++it)
          pending.push_back(op1(K::Negate, std::move(*it)));
        continue;
      }
    }
    CalcNode s = simplify(std::move(n));
    // These children come from a simplified node, so they go straight to the result and not back
    // to the pending stack.
    if (s.kind == kind) {
      for (auto& c : s.children) list.push_back(std::move(c));
      continue;
    }
    list.push_back(std::move(s));
  }
  return list;
}

bool is_inverted_number(const CalcNode& n) {
  return n.kind == K::Invert && n.children[0].kind == K::Number;
}

// Folds in three passes: numbers with each other, a number into a sum, then pairs around the first
// value. For 2 * 3px / 4, flattening turns the division into 0.25, the first pass gives 0.5 and
// 3px, and the last gives 1.5px.
CalcNode simplify_product(std::vector<CalcNode> children) {
  std::vector<CalcNode> list = flatten(std::move(children), K::Product);
  // Numbers into the first number.
  {
    // The index of the first number in the kept list, or -1 before one is seen. A number whose
    // product would round stays as a factor of its own, and later numbers are still tried against
    // the first.
    int acc = -1;
    std::vector<CalcNode> kept;
    kept.reserve(list.size());
    for (auto& n : list) {
      if (n.kind != K::Number) {
        kept.push_back(std::move(n));
        continue;
      }
      if (acc < 0) {
        acc = static_cast<int>(kept.size());
        kept.push_back(std::move(n));
        continue;
      }
      double a = node_value(kept[acc]), b = node_value(n), r = a * b;
      if (product_ok(a, b, r))
        set_node_value(kept[acc], r);
      else
        kept.push_back(std::move(n));
    }
    list = std::move(kept);
  }
  // A number times a sum of values.
  if (list.size() == 2) {
    int num = list[0].kind == K::Number ? 0 : list[1].kind == K::Number ? 1 : -1;
    if (num >= 0 && list[1 - num].kind == K::Sum) {
      double n = node_value(list[num]);
      CalcNode& s = list[1 - num];
      // All or nothing: every term must be a value and multiply cleanly before one is changed,
      // since scaling some of them would alter the sum. 2 * (1px + 3%) becomes 2px + 6%, while a
      // sum with a function in it keeps its parentheses.
      bool all = !s.children.empty();
      for (const auto& c : s.children)
        if (!c.is_value() || !product_ok(node_value(c), n, node_value(c) * n)) all = false;
      if (all) {
        for (auto& c : s.children) set_node_value(c, node_value(c) * n);
        return std::move(s);
      }
    }
  }
  // Pairs with the first value (or inverted number).
  size_t b = list.size();
  // Factors in front of this position are constants, functions or operators that do not fold; they
  // keep their place.
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].is_value() || is_inverted_number(list[i])) {
      b = i;
      break;
    }
  if (b < list.size()) {
    std::vector<CalcNode> kept;
    kept.reserve(list.size());
    for (size_t h = 0; h <= b; ++h) kept.push_back(std::move(list[h]));
    for (size_t h = b + 1; h < list.size(); ++h) {
      CalcNode& x = kept[b];
      CalcNode& y = list[h];
      bool combined = false;
      // The result has to carry the unit of y, so y is given the product and takes the place of x,
      // as when 2 and 3px become 6px.
      if (x.kind == K::Number && y.is_value()) {
        double r = node_value(x) * node_value(y);
        if (product_ok(node_value(x), node_value(y), r)) {
          set_node_value(y, r);
          x = std::move(y);
          combined = true;
        }
      } else if ((x.kind == K::Dimension || x.kind == K::Percentage) && y.kind == K::Number) {
        double r = node_value(x) * node_value(y);
        if (product_ok(node_value(x), node_value(y), r)) {
          set_node_value(x, r);
          combined = true;
        }
      } else if (x.is_value() && is_inverted_number(y)) {
        // Catches divisions whose reciprocal was refused: for 9px / 3, 1 / 3 has too many places
        // and stays an Invert, but 9 / 3 is 3 and gives 3px.
        double q = node_value(x) / node_value(y.children[0]);
        if (quotient_ok(q)) {
          set_node_value(x, q);
          combined = true;
        }
      } else if (is_inverted_number(x) && y.is_value()) {
        double q = node_value(y) / node_value(x.children[0]);
        if (quotient_ok(q)) {
          set_node_value(y, q);
          x = std::move(y);
          combined = true;
        }
      } else if (is_inverted_number(x) && is_inverted_number(y)) {
        // Two divisors become one, so f / 3 / 7 turns into f / 21.
        double n = node_value(x.children[0]), m = node_value(y.children[0]), r = n * m;
        if (product_ok(n, m, r)) {
          set_node_value(x.children[0], r);
          combined = true;
        }
      }
      if (!combined) kept.push_back(std::move(y));
    }
    list = std::move(kept);
  }
  if (list.size() == 1) return std::move(list[0]);
  return op(K::Product, std::move(list));
}

// Says where in the term list the first dimension of a unit stands. The position is an index, so
// it must be corrected whenever a term is removed.
struct UnitEntry {
  std::string key;
  size_t pos;
};

UnitEntry* find_unit(std::vector<UnitEntry>& table, std::string_view key) {
  for (auto& e : table)
    if (e.key == key) return &e;
  return nullptr;
}

// Keeps table and list in step: with entries at 0, 2 and 3, removing 2 leaves 0 and 2. The
// position is passed by value because the caller reads it from an entry that is erased here.
void remove_term(std::vector<UnitEntry>& table, std::vector<CalcNode>& list, size_t pos) {
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(pos));
  for (size_t i = 0; i < table.size();) {
    if (table[i].pos == pos) {
      table.erase(table.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    if (table[i].pos > pos) --table[i].pos;
    ++i;
  }
}

// Joins units that convert exactly, and only when both occur in the sum: 1in + 4px becomes 100px,
// but 1in alone stays. The order of the steps lets results travel on: 1cm + 1mm + 1q becomes 11mm
// + 1q and then 45q.
void merge_units(std::vector<UnitEntry>& table, std::vector<CalcNode>& list) {
  struct Step {
    const char* from;
    const char* to;
    // How many of the second unit make one of the first. 0 marks dppx and x, which are equal and
    // simply added.
    double factor;
  };
  static const Step steps[] = {{"cm", "mm", 10}, {"mm", "q", 4},    {"cm", "q", 40},
                               {"in", "px", 96}, {"in", "pc", 6},   {"pc", "pt", 12},
                               {"pc", "px", 16}, {"s", "ms", 1000}, {"khz", "hz", 1000},
                               {"dppx", "x", 0}, {"x", "dpi", 96},  {"dpcm", "dpi", 2.54}};
  for (const Step& st : steps) {
    UnitEntry* src = find_unit(table, st.from);
    if (std::string_view(st.from) == "dppx" && src && !find_unit(table, "x")) {
      // dppx and x are the same unit; the shorter name may fold further.
      list[src->pos].unit_x = true;
      src->key = "x";
      continue;
    }
    UnitEntry* dst = find_unit(table, st.to);
    if (!src || !dst) continue;
    double a = node_value(list[src->pos]), b = node_value(list[dst->pos]);
    if (st.factor == 0) {
      double r = a + b;
      if (!sum_ok(a, b, r)) continue;
      set_node_value(list[dst->pos], r);
    } else {
      // Multiplies and adds with a single rounding, so the check on places is not tripped by an
      // error from the product in between.
      double r = std::fma(a, st.factor, b);
      if (decimal_places(r) >
          std::max(decimal_places(a), decimal_places(st.factor) + decimal_places(b)))
        continue;
      set_node_value(list[dst->pos], r);
    }
    remove_term(table, list, src->pos);
  }
}

// Keeps one running total for numbers, one for percentages and one per unit, each in the place of
// its first term: 1px + 2% + 3PX + 4% gives 4px and 6%. A sum that would round leaves the new term
// separate and the total unchanged.
CalcNode simplify_sum(std::vector<CalcNode> children) {
  std::vector<CalcNode> list = flatten(std::move(children), K::Sum);
  std::vector<UnitEntry> table;
  int num = -1, pct = -1;
  // Folded terms are dropped as the list is rebuilt, so a long sum folds in
  // linear time.
  std::vector<CalcNode> kept;
  kept.reserve(list.size());
  for (auto& n : list) {
    int* acc = nullptr;
    size_t target = 0;
    if (n.kind == K::Number || n.kind == K::Percentage) {
      acc = n.kind == K::Number ? &num : &pct;
      if (*acc < 0) {
        *acc = static_cast<int>(kept.size());
        kept.push_back(std::move(n));
        continue;
      }
      target = static_cast<size_t>(*acc);
    } else if (n.kind == K::Dimension) {
      std::string key = unit_key(n);
      UnitEntry* e = find_unit(table, key);
      if (!e) {
        table.push_back({key, kept.size()});
        kept.push_back(std::move(n));
        continue;
      }
      target = e->pos;
    } else {
      kept.push_back(std::move(n));
      continue;
    }
    double a = node_value(kept[target]), b = node_value(n), r = a + b;
    if (sum_ok(a, b, r))
      set_node_value(kept[target], r);
    else
      kept.push_back(std::move(n));
  }
  list = std::move(kept);
  // Removes terms and corrects the table but not the number and percentage indexes, so those two
  // must not be used from here on.
  merge_units(table, list);
  if (list.size() == 1) return std::move(list[0]);
  return op(K::Sum, std::move(list));
}

CalcNode simplify_impl(CalcNode n);
CalcNode simplify(CalcNode n) {
  return ensure_sufficient_stack([&] { return simplify_impl(std::move(n)); });
}
CalcNode simplify_impl(CalcNode n) {
  switch (n.kind) {
    case K::Sum:
      return simplify_sum(std::move(n.children));
    case K::Product:
      return simplify_product(std::move(n.children));
    // Products and inverses refuse the minus, so it stays around them and is written as a
    // subtraction when the sum is rebuilt.
    case K::Negate: {
      std::vector<CalcNode> one;
      one.push_back(simplify(std::move(n.children[0])));
      if (auto neg = negate_nodes(one)) return std::move(*neg);
      return op1(K::Negate, std::move(one[0]));
    }
    case K::Invert: {
      CalcNode c = simplify(std::move(n.children[0]));
      if (c.kind == K::Number) {
        // 1 / 4 becomes the number 0.25, which can fold with its neighbours. 1 / 3 and 1 / 0 keep
        // the Invert and are written as a division.
        double x = 1 / node_value(c);
        if (quotient_ok(x)) {
          set_node_value(c, x);
          return c;
        }
        return op1(K::Invert, std::move(c));
      }
      // The inverse of a / b is b / a. The factors are not folded here; inside a product,
      // flatten() splices them in and they fold there.
      if (c.kind == K::Product && c.children.size() == 2 && !c.children[0].is_operator() &&
          c.children[1].kind == K::Invert) {
        std::vector<CalcNode> out;
        out.push_back(std::move(c.children[1].children[0]));
        out.push_back(op1(K::Invert, std::move(c.children[0])));
        return op(K::Product, std::move(out));
      }
      if (c.kind == K::Invert) return std::move(c.children[0]);
      return op1(K::Invert, std::move(c));
    }
    default:
      return n;
  }
}

// ---- rebuilding; nullopt for a tree that has no written form

bool unit_less(const CalcNode& a, const CalcNode& b) {
  return unit_key(a) < unit_key(b);
}

// Puts numbers first, then percentages, then dimensions by unit, then the rest in list order. The
// first value that is not negative then moves to the front, so -5% + 2px is written 2px - 5%. The
// stable sort keeps terms of the same unit in order. The pointers refer into the list, which must
// not change while they are used.
std::vector<const CalcNode*> term_order(const std::vector<CalcNode>& list) {
  std::vector<const CalcNode*> out, dims;
  for (const auto& n : list)
    if (n.kind == K::Number) out.push_back(&n);
  for (const auto& n : list)
    if (n.kind == K::Percentage) out.push_back(&n);
  for (const auto& n : list)
    if (n.kind == K::Dimension) dims.push_back(&n);
  std::stable_sort(dims.begin(), dims.end(),
                   [](const CalcNode* a, const CalcNode* b) { return unit_less(*a, *b); });
  out.insert(out.end(), dims.begin(), dims.end());
  for (const auto& n : list)
    if (!n.is_value()) out.push_back(&n);
  for (size_t i = 0; i < out.size(); ++i)
    if (out[i]->is_value() && !negative(node_value(*out[i]))) {
      const CalcNode* first = out[i];
      out.erase(out.begin() + static_cast<std::ptrdiff_t>(i));
      out.insert(out.begin(), first);
      break;
    }
  return out;
}

// Whether the rebuilding below succeeds: it is only run then, since it takes
// the leaves out of the sum they were read from.
bool product_writable(const CalcNode& n);
bool value_writable(const CalcNode& n);
// Mirrors the conditions under which to_sum() gives up. The two must change together: if this one
// accepted a tree that to_sum() refuses, leaves would already be gone and the caller would stop
// with an internal error.
bool sum_writable_impl(const CalcNode& n) {
  if (n.kind != K::Sum) return product_writable(n);
  auto order = term_order(n.children);
  for (size_t i = 0; i < order.size(); ++i) {
    const CalcNode& c = *order[i];
    if (c.kind == K::Sum || c.kind == K::Invert) return false;
    if (c.kind == K::Negate) {
      // A negated term needs something in front of it, as a rebuilt sum does not open with a minus
      // operator.
      if (i == 0 || !product_writable(c.children[0])) return false;
    } else if (!product_writable(c)) {
      return false;
    }
  }
  return true;
}
bool sum_writable(const CalcNode& n) {
  return ensure_sufficient_stack([&] { return sum_writable_impl(n); });
}
bool value_writable(const CalcNode& n) {
  if (!n.is_operator()) return true;
  return n.kind == K::Sum && sum_writable(n);
}
bool product_writable(const CalcNode& n) {
  if (n.kind == K::Negate || n.kind == K::Invert) return false;
  if (n.kind != K::Product) return value_writable(n);
  auto order = term_order(n.children);
  for (size_t i = 0; i < order.size(); ++i) {
    const CalcNode* c = order[i];
    if (c->kind == K::Negate) return false;
    if (c->kind == K::Invert) {
      // An inverse is written as a division by its child, which needs a factor to its left.
      if (i == 0) return false;
      c = &c->children[0];
    }
    bool ok = c->kind == K::Product ? ensure_sufficient_stack([&] { return product_writable(*c); })
                                    : value_writable(*c);
    if (!ok) return false;
  }
  return true;
}

// The spans of a sum that an earlier rebuild made (reserved positions):
// the rebuild of that sum takes them again before it asks for new ones, so a
// sum simplified round after round uses about as many as one rebuild (a
// compilation has a bounded number of them).
thread_local std::vector<Span>* t_reusable_spans = nullptr;

Span fresh_span() {
  if (t_reusable_spans && !t_reusable_spans->empty()) {
    Span s = t_reusable_spans->back();
    t_reusable_spans->pop_back();
    return s;
  }
  return dummy_with_cmt();
}

// Only spans at reserved positions are collected; the others belong to source text. Functions are
// not searched, because they are moved into the new sum whole and their spans stay in use.
void collect_made_spans(const CalcSum& sum, std::vector<Span>& out) {
  auto take = [&](Span s) {
    if (s.lo.is_reserved()) out.push_back(s);
  };
  take(sum.span);
  for (const auto& item : sum.expressions) {
    if (item.is_operator()) {
      take(item.operator_().span);
      continue;
    }
    const CalcProduct& p = item.product();
    take(p.span);
    for (const auto& pi : p.expressions) {
      if (pi.is_operator()) {
        take(pi.operator_().span);
      } else if (pi.value().is_sum()) {
        ensure_sufficient_stack([&] { collect_made_spans(pi.value().sum(), out); });
      }
    }
  }
}

CalcOperator make_operator(CalcOperatorKind k) {
  CalcOperator o;
  o.span = fresh_span();
  o.value = k;
  return o;
}

std::optional<CalcSum> to_sum(const CalcNode& n);

std::optional<CalcValue> to_value(const CalcNode& n) {
  if (!n.is_operator()) return written_leaf(n);
  if (n.kind == K::Sum) {
    auto s = to_sum(n);
    if (!s) return std::nullopt;
    return CalcValue::make_sum(std::move(*s));
  }
  return std::nullopt;
}

// The first factor stands alone and later ones follow a * or /. An Invert supplies the / and its
// child is what gets written, so f and Invert(g) become f / g.
std::optional<CalcProduct> to_product(const CalcNode& n) {
  CalcProduct p;
  p.span = fresh_span();
  if (n.kind == K::Negate || n.kind == K::Invert) return std::nullopt;
  if (n.kind != K::Product) {
    auto v = to_value(n);
    if (!v) return std::nullopt;
    p.expressions.push_back(CalcProductItem(std::move(*v)));
    return p;
  }
  auto order = term_order(n.children);
  for (size_t i = 0; i < order.size(); ++i) {
    const CalcNode& c = *order[i];
    if (c.kind == K::Negate) return std::nullopt;
    const CalcNode* written = &c;
    if (i > 0) {
      bool inv = c.kind == K::Invert;
      p.expressions.push_back(CalcProductItem(
          make_operator(inv ? CalcOperatorKind::Divide : CalcOperatorKind::Multiply)));
      if (inv) written = &c.children[0];
    } else if (c.kind == K::Invert) {
      return std::nullopt;
    }
    std::optional<CalcValue> v;
    if (written->kind == K::Product) {
      // A parenthesised product.
      CalcSum s;
      // The parentheses need a sum of one term around the product. Without them f / (g * h) would
      // read back as f / g * h.
      s.span = fresh_span();
      auto inner = to_product(*written);
      if (!inner) return std::nullopt;
      s.expressions.push_back(CalcSumItem(std::move(*inner)));
      v = CalcValue::make_sum(std::move(s));
    } else {
      v = to_value(*written);
    }
    if (!v) return std::nullopt;
    p.expressions.push_back(CalcProductItem(std::move(*v)));
  }
  return p;
}

std::optional<CalcSum> to_sum_impl(const CalcNode& n);
std::optional<CalcSum> to_sum(const CalcNode& n) {
  return ensure_sufficient_stack([&] { return to_sum_impl(n); });
}
std::optional<CalcSum> to_sum_impl(const CalcNode& n) {
  CalcSum s;
  s.span = fresh_span();
  // The tree may have folded down to a single value or product, which still needs a sum with one
  // term to hold it.
  if (n.kind != K::Sum) {
    auto p = to_product(n);
    if (!p) return std::nullopt;
    s.expressions.push_back(CalcSumItem(std::move(*p)));
    return s;
  }
  auto order = term_order(n.children);
  for (size_t i = 0; i < order.size(); ++i) {
    const CalcNode& c = *order[i];
    if (c.kind == K::Sum || c.kind == K::Invert) return std::nullopt;
    std::optional<CalcProduct> p;
    if (i == 0) {
      if (c.kind == K::Negate) return std::nullopt;
      p = to_product(c);
    } else if (c.is_value() && negative(node_value(c))) {
      CalcNode flipped;
      flipped.kind = c.kind;
      flipped.leaf = c.leaf;
      flipped.number = c.number;
      flipped.folded = c.folded;
      flipped.unit_x = c.unit_x;
      set_node_value(flipped, -node_value(c));
      s.expressions.push_back(CalcSumItem(make_operator(CalcOperatorKind::Minus)));
      p = to_product(flipped);
    } else if (c.kind == K::Negate) {
      s.expressions.push_back(CalcSumItem(make_operator(CalcOperatorKind::Minus)));
      p = to_product(c.children[0]);
    } else {
      s.expressions.push_back(CalcSumItem(make_operator(CalcOperatorKind::Plus)));
      p = to_product(c);
    }
    if (!p) return std::nullopt;
    s.expressions.push_back(CalcSumItem(std::move(*p)));
  }
  return s;
}

}  // namespace

// Counts the digits after the point in the shortest fixed text that reads back as the same double:
// 0.25 has 2, 3 has 0 and 1e-7 has 7. The buffer has room for the extremes, about 309 digits for
// the largest double and 324 places for the smallest.
unsigned decimal_places(double v) {
  if (!std::isfinite(v)) return 0;
  char buf[400];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  std::string_view s(buf, static_cast<size_t>(r.ptr - buf));
  size_t dot = s.find('.');
  return dot == std::string_view::npos ? 0 : static_cast<unsigned>(s.size() - dot - 1);
}

double scale_decimal(double v, int shift) {
  if (!std::isfinite(v) || v == 0.0) return v;
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  std::string_view s(buf, static_cast<size_t>(r.ptr - buf));
  size_t e = s.find('e');
  int exp = 0;
  // The text has an explicit plus sign on the exponent, which from_chars does not accept, so it is
  // stepped over.
  std::from_chars(s.data() + e + 1 + (s[e + 1] == '+'), s.data() + s.size(), exp);
  std::string text(s.substr(0, e));
  text += 'e';
  text += std::to_string(exp + shift);
  double out = 0;
  auto read = std::from_chars(text.data(), text.data() + text.size(), out);
  // The reader reports a result outside the range of a double as an error; multiplying then gives
  // the matching infinity or zero.
  if (read.ec != std::errc()) return v * std::pow(10.0, shift);
  return out;
}

// The tree points into the given sum, so the sum has to stay intact until the rebuild. Whether the
// tree can be written is settled first, because to_sum() empties the leaves and leaves no way
// back.
CalcSum simplify_calc_sum(CalcSum& sum) {
  CalcNode simple = simplify(sum_to_node(sum));
  // A tree with no written form keeps the sum as it was.
  if (!sum_writable(simple)) return std::move(sum);
  std::vector<Span> spans;
  // Must come before the rebuild, which moves values out of the sum being searched.
  collect_made_spans(sum, spans);
  t_reusable_spans = &spans;
  // Clears the pointer on every way out of the function; otherwise it would outlive the local
  // vector and the next fresh_span() would read freed memory.
  struct Reset {
    ~Reset() { t_reusable_spans = nullptr; }
  } reset;
  auto out = to_sum(simple);
  if (!out)
    internal_error(
        "internal error: entered unreachable code: Cannot transform sum children into CalcProduct");
  return std::move(*out);
}

}  // namespace quarn::css
