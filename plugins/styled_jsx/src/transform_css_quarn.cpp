/*
 * Turns an inline style into a JavaScript expression by way of quarn's own CSS parser, prefixer
 * and printer. styled_jsx_transform_css strips line comments, parses, adds prefixes, runs
 * SelectorScoper over the tree, compiles nesting and prints; post-processing and placeholder
 * restoring then work on the printed text. SelectorScoper goes back to the source by span to
 * expand `:global(...)`, so it must be given the same text and base position the parser got. A
 * parse failure ends the transform with an error, while a `:global(...)` that cannot be expanded
 * is reported and left as written.
 */
#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "quarn/common/handler.h"
#include "quarn/css/ast/arena.h"
#include "quarn/css/ast/visit.h"
#include "quarn/css/codegen/codegen.h"
#include "quarn/css/compat/compat.h"
#include "quarn/css/parser/error.h"
#include "quarn/css/parser/parser.h"
#include "quarn/css/prefixer/prefixer.h"
#include "quarn/ecma/ast/build_shorthands.h"
#include "quarn/ecma/ast/builder.h"
#include "quarn/ecma/ast/node_ops.h"
#include "quarn/styled_jsx/transform_css.h"

namespace quarn::styled_jsx {
namespace {

// Takes the place of the scope class in a dynamic style, whose real class depends on expression
// values at run time. The toolkit back end has its own copy of this literal, and the two must stay
// equal.
constexpr std::string_view kDynamicSelector = "__jsx-style-dynamic-selector";

// Gives every compound of a selector the scope class, in front of its first
// pseudo-class or pseudo-element. Selectors inside pseudo arguments are left
// alone: the visitor does not descend below a complex selector.
class SelectorScoper final : public css::VisitMut {
 public:
  // text: the parsed CSS, whose first byte is at `base`.
  SelectorScoper(std::string class_name, bool is_global, bool is_dynamic, std::string_view text,
                 BytePos base)
      : scope_text_(is_dynamic ? std::string(kDynamicSelector) : std::move(class_name)),
        is_global_(is_global),
        text_(text),
        base_(base) {}

  // Rebuilds the child list. A combinator is held in pending_ until the compound after it is
  // handled, because an expanded `:global(...)` may bring its own. With class `jsx-1`, `.a >
  // .b:hover` becomes `.a.jsx-1 > .b.jsx-1:hover`.
  void visit_mut_complex_selector(css::ComplexSelector& n) override {
    css::Vec<css::ComplexSelectorChildren> out;
    for (css::ComplexSelectorChildren& child : n.children) {
      if (child.is_combinator()) {
        pending_ = child.combinator();
        continue;
      }
      css::CompoundSelector& compound = child.compound_selector();
      std::optional<uint32_t> first_pseudo, global;
      for (uint32_t i = 0; i < compound.subclass_selectors.size(); ++i) {
        const css::SubclassSelector& s = compound.subclass_selectors[i];
        // The name counts only with arguments, so a bare `:global` is treated like other
        // pseudo-classes. The first match ends the search, as the expansion replaces the compound
        // as a whole.
        if (const css::PseudoClassSelector* pc = s.get_pseudo_class();
            pc && pc->children && (pc->name.raw ? *pc->name.raw : pc->name.value) == "global") {
          global = i;
          break;
        }
        if ((s.is_pseudo_class() || s.is_pseudo_element()) && !first_pseudo) first_pseudo = i;
      }
      if (global) {
        if (expand_global(compound, *global, out)) continue;
        if (HANDLER.is_set())
          HANDLER.get()
              .struct_span_err(compound.span, "Failed to transform one off global selector")
              .emit();
        // expand_global leaves pending_ and `out` untouched when it returns false, so the
        // combinator can still be written here in front of the unchanged, unscoped compound.
        if (pending_) out.push_back(css::ComplexSelectorChildren(*pending_));
        pending_.reset();
        out.push_back(std::move(child));
        continue;
      }
      // A global style gets no scope class, but its `:global(...)` parts have been expanded above
      // all the same.
      if (!is_global_) {
        Atom text(scope_text_);
        compound.subclass_selectors.insert(
            first_pseudo.value_or(compound.subclass_selectors.size()),
            css::SubclassSelector(css::ClassSelector{Span{}, css::Ident{Span{}, text, text}}));
      }
      if (pending_) out.push_back(css::ComplexSelectorChildren(*pending_));
      pending_.reset();
      out.push_back(std::move(child));
    }
    // A combinator with no compound after it is dropped here; left in place, it would turn up in
    // the next selector visited.
    pending_.reset();
    n.children = std::move(out);
  }

