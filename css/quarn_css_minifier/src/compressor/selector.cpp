// Selectors: repeated selectors, structural pseudo-classes, legacy
// pseudo-elements and An+B arguments.
#include <vector>

#include "fingerprint.h"
#include "util.h"

namespace quarn::css {

namespace {

// Drops the items that repeated_positions reports, comparing without spans so that copies from
// different places in the source count as equal: `a,b,a` becomes `a,b`.
template <class T>
void dedupe(Vec<T>& list) {
  if (list.size() < 2) return;
  std::vector<uint32_t> marked =
      repeated_positions(list, [](const T& a, const T& b) { return eq_ignore_span(a, b); });
  if (marked.empty()) return;
  // `m` advances in step with the rising index from retain, so the marked positions must be in
  // ascending order; one out of order would never match and would block those after it.
  size_t m = 0;
  retain(list, [&](uint32_t i) {
    if (m < marked.size() && marked[m] == i) {
      ++m;
      return false;
    }
    return true;
  });
}

}  // namespace

void dedupe_selector_list(SelectorList& l) {
  dedupe(l.children);
}
void dedupe_forgiving_selector_list(ForgivingSelectorList& l) {
  dedupe(l.children);
}
void dedupe_relative_selector_list(RelativeSelectorList& l) {
  dedupe(l.children);
}
void dedupe_forgiving_relative_selector_list(ForgivingRelativeSelectorList& l) {
  dedupe(l.children);
}

// Names are matched in lower case only, so they must already be lowered when this runs.
void compress_subclass_selector(SubclassSelector& sel) {
  if (sel.is_pseudo_class()) {
    PseudoClassSelector& p = sel.pseudo_class();
    std::string_view n = p.name.value.str();
    const char* to = n == "nth-child"          ? "first-child"
                     : n == "nth-last-child"   ? "last-child"
                     : n == "nth-of-type"      ? "first-of-type"
                     : n == "nth-last-of-type" ? "last-of-type"
                                               : nullptr;
    if (!to || !p.children || p.children->size() != 1 || !(*p.children)[0].is_an_plus_b()) return;
    const AnPlusB& ab = (*p.children)[0].an_plus_b();
    if (!ab.is_an_plus_b_notation()) return;
    const AnPlusBNotation& nt = ab.an_plus_b_notation();
    // `a` must be absent, not zero: `0n+1` qualifies only once compress_an_plus_b has dropped its
    // zero step.
    if (nt.a || !nt.b || *nt.b != 1) return;
    p.name = make_ident(p.name.span, to);
    p.children.reset();
    return;
  }
  if (sel.is_pseudo_element()) {
    PseudoElementSelector& p = sel.pseudo_element();
    std::string_view n = p.name.value.str();
    if (n != "after" && n != "before" && n != "first-line" && n != "first-letter") return;
    PseudoClassSelector pc;
    pc.span = p.span;
    pc.name = clone(p.name);
    // The name is cloned first because this assignment replaces the node that `p` refers to.
    sel = SubclassSelector(std::move(pc));
  }
}

void compress_an_plus_b(Compressor& c, AnPlusB& v) {
  if (v.is_ident()) {
    Ident& id = v.ident();
    id.value = lower_atom(id.value);
    id.raw.reset();
    c.test_text(id.value.str());
    if (id.value.str() == "even") {
      AnPlusBNotation n;
      n.span = id.span;
      n.a = 2;
      v = AnPlusB(std::move(n));
    }
    return;
  }
  AnPlusBNotation& n = v.an_plus_b_notation();
  auto clear = [&] {
    n.a_raw.reset();
    n.b_raw.reset();
  };
  // Positions start at 1, so `2n-3` (-3, -1, 1, 3...) selects the same items as `odd`, while
  // `2n+3` skips the first and stays. In C++ -3 % 2 is -1, hence the test against 0.
  if (n.a && *n.a == 2 && n.b && (*n.b == 1 || (*n.b < 0 && *n.b % 2 != 0))) {
    v = AnPlusB(make_ident(n.span, "odd"));
  } else if (n.a && *n.a == 2 && n.b && *n.b < 0 && *n.b % 2 == 0) {
    n.b.reset();
    clear();
  } else if (n.a && *n.a == 0 && n.b) {
    // `0n+3` becomes `3`; `0n+0` also lands here and keeps its `b` of 0.
    n.a.reset();
    clear();
  } else if (n.b && *n.b == 0 && n.a) {
    n.b.reset();
    clear();
  }
}

}  // namespace quarn::css
