// Rule lists: empty rules, repeated declarations, overridden named at-rules
// and merges of neighbouring rules, repeated until a run removes nothing.
#include <map>

#include <optional>
#include <string>
#include <utility>
#include <vector>
#include "absl/container/flat_hash_set.h"
#include "absl/container/inlined_vector.h"

#include "fingerprint.h"
#include "util.h"
#include "walk.h"

namespace quarn::css {

namespace {

bool declared(const NamespacePrefix& p, const std::vector<Atom>& prefixes) {
  if (!p.namespace_ || !p.namespace_->is_named()) return true;
  Atom name = p.namespace_->named().name.value;
  for (Atom a : prefixes)
    if (a == name) return true;
  return false;
}

bool blocks_selector_join(const CompoundSelector& c, const std::vector<Atom>& prefixes) {
  if (c.type_selector) {
    const TypeSelector& t = *c.type_selector;
    const auto& prefix = t.is_tag_name() ? t.tag_name().name.prefix : t.universal().prefix;
    if (prefix && !declared(*prefix, prefixes)) return true;
  }
  for (const auto& s : c.subclass_selectors) {
    if (s.is_pseudo_class() || s.is_pseudo_element()) return true;
    if (s.is_attribute()) {
      const AttributeSelector& a = s.attribute();
      if (a.modifier) return true;
      if (a.name.prefix && !declared(*a.name.prefix, prefixes)) return true;
    }
  }
  return false;
}

bool blocks_selector_join(const ComplexSelector& c, const std::vector<Atom>& prefixes) {
  for (const auto& part : c.children)
    if (part.is_compound_selector() && blocks_selector_join(part.compound_selector(), prefixes))
      return true;
  return false;
}

}  // namespace

bool blocks_selector_join(const QualifiedRulePrelude& p, const std::vector<Atom>& prefixes) {
  if (p.is_selector_list()) {
    for (const auto& c : p.selector_list().children)
      if (blocks_selector_join(c, prefixes)) return true;
  } else if (p.is_relative_selector_list()) {
    for (const auto& r : p.relative_selector_list().children)
      if (blocks_selector_join(r.selector, prefixes)) return true;
  }
  return false;
}

namespace {

using Key = std::pair<std::string, std::string>;

std::optional<Key> named_key(const AtRule& r) {
  if (!r.prelude) return std::nullopt;
  if (r.prelude->is_keyframes_prelude()) {
    const KeyframesName& n = r.prelude->keyframes_prelude();
    std::string name = r.name.is_ident() ? r.name.ident().value.to_string()
                                         : "--" + r.name.dashed_ident().value.to_string();
    if (n.is_custom_ident()) return Key{name, "k:" + n.custom_ident().value.to_string()};
    if (n.is_str()) return Key{name, "k:" + n.str().value.to_string()};
    return std::nullopt;
  }
  if (r.prelude->is_counter_style_prelude())
    return Key{r.prelude->counter_style_prelude().value.to_string(), ""};
  return std::nullopt;
}

Span join(Span a, Span b) {
  BytePos lo = a.lo < b.lo ? a.lo : b.lo;
  BytePos hi = a.hi < b.hi ? b.hi : a.hi;
  return Span(lo, hi);
}

bool eq_values(const Vec<ComponentValue>& a, const Vec<ComponentValue>& b) {
  if (a.size() != b.size()) return false;
  for (uint32_t i = 0; i < a.size(); ++i)
    if (!eq_ignore_span(a[i], b[i])) return false;
  return true;
}

// The fingerprints of the candidate's selectors, kept while a chain of joins
// grows its prelude.
struct PreludeIndex {
  bool valid = false;
  absl::flat_hash_set<uint64_t> prints;
};

// The selectors of the later rule that repeat one before them go. Both
// lists were deduplicated when they were visited, so only the later part is
// compared: a chain of joins stays quadratic at worst, not cubic.
template <class T>
void dedupe_tail(Vec<T>& list, uint32_t from, PreludeIndex& index) {
  if (!index.valid) {
    index.prints.clear();
    for (uint32_t i = 0; i < from; ++i) index.prints.insert(fingerprint(list[i]));
    index.valid = true;
  }
  std::vector<bool> drop(list.size(), false);
  bool any = false;
  for (uint32_t j = from; j < list.size(); ++j) {
    uint64_t p = fingerprint(list[j]);
    if (!index.prints.insert(p).second) {
      for (uint32_t i = 0; i < j; ++i)
        if (!drop[i] && eq_ignore_span(list[i], list[j])) {
          drop[j] = any = true;
          break;
        }
    }
  }
  if (!any) return;
  retain(list, [&](uint32_t j) { return !drop[j]; });
}

// Appends one by one: the list grows geometrically, so a chain of merges
// does not copy the growing list at every step.
template <class T>
void append_all(Vec<T>& to, Vec<T>&& from) {
  for (auto& v : from) to.push_back(std::move(v));
  from.clear();
}

SimpleBlock merge_simple_blocks(SimpleBlock& left, SimpleBlock& right) {
  SimpleBlock out;
  out.span = join(left.span, right.span);
  out.name = left.name;
  out.value = std::move(left.value);
  append_all(out.value, std::move(right.value));
  return out;
}

// The specificity all selectors of a prelude share, packed (nesting
// selectors, ids, classes and attributes, types), or kMixed. The selectors
// that may join hold no pseudo-classes, so these counts are all there is.
constexpr uint64_t kMixed = ~uint64_t{0};

uint64_t specificity(const ComplexSelector& c, bool relative) {
  uint64_t nest = 0, ids = 0, classes = 0, types = 0;
  for (const auto& part : c.children) {
    if (!part.is_compound_selector()) continue;
    const CompoundSelector& s = part.compound_selector();
    if (s.nesting_selector) ++nest;
    if (s.type_selector && s.type_selector->is_tag_name()) ++types;
    for (const auto& sub : s.subclass_selectors) {
      if (sub.is_id())
        ++ids;
      else if (sub.is_pseudo_element())
        ++types;
      else
        ++classes;
    }
  }
  // A relative selector without `&` stands after an implied one.
  if (relative && nest == 0) nest = 1;
  auto clamp = [](uint64_t x) { return x > 0xffff ? uint64_t{0xffff} : x; };
  return clamp(nest) << 48 | clamp(ids) << 32 | clamp(classes) << 16 | clamp(types);
}

uint64_t shared_specificity(const QualifiedRulePrelude& p) {
  std::optional<uint64_t> all;
  auto take = [&](uint64_t x) {
    if (all && *all != x) return false;
    all = x;
    return true;
  };
  if (p.is_selector_list()) {
    for (const auto& c : p.selector_list().children)
      if (!take(specificity(c, false))) return kMixed;
  } else if (p.is_relative_selector_list()) {
    for (const auto& r : p.relative_selector_list().children)
      if (!take(specificity(r.selector, true))) return kMixed;
  } else {
    return kMixed;
  }
  return all ? *all : kMixed;
}

// A block with nested rules gives them `&`, which stands for :is() of the
// whole selector list and takes the highest specificity in it.
bool has_nested_rules(const SimpleBlock& b) {
  for (const auto& v : b.value)
    if (v.is_qualified_rule() || v.is_at_rule()) return true;
  return false;
}

// What the merge tests read of a qualified rule, worked out once and kept
// while the rule stays as it is (across the runs of compress_list too): its
// prelude's blocking pseudo-selectors and the fingerprints of its block and
// prelude. A neighbour pair compares in full only when the fingerprints meet.
struct RuleFacts {
  int8_t blocked = -1;  // blocks_selector_join of the prelude; -1 unknown
  bool block_known = false;
  bool prelude_known = false;
  bool specificity_known = false;
  uint64_t block_print = 0;
  uint64_t prelude_print = 0;
  uint64_t specificity_print = 0;

