/*
 * Parses, rewrites, minifies and prints stylesheets by way of the general CSS library, and gives
 * callers a flat selector model to edit. A stylesheet is parsed first, each rule is then handed to
 * a selector visitor, and the tree is minified, prefixed and printed. For the visitor, a library
 * selector becomes a list of components with the rightmost compound first, and it is turned back
 * into library form afterwards. Conversions pass through source-ordered compounds, and parts are
 * moved rather than copied, so a selector is hollow until its replacement is assigned. Browser
 * versions travel as packed integers between the two target types.
 */
#include "css_toolkit.h"

#include <algorithm>
#include <utility>

#include "quarn/css/ast/visit.h"
#include "quarn/css/codegen/codegen.h"
#include "quarn/css/codegen/writer.h"
#include "quarn/css/minifier/minifier.h"
#include "quarn/css/parser/error.h"
#include "quarn/css/parser/parser.h"
#include "quarn/css/prefixer/prefixer.h"

namespace quarn::styled_jsx::toolkit {

// ---- parsing

std::optional<css::Stylesheet> parse_stylesheet(std::string_view text, BytePos base,
                                                const ParserOptions& options, ParseError& error) {
  // Writes `error` only when it returns nullopt. Errors the parser got past go to `recovered`,
  // which stays local.
  css::ParserConfig config;
  // Nested rules may start with a type selector, as with the nesting flag.
  config.ident_nested_rules = (options.flags & kNesting) != 0;
  config.deep_combinators = (options.flags & kDeepSelectorCombinator) != 0;
  std::vector<css::Error> recovered;
  auto sheet = css::parse_stylesheet_text(text, base, config, recovered);
  if (sheet) return std::move(sheet).value();
  const css::Error& e = sheet.error();
  error.kind = ParseError::Kind::Syntax;
  error.text = css::error_message(e);
  error.span = e.span;
  // The first test keeps the unsigned subtraction from wrapping. An offset equal to the text's
  // size is accepted, so an error at the end of input still gets a location; any other position
  // outside the text leaves `loc` unset.
  if (e.span.lo.value >= base.value && e.span.lo.value - base.value <= text.size()) {
    const size_t offset = e.span.lo.value - base.value;
    Location loc;
    size_t line_start = 0;
    for (size_t i = 0; i < offset; ++i)
      if (text[i] == '\n') {
        ++loc.line;
        line_start = i + 1;
      }
    // Columns count bytes from 1. For the text "a\nb{" and offset 3, the line starts at offset 2,
    // so the column is 2.
    loc.column = static_cast<uint32_t>(offset - line_start + 1);
    error.loc = loc;
  }
  return std::nullopt;
}

// ---- the selector model

namespace {

Combinator from_css(css::CombinatorKind k) {
  switch (k) {
    case css::CombinatorKind::Descendant:
      return Combinator::Descendant;
    case css::CombinatorKind::NextSibling:
      return Combinator::NextSibling;
    case css::CombinatorKind::Child:
      return Combinator::Child;
    case css::CombinatorKind::LaterSibling:
      return Combinator::LaterSibling;
    case css::CombinatorKind::Column:
      return Combinator::Column;
    case css::CombinatorKind::DeepDescendant:
      return Combinator::DeepDescendant;
    case css::CombinatorKind::Deep:
      return Combinator::Deep;
  }
  // Reached only for a value outside the enumerators, since the switch has no default.
  return Combinator::Descendant;
}

// The default covers Descendant and also the pseudo-element joins, which have no library
// counterpart; to_css_selector skips those before it calls this.
css::CombinatorKind to_css(Combinator c) {
  switch (c) {
    case Combinator::NextSibling:
      return css::CombinatorKind::NextSibling;
    case Combinator::Child:
      return css::CombinatorKind::Child;
    case Combinator::LaterSibling:
      return css::CombinatorKind::LaterSibling;
    case Combinator::Column:
      return css::CombinatorKind::Column;
    case Combinator::DeepDescendant:
      return css::CombinatorKind::DeepDescendant;
    case Combinator::Deep:
      return css::CombinatorKind::Deep;
    default:
      return css::CombinatorKind::Descendant;
  }
}

// These joins exist only in the model: they mark where a pseudo-element begins within what the
// library holds as one compound.
bool joins_pseudo_element(Combinator c) {
  return c == Combinator::PseudoElement || c == Combinator::SlotAssignment || c == Combinator::Part;
}

Component combinator(Combinator c) {
  Component out;
  out.kind = Component::Kind::Combinator;
  out.combinator = c;
  return out;
}

// The kind is copied out before `s` is moved, so code can tell components apart without opening
// the library selector held in `subclass`.
Component simple(css::SubclassSelector s) {
  Component out;
  switch (s.kind) {
    case css::SubclassSelector::Kind::Id:
      out.kind = Component::Kind::Id;
      break;
    case css::SubclassSelector::Kind::Class:
      out.kind = Component::Kind::Class;
      break;
    case css::SubclassSelector::Kind::Attribute:
      out.kind = Component::Kind::Attribute;
      break;
    case css::SubclassSelector::Kind::PseudoClass:
      out.kind = Component::Kind::PseudoClass;
      break;
    case css::SubclassSelector::Kind::PseudoElement:
      out.kind = Component::Kind::PseudoElement;
      break;
  }
  out.subclass = std::move(s);
  return out;
}

// Compounds in source order, each with the combinator in front of it (none
// for the first).
struct Compound {
  std::optional<Combinator> before;
  std::vector<Component> parts;
};

// Moves the type and subclass selectors out of `n`, which must be rebuilt or dropped afterwards.
// The list starts with one compound that has no combinator, so `out.back()` is valid from the
// start; a selector that opens with a combinator leaves that first compound empty.
std::vector<Compound> compounds_of(css::ComplexSelector& n) {
  std::vector<Compound> out(1);
  for (css::ComplexSelectorChildren& child : n.children) {
    if (child.is_combinator()) {
      out.push_back(Compound{from_css(child.combinator().value), {}});
      continue;
    }
    css::CompoundSelector& c = child.compound_selector();
    if (c.nesting_selector) {
      Component nesting;
      nesting.kind = Component::Kind::Nesting;
      out.back().parts.push_back(std::move(nesting));
    }
    if (c.type_selector) {
      Component type;
      type.kind = Component::Kind::Type;
      type.type = std::move(*c.type_selector);
      out.back().parts.push_back(std::move(type));
    }
    for (css::SubclassSelector& s : c.subclass_selectors) {
      // A pseudo-element opens a compound of its own, and what follows it stays there:
      // `a::part(x):hover` gives `a`, then Part with `::part(x)` and `:hover`. The name is read
      // here because `s` is moved just below.
      if (const css::PseudoElementSelector* pe = s.get_pseudo_element()) {
        Combinator join = Combinator::PseudoElement;
        if (pe->name.value == "slotted") join = Combinator::SlotAssignment;
        if (pe->name.value == "part") join = Combinator::Part;
        out.push_back(Compound{join, {}});
      }
      out.back().parts.push_back(simple(std::move(s)));
    }
  }
  return out;
}

// Reverses the compounds but keeps the order inside each one, and puts a compound's combinator
// after its parts. `.a.b > .c` is stored as `.c`, Child, `.a`, `.b`.
Selector storage_of(std::vector<Compound> compounds) {
  Selector out;
  for (size_t i = compounds.size(); i-- > 0;) {
    for (Component& c : compounds[i].parts) out.components.push_back(std::move(c));
    if (compounds[i].before) out.components.push_back(combinator(*compounds[i].before));
  }
  return out;
}

// Expects components in source order, not storage order. Parts gather in `current` until a real
// combinator or the end closes the compound.
css::ComplexSelector to_css_selector(std::vector<Component> source, Span span) {
  css::ComplexSelector out;
  out.span = span;
  std::optional<css::CompoundSelector> current;
  // Emits nothing when no compound is open, so a leading, trailing or doubled combinator does not
  // produce an empty compound.
  auto flush = [&] {
    if (current) out.children.push_back(css::ComplexSelectorChildren(std::move(*current)));
    current.reset();
  };
  for (Component& c : source) {
    if (c.is_combinator()) {
      // Skipping without a flush keeps the pseudo-element in the same library compound as the
      // parts before it, undoing the split made in compounds_of.
      if (joins_pseudo_element(c.combinator)) continue;  // prints as nothing
      flush();
      out.children.push_back(
          css::ComplexSelectorChildren(css::Combinator{Span{}, to_css(c.combinator)}));
      continue;
    }
    if (!current) current.emplace();
    switch (c.kind) {
      case Component::Kind::Nesting:
        current->nesting_selector = css::NestingSelector{Span{}};
        break;
      case Component::Kind::Type:
        // A library compound has room for one type selector, so the first is kept and a later one
        // in the same run is dropped.
        if (!current->type_selector) current->type_selector = std::move(*c.type);
        break;
      default:
        current->subclass_selectors.push_back(std::move(*c.subclass));
        break;
    }
  }
  flush();
  return out;
}

}  // namespace

bool Component::is_custom_function_pseudo_class(std::string_view name) const {
  // The kind is tested first because `subclass` is dereferenced next and is empty for combinators,
  // types and nesting.
  if (kind != Kind::PseudoClass) return false;
  const css::PseudoClassSelector& pc = subclass->pseudo_class();
  // Only the form with arguments matches, so `:name` without parentheses gives false. The raw
  // spelling, when there is one, is compared in place of the value.
  return pc.children.has_value() && (pc.name.raw ? *pc.name.raw : pc.name.value) == name;
}

Component Component::clone() const {
  Component out;
  out.kind = kind;
  out.combinator = combinator;
  if (type) out.type = css::clone(*type);
  if (subclass) out.subclass = css::clone(*subclass);
  return out;
}

// Both tables are indexed by the enumerators' integer values, so their order must follow the enum
// declarations; reordering an enum without its table would print wrong names.
std::string Component::debug() const {
  static constexpr const char* kCombinators[] = {
      "Child",          "Descendant", "NextSibling",    "LaterSibling", "PseudoElement",
      "SlotAssignment", "Part",       "DeepDescendant", "Deep",         "Column"};
  static constexpr const char* kKinds[] = {
      "Combinator", "Nesting", "Type", "Id", "Class", "Attribute", "PseudoClass", "PseudoElement"};
  if (is_combinator()) return std::string("Combinator(") + kCombinators[int(combinator)] + ")";
  return kKinds[int(kind)];
}

// Undoes the storage order and moves the components out of `s`. Stored `.b`, Child, `.a` splits
// into the runs [`.b`, Child] and [`.a`]; read from the last run back, they give `.a`, Child,
// `.b`.
std::vector<Component> source_order(Selector& s) {
  std::vector<std::vector<Component>> runs(1);  // a compound, then its combinator
  for (Component& c : s.components) {
    runs.back().push_back(std::move(c));
    // A run ends with its combinator, so the last run is the leftmost compound and has none; it is
    // empty when the selector begins with a combinator.
    if (runs.back().back().is_combinator()) runs.emplace_back();
  }
  std::vector<Component> out;
  for (size_t i = runs.size(); i-- > 0;) {
    std::vector<Component>& run = runs[i];
    std::optional<Component> comb;
    if (!run.empty() && run.back().is_combinator()) {
      comb = std::move(run.back());
      run.pop_back();
    }
    // The combinator stored after a compound joins it to the compound on its
    // left, so in source order it comes in front of the compound.
    if (comb) out.push_back(std::move(*comb));
    for (Component& c : run) out.push_back(std::move(c));
  }
  return out;
}

// The inverse of source_order: a visitor can take the source order, edit it and store the result
// again. A leading combinator survives the round trip, because the empty first compound adds
// nothing.
Selector build_selector(std::vector<Component> source) {
  std::vector<Compound> compounds(1);
  for (Component& c : source) {
    if (c.is_combinator())
      compounds.push_back(Compound{c.combinator, {}});
    else
      compounds.back().parts.push_back(std::move(c));
  }
  return storage_of(std::move(compounds));
}

// The text is parsed as the prelude of an empty rule. Anything but exactly one rule with exactly
// one selector gives nullopt, so `.a, .b` is refused. Spans count from 0 in this text, not from
// the stylesheet's base.
std::optional<Selector> parse_selector(std::string_view text) {
  std::string rule(text);
  rule += "{}";
  std::vector<css::Error> recovered;
  auto sheet = css::parse_stylesheet_text(rule, BytePos(0), css::ParserConfig{}, recovered);
  if (!sheet || sheet->rules.size() != 1) return std::nullopt;
  css::QualifiedRule* q = sheet->rules[0].get_qualified_rule();
  css::SelectorList* list = q ? q->prelude.get_selector_list() : nullptr;
  if (!list || list->children.size() != 1) return std::nullopt;
  return storage_of(compounds_of(list->children[0]));
}

std::optional<std::string> print_argument_token(const css::PseudoClassSelectorChildren& item) {
  const css::TokenAndSpan* t = item.get_preserved_token();
  // Arguments that are not preserved tokens, and function tokens, have no text here, so callers
  // must handle nullopt.
  if (!t || t->token.kind == css::TokenKind::Function) return std::nullopt;
  std::string out;
  css::TextWriter writer(out);
  css::Emitter(writer, css::EmitterConfig{}).emit_token(*t);
  return out;
}

// ---- walking

namespace {

class RuleWalker final : public css::VisitMut {
 public:
  explicit RuleWalker(SelectorVisitor& visitor) : visitor_(visitor) {}

