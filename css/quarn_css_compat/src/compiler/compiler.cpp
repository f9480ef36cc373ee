// The compatibility compiler's walk and its nested-rule flattening.
#include "quarn/common/stack_guard.h"
#include "quarn/css/ast/visit.h"
#include "quarn/css/compat/compat.h"
#include "walk.h"

namespace quarn::css {

// ---------------------------------------------------------------- nesting

namespace {

bool has_nesting_selector(const ComplexSelector& c) {
  for (const auto& part : c.children)
    if (part.is_compound_selector() && part.compound_selector().nesting_selector) return true;
  return false;
}

void push_parts(Vec<ComplexSelectorChildren>& out, const ComplexSelector& c) {
  for (const auto& part : c.children) out.push_back(clone(part));
}

ComplexSelector replace_in(const ComplexSelector& p, const SelectorList& parents,
                           const ComplexSelector& r);

// The parts of p with its last compound merged with k.
void replace_nesting_selector(Vec<ComplexSelectorChildren>& out, const ComplexSelector& p,
                              const SelectorList& parents, const CompoundSelector& k) {
  // Parts before p's last compound are copied unchanged, and that compound alone takes on what k
  // adds: p `.x .a` with k `&.b` gives `.x .a.b`.
  uint32_t n = p.children.size();
  for (uint32_t i = 0; i + 1 < n; ++i) out.push_back(clone(p.children[i]));
  if (n == 0 || !p.children[n - 1].is_compound_selector()) {
    if (n) out.push_back(clone(p.children[n - 1]));
    return;
  }
  CompoundSelector merged = clone(p.children[n - 1].compound_selector());
  // Under `.a`, `div&` gives `div.a`: the type has its own slot in front of the subclass
  // selectors.
  if (k.type_selector) merged.type_selector = clone(*k.type_selector);
  for (const auto& sub : k.subclass_selectors) {
    SubclassSelector copy = clone(sub);
    // An `&` in a pseudo-class argument stands for the whole parent list, not just p, so one entry
    // becomes one per parent. Under `.a, .b`, `&:is(.c &)` gives `.a:is(.c .a, .c .b)` when p is
    // `.a`.
    if (copy.is_pseudo_class() && copy.pseudo_class().children) {
      for (auto& arg : *copy.pseudo_class().children) {
        if (!arg.is_forgiving_selector_list()) continue;
        ForgivingSelectorList& list = arg.forgiving_selector_list();
        Vec<ForgivingComplexSelector> rebuilt;
        for (auto& el : list.children) {
          if (el.is_complex_selector() && has_nesting_selector(el.complex_selector())) {
            for (const auto& parent : parents.children)
              rebuilt.push_back(
                  ForgivingComplexSelector(replace_in(parent, parents, el.complex_selector())));
          } else {
            rebuilt.push_back(std::move(el));
          }
        }
        list.children = std::move(rebuilt);
      }
    }
    merged.subclass_selectors.push_back(std::move(copy));
  }
  out.push_back(ComplexSelectorChildren(std::move(merged)));
}

// r's parts with every compound holding `&` replaced by p.
ComplexSelector replace_in(const ComplexSelector& p, const SelectorList& parents,
                           const ComplexSelector& r) {
  ComplexSelector out;
  out.span = r.span;
  for (const auto& part : r.children) {
    if (part.is_compound_selector() && part.compound_selector().nesting_selector)
      replace_nesting_selector(out.children, p, parents, part.compound_selector());
    else
      out.children.push_back(clone(part));
  }
  return out;
}

}  // namespace

// Pairs each parent with each nested selector, parents in the outer loop: `.a, .b` around `.c, .d`
// gives `.a .c, .a .d, .b .c, .b .d`. The prelude changes from a relative list to a plain one, so
// a second call does nothing, and the rule can now act as parent for its own nested rules.
// Resolution therefore has to go from the outside in.
void nest_selectors(const QualifiedRulePrelude& parent, QualifiedRule& nested) {
  if (!parent.is_selector_list() || !nested.prelude.is_relative_selector_list()) return;
  const SelectorList& parents = parent.selector_list();
  const RelativeSelectorList& rel = nested.prelude.relative_selector_list();
  SelectorList out;
  out.span = rel.span;
  for (const auto& p : parents.children) {
    for (const auto& r : rel.children) {
      ComplexSelector c;
      c.span = r.span;
      // A leading combinator attaches to the parent even when an `&` follows later: under `.a`, `>
      // .b &` gives `.a > .b .a`.
      if (r.combinator) {
        push_parts(c.children, p);
        c.children.push_back(ComplexSelectorChildren(clone(*r.combinator)));
        ComplexSelector rest = replace_in(p, parents, r.selector);
        for (auto& part : rest.children) c.children.push_back(std::move(part));
      } else if (!has_nesting_selector(r.selector)) {
        // Without an `&` the nested selector is a descendant of the parent, so `.c` under `.a`
        // becomes `.a .c`.
        push_parts(c.children, p);
        c.children.push_back(
            ComplexSelectorChildren(Combinator{Span(), CombinatorKind::Descendant}));
        push_parts(c.children, r.selector);
      } else {
        c = replace_in(p, parents, r.selector);
      }
      out.children.push_back(std::move(c));
    }
  }
  nested.prelude = QualifiedRulePrelude(std::move(out));
}

namespace {

// A style rule of the parent's selectors holding `values`: the declarations
// that stood between nested rules keep their place in the cascade.
QualifiedRule declaration_group(const QualifiedRule& parent, Vec<ComponentValue>&& values) {
  QualifiedRule style;
  // Cloned, because the parent keeps its own prelude and may need several such groups.
  style.prelude = clone(parent.prelude);
  style.block.name = parent.block.name;
  style.block.value = std::move(values);
  return style;
}

// A block holds component values, so rules lifted out of a nested rule are wrapped before they can
// join a conditional rule's block.
void push_rule_value(Vec<ComponentValue>& to, Rule&& r) {
  switch (r.kind) {
    case Rule::Kind::QualifiedRule:
      to.push_back(ComponentValue(std::move(r.qualified_rule())));
      break;
    case Rule::Kind::AtRule:
      to.push_back(ComponentValue(std::move(r.at_rule())));
      break;
    case Rule::Kind::ListOfComponentValues:
      to.push_back(ComponentValue(std::move(r.list_of_component_values())));
      break;
  }
}

}  // namespace

// The parent keeps the declarations in front of its first nested rule; the
// nested rules follow it in order, and the declarations after a nested rule
// become a rule of their own after it.
Vec<Rule> extract_nested_rules(CompatCompiler& compiler, QualifiedRule& parent) {
  // For `.a { color: red; .b {} top: 0 }` the parent keeps `color: red`, and the result is `.a .b
  // {}` followed by `.a { top: 0 }`.
  Vec<Rule> out;
  Vec<ComponentValue> kept;
  Vec<ComponentValue> group;  // declarations after the last nested rule
  bool after_rule = false;
  // Has to run before each nested or conditional rule is added and once after the loop. Otherwise
  // declarations would land behind rules they preceded, or be lost at the end.
  auto flush_group = [&] {
    if (group.empty()) return;
    out.push_back(Rule(declaration_group(parent, std::move(group))));
  };
  for (auto& v : parent.block.value) {
    if (v.is_at_rule()) {
      AtRule& at = v.at_rule();
      // Other at-rules fail this test and are kept among the declarations.
      bool conditional = at.block && at.prelude &&
                         (at.prelude->is_media_prelude() || at.prelude->is_supports_prelude() ||
                          at.prelude->is_container_prelude() || at.prelude->is_document_prelude());
      // The conditional rule is turned inside out: `.a { @media print { color: red } }` becomes
      // `@media print { .a { color: red } }`.
      if (conditional) {
        flush_group();
        after_rule = true;
        AtRule copy;
        copy.span = at.span;
        copy.name = clone(at.name);
        copy.prelude = clone(*at.prelude);
        SimpleBlock block;
        block.span = at.block->span;
        block.name = at.block->name;
        Vec<ComponentValue> declarations;
        auto flush_declarations = [&] {
          if (declarations.empty()) return;
          block.value.push_back(ComponentValue(declaration_group(parent, std::move(declarations))));
        };
        for (auto& inner : at.block->value) {
          if (!inner.is_qualified_rule()) {
            declarations.push_back(std::move(inner));
            continue;
          }
          flush_declarations();
          QualifiedRule& n = inner.qualified_rule();
          // Has to come before the extraction below, which uses n's prelude as the parent. An
          // unresolved prelude isn't a selector list, so nest_selectors would return early and the
          // deeper selectors would stay relative.
          nest_selectors(parent.prelude, n);
          // Conditional rules nested in style rules recurse here, not
          // through compile_compat.
          Vec<Rule> deeper =
              ensure_sufficient_stack([&] { return extract_nested_rules(compiler, n); });
          // n refers into inner, so inner is moved only after the extraction has emptied n of its
          // nested rules. Those then follow it in source order.
          block.value.push_back(std::move(inner));
          for (auto& d : deeper) push_rule_value(block.value, std::move(d));
        }
        flush_declarations();
        copy.block = std::move(block);
        out.push_back(Rule(std::move(copy)));
        continue;
      }
    }
    if (v.is_qualified_rule()) {
      flush_group();
      after_rule = true;
      QualifiedRule& n = v.qualified_rule();
      // Rules deeper inside n aren't opened here; compile_compat calls itself on the returned list
      // and extracts them level by level.
      nest_selectors(parent.prelude, n);
      out.push_back(Rule(std::move(n)));
      continue;
    }
    (after_rule ? group : kept).push_back(std::move(v));
  }
  flush_group();
  // The loop iterates over this block, so it can be replaced only now.
  parent.block.value = std::move(kept);
  return out;
}

// ---------------------------------------------------------------- the walk

void compile_compat(CompatCompiler& compiler, Vec<Rule>& rules) {
  ensure_sufficient_stack([&] {
    CompatWalk walk(compiler);
    if (compiler.features().has(CompatFeatures::nesting)) {
      Vec<Rule> out;
      for (auto& r : rules) {
        if (!r.is_qualified_rule()) {
          out.push_back(std::move(r));
          continue;
        }
        Vec<Rule> extracted = extract_nested_rules(compiler, r.qualified_rule());
        compile_compat(compiler, extracted);
        // The parent goes out before its extracted rules, so at equal specificity a nested rule
        // still overrides it.
        out.push_back(std::move(r));
        out.append(std::move(extracted));
      }
      rules = std::move(out);
    } else {
      for (auto& r : rules) walk.visit_mut_rule(r);
    }
    // Removal comes last because CompatWalk copies a definition when it visits the at-rule. Only
    // entries of this list are dropped.
    if (compiler.features().has(CompatFeatures::custom_media)) {
      Vec<Rule> out;
      for (auto& r : rules) {
        if (r.is_at_rule() && r.at_rule().prelude && r.at_rule().prelude->is_custom_media_prelude())
          continue;
        out.push_back(std::move(r));
      }
      rules = std::move(out);
    }
  });
}

}  // namespace quarn::css