  bool is_blocked(const QualifiedRule& r, const std::vector<Atom>& prefixes) {
    if (blocked < 0) blocked = blocks_selector_join(r.prelude, prefixes) ? 1 : 0;
    return blocked == 1;
  }
  uint64_t specificity(const QualifiedRule& r) {
    if (!specificity_known) {
      specificity_print = shared_specificity(r.prelude);
      specificity_known = true;
    }
    return specificity_print;
  }
  uint64_t block(const QualifiedRule& r) {
    if (!block_known) {
      block_print = fingerprint(r.block);
      block_known = true;
    }
    return block_print;
  }
  uint64_t prelude(const QualifiedRule& r) {
    if (!prelude_known) {
      prelude_print = fingerprint(r.prelude);
      prelude_known = true;
    }
    return prelude_print;
  }
};

// Blocks that a merge joins are compressed by the caller after its run, once,
// not after every merge of a chain. `facts` describes the merged rule.
struct Merged {
  QualifiedRule rule;
  bool joined_blocks;
  RuleFacts facts;
};

std::optional<Merged> try_merge_qualified_rules(QualifiedRule& left, RuleFacts& lf,
                                                QualifiedRule& right, RuleFacts& rf,
                                                PreludeIndex& index,
                                                const std::vector<Atom>& prefixes) {
  bool lists = left.prelude.is_selector_list() && right.prelude.is_selector_list();
  bool relative =
      left.prelude.is_relative_selector_list() && right.prelude.is_relative_selector_list();
  if (!lists && !relative) return std::nullopt;
  Span span = join(left.span, right.span);
  if (!lf.is_blocked(left, prefixes) && !rf.is_blocked(right, prefixes) &&
      lf.block(left) == rf.block(right) && eq_ignore_span(left.block, right.block) &&
      (!has_nested_rules(left.block) ||
       (lf.specificity(left) != kMixed && lf.specificity(left) == rf.specificity(right)))) {
    QualifiedRule out;
    out.span = span;
    if (lists) {
      SelectorList l;
      l.span = join(left.prelude.selector_list().span, right.prelude.selector_list().span);
      l.children = std::move(left.prelude.selector_list().children);
      uint32_t from = l.children.size();
      append_all(l.children, std::move(right.prelude.selector_list().children));
      dedupe_tail(l.children, from, index);
      out.prelude = QualifiedRulePrelude(std::move(l));
    } else {
      RelativeSelectorList l;
      l.span = join(left.prelude.relative_selector_list().span,
                    right.prelude.relative_selector_list().span);
      l.children = std::move(left.prelude.relative_selector_list().children);
      uint32_t from = l.children.size();
      append_all(l.children, std::move(right.prelude.relative_selector_list().children));
      dedupe_tail(l.children, from, index);
      out.prelude = QualifiedRulePrelude(std::move(l));
    }
    // Both rules were visited already: their parts are rewritten as far as
    // they go, so only what the join creates is looked at again. The block
    // is the left one; the joined selectors come from two unblocked preludes.
    out.block = std::move(left.block);
    RuleFacts facts;
    facts.blocked = 0;
    facts.block_known = lf.block_known;
    facts.block_print = lf.block_print;
    facts.specificity_known = lf.specificity_known;
    facts.specificity_print = lf.specificity_print;
    return Merged{std::move(out), false, facts};
  }
  if (lf.prelude(left) == rf.prelude(right) && eq_ignore_span(left.prelude, right.prelude)) {
    QualifiedRule out;
    out.span = span;
    out.prelude = std::move(left.prelude);
    out.block = merge_simple_blocks(left.block, right.block);
    RuleFacts facts;
    facts.blocked = lf.blocked;
    facts.prelude_known = lf.prelude_known;
    facts.prelude_print = lf.prelude_print;
    facts.specificity_known = lf.specificity_known;
    facts.specificity_print = lf.specificity_print;
    return Merged{std::move(out), true, facts};
  }
  return std::nullopt;
}

bool is_mergeable_at_rule(const AtRule& r) {
  if (!r.name.is_ident()) return false;
  std::string_view n = r.name.ident().value.str();
  return n == "media" || n == "supports" || n == "container" || n == "layer" || n == "nest";
}

std::optional<AtRule> try_merge_at_rules(AtRule& left, AtRule& right) {
  if (left.prelude.has_value() != right.prelude.has_value()) return std::nullopt;
  // Each @layer without a name is a layer of its own.
  if (!left.prelude && left.name.is_ident() && left.name.ident().value.str() == "layer")
    return std::nullopt;
  if (left.prelude && !eq_ignore_span(*left.prelude, *right.prelude)) return std::nullopt;
  if (!left.block || !right.block) return std::nullopt;
  AtRule out;
  out.span = Span(left.span.lo, right.span.lo);
  out.name = clone(left.name);
  out.prelude = std::move(left.prelude);
  out.block = merge_simple_blocks(*left.block, *right.block);
  return out;
}

bool same_declaration_name(const Declaration& a, const Declaration& b) {
  if (a.name.is_ident() != b.name.is_ident()) return false;
  if (a.name.is_ident()) return eq_ascii_ci(a.name.ident().value.str(), b.name.ident().value.str());
  return a.name.dashed_ident().value == b.name.dashed_ident().value;
}

// An empty @layer block still places its layer in the layer order, and the
// last @keyframes of a name wins even when it is empty: both stay (an earlier
// keyframes rule of the same name still goes, by the name counts).
bool keeps_empty_block(const AtRule& r) {
  if (r.prelude && r.prelude->is_keyframes_prelude()) return true;
  return r.name.is_ident() && r.name.ident().value.str() == "layer";
}

bool is_statement_first(const AtRule& r) {
  if (!r.name.is_ident() || r.block) return false;
  std::string_view n = r.name.ident().value.str();
  return n == "import" || n == "namespace";
}

// Accessors shared by the two list kinds.
template <class T>
QualifiedRule* qualified(T& e) {
  return e.get_qualified_rule();
}
template <class T>
AtRule* at_rule(T& e) {
  return e.get_at_rule();
}
Declaration* declaration(Rule&) {
  return nullptr;
}
Declaration* declaration(ComponentValue& e) {
  return e.get_declaration();
}
KeyframeBlock* keyframe_block(Rule&) {
  return nullptr;
}
KeyframeBlock* keyframe_block(ComponentValue& e) {
  return e.get_keyframe_block();
}

template <class T>
void compress_list(CompressorWalk& walk, Vec<T>& list, bool in_block, size_t prints_from) {
  // Kept across runs: a second run mostly meets the pairs of the first again.
  // Most lists are short blocks: no allocation for them.
  absl::InlinedVector<RuleFacts, 8> facts(list.size());
  {
    // The prints taken at the visit, in the list's order; a rule without
    // one (none was taken, or another rule's stands first) computes its own.
    const std::vector<RulePrint>& prints = walk.rule_prints;
    size_t k = prints_from;
    for (uint32_t j = 0; j < list.size() && k < prints.size(); ++j) {
      const QualifiedRule* q = qualified(list[j]);
      if (!q) continue;
      for (size_t at = k; at < prints.size() && at < k + 4; ++at) {
        if (prints[at].rule != q) continue;
        facts[j].block_known = facts[j].prelude_known = true;
        facts[j].blocked = prints[at].blocked ? 1 : 0;
        facts[j].block_print = prints[at].block;
        facts[j].prelude_print = prints[at].prelude;
        k = at + 1;
        break;
      }
    }
  }
  for (;;) {
    absl::InlinedVector<bool, 32> remove(list.size(), false);
    bool any = false;
    // An @import or @namespace after another rule is ignored: the rules in
    // front of the last one stay, empty or overridden, so that none of
    // them starts to apply (concatenated sheets have such rules).
    uint32_t keep_before = 0;
    if (!in_block)
      for (uint32_t j = 0; j < list.size(); ++j)
        if (AtRule* a = at_rule(list[j]); a && is_statement_first(*a)) keep_before = j + 1;
    std::map<Key, int> counts;
    int cand = -1;
    PreludeIndex cand_index;  // of the candidate's prelude once known
    std::vector<std::pair<SimpleBlock*, uint32_t>> pending;
    for (uint32_t j = 0; j < list.size(); ++j) {
      T& e = list[j];
      if (QualifiedRule* q = qualified(e)) {
        if (q->block.value.empty()) {
          if (j >= keep_before) remove[j] = any = true;
          continue;
        }
        bool merged_here = false;
        if (cand >= 0) {
          if (QualifiedRule* left = qualified(list[cand])) {
            if (auto merged = try_merge_qualified_rules(*left, facts[cand], *q, facts[j],
                                                        cand_index, walk.declared_prefixes)) {
              list[j] = T(std::move(merged->rule));
              facts[j] = merged->facts;
              remove[cand] = any = true;
              merged_here = true;
              if (merged->joined_blocks) pending.emplace_back(&qualified(list[j])->block, j);
            }
          }
        }
        cand = static_cast<int>(j);
        if (!merged_here) cand_index.valid = false;
      } else if (AtRule* a = at_rule(e)) {
        bool empty_block = a->block && a->block->value.empty() && !keeps_empty_block(*a);
        if (empty_block && j >= keep_before &&
            (in_block || (a->name.is_ident() && a->name.ident().value.str() != "color-profile"))) {
          remove[j] = any = true;
          continue;
        }
        bool m = is_mergeable_at_rule(*a);
        if (m && cand >= 0) {
          if (AtRule* left = at_rule(list[cand])) {
            if (auto merged = try_merge_at_rules(*left, *a)) {
              list[j] = T(std::move(*merged));
              remove[cand] = any = true;
              pending.emplace_back(&*at_rule(list[j])->block, j);
            }
          }
        }
        if (!m) {
          if (auto key = named_key(*at_rule(list[j]))) ++counts[*key];
        }
        cand = m ? static_cast<int>(j) : -1;
        cand_index.valid = false;
      } else if (Declaration* d = declaration(e)) {
        if (cand >= 0) {
          if (Declaration* left = declaration(list[cand])) {
            if (same_declaration_name(*left, *d) && eq_values(left->value, d->value)) {
              // The cascade's winner stays: an important declaration is not
              // overridden by a later normal one.
              if (left->important && !d->important) {
                remove[j] = any = true;
                continue;
              }
              remove[cand] = any = true;
            }
          }
        }
        cand = static_cast<int>(j);
        cand_index.valid = false;
      } else if (KeyframeBlock* k = keyframe_block(e)) {
        if (k->block.value.empty()) remove[j] = any = true;
        cand = -1;
      } else {
        cand = -1;
      }
    }
    // Blocks that merges joined: once each, after the run (a block merged
    // again later was emptied into the newer one).
    for (auto [b, j] : pending) {
      if (!b->value.empty()) compress_component_value_list(walk, b->value, walk.rule_prints.size());
      facts[j].block_known = false;
    }
    if (!counts.empty()) {
      for (uint32_t j = 0; j < list.size(); ++j) {
        AtRule* a = at_rule(list[j]);
        if (!a || remove[j]) continue;
        auto key = named_key(*a);
        if (!key) continue;
        auto it = counts.find(*key);
        if (it == counts.end()) continue;
        if (it->second >= 2) {
          --it->second;
          if (j >= keep_before) remove[j] = any = true;
        }
      }
    }
    if (!any) return;
    uint32_t kept = 0;
    retain(list, [&](uint32_t j) {
      if (remove[j]) return false;
      facts[kept++] = facts[j];
      return true;
    });
    facts.resize(kept);
  }
}

}  // namespace

void compress_rule_list(CompressorWalk& walk, Vec<Rule>& rules, size_t prints_from) {
  compress_list(walk, rules, false, prints_from);
}

void compress_component_value_list(CompressorWalk& walk, Vec<ComponentValue>& values,
                                   size_t prints_from) {
  compress_list(walk, values, true, prints_from);
}

}  // namespace quarn::css