  // Does not descend further, so a selector within an argument, as in `:not(.a)`, gets no visit of
  // its own; the visitor meets it inside the pseudo-class component.
  void visit_mut_qualified_rule_prelude(css::QualifiedRulePrelude& n) override {
    if (css::SelectorList* list = n.get_selector_list()) {
      for (css::ComplexSelector& s : list->children) scope(s);
    } else if (css::RelativeSelectorList* rel = n.get_relative_selector_list()) {
      for (css::RelativeSelector& r : rel->children) scope(r.selector);
    }
  }

  // Either end of the range may be absent, and entries of the forgiving lists that are not complex
  // selectors are left as they are.
  void visit_mut_scope_range(css::ScopeRange& n) override {
    for (css::Option<css::ForgivingSelectorList>* list : {&n.scope_start, &n.scope_end}) {
      if (!*list) continue;
      for (css::ForgivingComplexSelector& f : (**list).children)
        if (css::ComplexSelector* s = f.get_complex_selector()) scope(*s);
    }
  }

 private:
  // The visitor may edit the stored form freely, since the library selector is rebuilt from
  // whatever it leaves. Only the selector's own span is carried over; the rebuilt combinators and
  // nesting selectors get empty ones.
  void scope(css::ComplexSelector& n) {
    Selector selector = storage_of(compounds_of(n));
    visitor_.visit_selector(selector);
    n = to_css_selector(source_order(selector), n.span);
  }