 private:
  // :global(<selector>) stands for the selector as written, unscoped; what
  // follows it in the compound applies to each compound of the selector.
  bool expand_global(const css::CompoundSelector& compound, uint32_t at,
                     css::Vec<css::ComplexSelectorChildren>& out) {
    // Parts of the compound in front of `at` are not carried over: `.a:global(.b)` gives `.b`.
    const css::PseudoClassSelector& pc = compound.subclass_selectors[at].pseudo_class();
    if (pc.children->empty()) return false;
    uint32_t lo = UINT32_MAX, hi = 0;
    for (const css::PseudoClassSelectorChildren& c : *pc.children) {
      const css::TokenAndSpan* t = c.get_preserved_token();
      if (!t) return false;
      lo = std::min({lo, t->span.lo.value, t->span.hi.value});
      hi = std::max({hi, t->span.lo.value, t->span.hi.value});
    }
    // Spans are file positions, so base_ is taken off to index the text. With base 100, tokens
    // covering 110 to 114 are the four bytes from offset 10. Checking `lo` first keeps the
    // unsigned subtraction from wrapping.
    if (lo < base_.value || hi - base_.value > text_.size()) return false;
    // The argument re-read as the selector of a rule, behind an `a` to drop.
    std::string rule = "a ";
    rule.append(text_.substr(lo - base_.value, hi - lo));
    rule += "{}";
    std::vector<css::Error> recovered;
    auto sheet = css::parse_stylesheet_text(
        rule, BytePos(0), css::ParserConfig{true, false, false, false}, recovered);
    if (!sheet || sheet->rules.size() != 1) return false;
    css::QualifiedRule* q = sheet->rules[0].get_qualified_rule();
    css::SelectorList* list = q ? q->prelude.get_selector_list() : nullptr;
    // A list such as `:global(.b, .c)` parses to two selectors and is refused, since one compound
    // cannot be replaced by a list.
    if (!list || list->children.size() != 1) return false;
    css::Vec<css::ComplexSelectorChildren>& parsed = list->children[0].children;
    // Skips the `a` and the space after it. `a .b` starts at index 2, the compound `.b`; `a > .b`
    // starts at index 1, so the `>` written in the argument is kept.
    uint32_t first = 1;
    if (first < parsed.size() && parsed[first].is_combinator() &&
        parsed[first].combinator().value == css::CombinatorKind::Descendant)
      ++first;
    if (first >= parsed.size()) return false;
    const bool starts_with_combinator = parsed[first].is_combinator();
    // In `.a :global(> .b)` the space before `:global` gives way to the `>` of the argument, and
    // the result is `.a > .b`.
    if (pending_ && !(pending_->value == css::CombinatorKind::Descendant && starts_with_combinator))
      out.push_back(css::ComplexSelectorChildren(*pending_));
    pending_.reset();
    // `:global(.b .c):hover` becomes `.b:hover .c:hover`: the trailing parts are cloned because
    // several compounds may receive them.
    for (uint32_t i = first; i < parsed.size(); ++i) {
      if (css::CompoundSelector* c = parsed[i].get_compound_selector())
        for (uint32_t k = at + 1; k < compound.subclass_selectors.size(); ++k)
          c->subclass_selectors.push_back(css::clone(compound.subclass_selectors[k]));
      out.push_back(std::move(parsed[i]));
    }
    return true;
  }

  std::string scope_text_;
  bool is_global_;
  // A view, so the parsed text has to outlive the scoper.
  std::string_view text_;
  BytePos base_;
  // The combinator read last and not yet written to the output.
  std::optional<css::Combinator> pending_;
};

}  // namespace

Result<ast::Expr, std::string> styled_jsx_transform_css(
    const InlineStyle& style, bool is_global, std::optional<std::string_view> static_class_name,
    const CssPostProcessor* post_processor) {
  const std::string text = strip_line_comments(style.css);
  std::string printed;
  {
    // The tree is used only inside this block; what leaves it is `printed`, a string of its own.
    css::Arena arena;
    css::ArenaScope arena_scope(arena);
    std::vector<css::Error> recovered;
    auto sheet = css::parse_stylesheet_text(
        text, style.css_span.lo, css::ParserConfig{true, false, false, false}, recovered);
    if (!sheet) {
      if (HANDLER.is_set()) {
        Handler& handler = HANDLER.get();
        css::error_to_diagnostic(sheet.error(), handler).emit();
        handler.struct_span_err(style.css_span, "Failed to parse css in styled jsx component")
            .note("Input to the css parser is " + style.css)
            .emit();
      }
      return Err{std::string("Failed to parse css")};
    }
    // Without targets the prefixer adds every vendor form it knows.
    auto prefixer = css::prefixer(css::PrefixerOptions{});
    if (!prefixer) return Err{prefixer.error().to_string()};
    css::prefix_stylesheet(*prefixer, *sheet);
    // Without a class from the caller, the class comes from this style's hash alone. That is the
    // same class build_class_names makes for a component with a single static style.
    std::string class_name =
        static_class_name ? std::string(*static_class_name) : "jsx-" + hash_to_hex(style.hash);
    SelectorScoper scoper(std::move(class_name), is_global, style.is_dynamic, text,
                          style.css_span.lo);
    scoper.visit_mut_stylesheet(*sheet);
    css::CompatCompiler compat(css::CompatFeatures{css::CompatFeatures::nesting});
    css::compile_compat(compat, sheet->rules);
    printed = css::print_stylesheet(*sheet, true);
  }
  std::string css = post_process_css(post_processor, std::move(printed), style.css_span);
  // With no expressions to put back, a plain string literal is enough.
  if (style.expressions.empty()) return make_string_literal(css);
  return restore_placeholders(css, style);
}

}  // namespace quarn::styled_jsx