  SelectorVisitor& visitor_;
};

}  // namespace

void visit_rule(css::Rule& rule, SelectorVisitor& visitor) {
  RuleWalker walker(visitor);
  walker.visit_mut_rule(rule);
}

// ---- minifying and printing

bool Browsers::any() const {
  // A browser counts once its version is set, even if the packed value is 0.
  for (const std::optional<uint32_t>* v :
       {&android, &chrome, &edge, &firefox, &ie, &ios_saf, &opera, &safari, &samsung})
    if (*v) return true;
  return false;
}

namespace {

// Links the names in kBrowserNames to the fields here, for both directions of the conversion. Note
// that "ios" pairs with `ios_saf`.
constexpr std::pair<std::string_view, std::optional<uint32_t> Browsers::*> kNine[] = {
    {"android", &Browsers::android}, {"chrome", &Browsers::chrome}, {"edge", &Browsers::edge},
    {"firefox", &Browsers::firefox}, {"ie", &Browsers::ie},         {"ios", &Browsers::ios_saf},
    {"opera", &Browsers::opera},     {"safari", &Browsers::safari}, {"samsung", &Browsers::samsung},
};

// An unknown name would give the size of the table, one past its last entry, so every name in
// kNine has to be in kBrowserNames.
size_t browser_index(std::string_view name) {
  return static_cast<size_t>(std::find(preset_env_base::kBrowserNames.begin(),
                                       preset_env_base::kBrowserNames.end(), name) -
                             preset_env_base::kBrowserNames.begin());
}

}  // namespace

// Packs a version as major, minor and patch, with 8 bits for each of the last two: 15.4.0 becomes
// 0x0F0400, or 984064. Minor and patch must stay below 256 to unpack unchanged in minify. Browsers
// without a version stay unset.
Browsers browsers_from(const preset_env_base::BrowserData& versions) {
  Browsers out;
  for (const auto& [name, field] : kNine)
    if (const std::optional<preset_env_base::Version>& v = versions.versions[browser_index(name)])
      out.*field = (v->major << 16) | (v->minor << 8) | v->patch;
  return out;
}

bool minify(css::Stylesheet& sheet, const Targets& targets,
            const std::vector<std::string>& unused_symbols) {
  (void)unused_symbols;  // the styled-jsx back end removes no names
  // Runs before prefixing, so declarations the prefixer adds do not pass through the minifier.
  css::minify(sheet);
  // With no browser set the sheet is minified but not prefixed, and that counts as success.
  if (!targets.browsers.any()) return true;
  preset_env_base::Targets t;
  t.kind = preset_env_base::Targets::Kind::Versions;
  for (const auto& [name, field] : kNine)
    if (const std::optional<uint32_t>& v = targets.browsers.*field)
      t.versions.versions[browser_index(name)] =
          preset_env_base::Version{*v >> 16, (*v >> 8) & 0xff, *v & 0xff};
  auto prefixer = css::prefixer(css::PrefixerOptions{std::move(t)});
  // The only failure. The sheet has already been minified in place by then.
  if (!prefixer) return false;
  css::prefix_stylesheet(*prefixer, sheet);
  return true;
}

// Vendor prefixes appear in the text only if minify has already put them in the tree.
std::string print_minified(const css::Stylesheet& sheet, const Targets& targets) {
  (void)targets;  // the printer's output does not depend on them
  return css::print_stylesheet(sheet, true);
}

}  // namespace quarn::styled_jsx::toolkit
