/*
 * Turns an inline style into a JavaScript expression by way of the CSS toolkit, minifying and
 * prefixing for the given browsers. transform_css_with_toolkit strips line comments, parses,
 * passes the selectors of the sheet to ToolkitSelectorScoper, then minifies, prints,
 * post-processes and restores the expressions. The scoper reads components in storage order,
 * rightmost compound first, but builds its result in source order and lets build_selector convert
 * it back. A `:global(...)` it cannot expand goes to the trace log and stays as written.
 */
#include <string>
#include <utility>
#include <vector>

#include "css_toolkit.h"
#include "quarn/common/handler.h"
#include "quarn/common/trace.h"
#include "quarn/css/ast/arena.h"
#include "quarn/styled_jsx/transform_css.h"

namespace quarn::styled_jsx {
namespace {

constexpr std::string_view kTarget = "quarn_styled_jsx";
constexpr std::string_view kDynamicSelector = "__jsx-style-dynamic-selector";

using toolkit::Component;
using Components = std::vector<Component>;

void trace(TraceLevel level, std::string_view message) {
  trace_event(level, kTarget, {}, message);
}

// Adds the scope class to every compound of a selector, in front of its
// first pseudo-class or pseudo-element, and expands :global(...).
class ToolkitSelectorScoper final : public toolkit::SelectorVisitor {
 public:
  ToolkitSelectorScoper(std::string class_name, bool is_global, bool is_dynamic)
      : class_name_(std::move(class_name)), is_global_(is_global), is_dynamic_(is_dynamic) {}

  // For `.a > .b` the storage is `.b`, `>`, `.a`. A combinator found after a compound stands to
  // the right of the next one in source order, so it waits in `pending` and is appended to that
  // compound: the pieces are `.b.jsx-1` and `.a.jsx-1 >`, and joining them in reverse gives the
  // source order.
  void visit_selector(toolkit::Selector& selector) override {
    Components& all = selector.components;
    std::vector<Components> replacements;  // rightmost compound first
    std::optional<Component> pending;
    size_t i = 0;
    while (i < all.size()) {
      size_t end = i;
      while (end < all.size() && !all[end].is_combinator()) ++end;
      // A selector that starts with a pseudo-element ends in its combinator.
      if (end == i) break;
      std::optional<Components> out = scope_compound(all, i, end, pending);
      // A failed expansion has not touched `pending`, so the compound is cloned unscoped and the
      // combinator still lands after it, just as scope_compound would place it.
      if (!out) {
        trace(TraceLevel::Error, "Failed to transform one off global selector");
        out.emplace();
        for (size_t k = i; k < end; ++k) out->push_back(all[k].clone());
        if (pending) out->push_back(std::move(*pending));
      }
      replacements.push_back(std::move(*out));
      // Moving the component out leaves the optional engaged, so it has to be cleared before the
      // next compound.
      pending.reset();
      if (end < all.size()) pending = std::move(all[end]);
      i = end + 1;
      // The check comes first so that the message is not built when tracing is off.
      if (trace_enabled(TraceLevel::Trace))
        trace(TraceLevel::Trace, "Selector length after transform: " +
                                     std::to_string(i < all.size() ? all.size() - i : 0));
    }
    Components source;
    // Walks the pieces backwards, since they were collected from the rightmost compound.
    for (size_t r = replacements.size(); r-- > 0;)
      for (Component& c : replacements[r]) source.push_back(std::move(c));
    // collapse_descendant_combinators: a descendant combinator in front of
    // another combinator says nothing.
    Components collapsed;
    // `.a :global(> .b)` arrives as `.a`, descendant, `>`, `.b`; the descendant is dropped and `.a
    // > .b` remains. In a longer run the test repeats for each element, so the last combinator
    // survives.
    for (size_t k = 0; k < source.size(); ++k) {
      if (source[k].is_combinator() && source[k].combinator == toolkit::Combinator::Descendant &&
          k + 1 < source.size() && source[k + 1].is_combinator())
        continue;
      collapsed.push_back(std::move(source[k]));
    }
    if (trace_enabled(TraceLevel::Debug)) {
      std::string text = "Selector vector: [";
      for (size_t k = 0; k < collapsed.size(); ++k) text += (k ? ", " : "") + collapsed[k].debug();
      trace(TraceLevel::Debug, text + "]");
    }
    selector = toolkit::build_selector(std::move(collapsed));
  }

 private:
  std::string_view scope_text() const {
    return is_dynamic_ ? kDynamicSelector : std::string_view(class_name_);
  }

  // Returns the compound in source order with the pending combinator, if there is one, at its end.
  // On nullopt `pending` is left as it was, which the caller's fallback depends on.
  std::optional<Components> scope_compound(const Components& all, size_t begin, size_t end,
                                           std::optional<Component>& pending) {
    std::optional<size_t> first_pseudo;
    for (size_t k = begin; k < end; ++k) {
      if (trace_enabled(TraceLevel::Trace))
        trace(TraceLevel::Trace, "Selector at " + std::to_string(k - begin));
      // The first `:global(...)` takes over the whole compound, so no scope class is added to it.
      if (all[k].is_custom_function_pseudo_class("global"))
        return expand_global(all, begin, end, k, pending);
      if (all[k].is_pseudo() && !first_pseudo) first_pseudo = k;
    }
    Components out;
    // The model splits `.a::before` into two compounds. The class goes on `.a`, and the lone
    // pseudo-element is copied as it is, giving `.a.jsx-1::before`; a class on both would put a
    // second one between them.
    if (end - begin == 1 && all[begin].kind == Component::Kind::PseudoElement) {
      out.push_back(all[begin].clone());
    } else {
      // Without a pseudo `at` equals `end`, which the loop does not reach, so the class is
      // appended after it.
      const size_t at = first_pseudo.value_or(end);
      for (size_t k = begin; k < end; ++k) {
        if (k == at && !is_global_) out.push_back(class_component());
        out.push_back(all[k].clone());
      }
      if (at == end && !is_global_) out.push_back(class_component());
    }
    if (pending) out.push_back(std::move(*pending));
    pending.reset();
    return out;
  }

  // Goes through scope_text(), so a dynamic style gets the marker here instead of its class.
  Component class_component() const {
    Component c;
    c.kind = Component::Kind::Class;
    const Atom text(scope_text());
    c.subclass = css::SubclassSelector(css::ClassSelector{Span{}, css::Ident{Span{}, text, text}});
    return c;
  }

  // :global(<selector>) stands for the selector unscoped; what follows it in
  // the compound stays after it, what precedes it goes.
  std::optional<Components> expand_global(const Components& all, size_t begin, size_t end,
                                          size_t at, std::optional<Component>& pending) {
    (void)begin;
    // The leading `a` gives an argument that starts with a combinator something to stand on: `>
    // .b` is parsed as `a > .b`.
    std::string text = "a ";
    // `children` is read without a check: the caller must have matched `at` as a pseudo-class
    // written with parentheses.
    const css::PseudoClassSelector& pc = all[at].subclass->pseudo_class();
    for (const css::PseudoClassSelectorChildren& item : *pc.children) {
      std::optional<std::string> piece = toolkit::print_argument_token(item);
      // An item without a token form, such as a function, ends the expansion, and the compound
      // stays as written.
      if (!piece) return std::nullopt;
      text += *piece;
    }
    std::optional<toolkit::Selector> parsed = toolkit::parse_selector(text);
    // A comma list is refused here, as parse_selector accepts exactly one complex selector.
    if (!parsed) return std::nullopt;
    Components source = toolkit::source_order(*parsed);
    // Drops the added `a` and a descendant combinator after it, but keeps one the argument itself
    // starts with, such as `>`.
    size_t first = 0;
    if (first < source.size() && source[first].kind == Component::Kind::Type) ++first;
    if (first < source.size() && source[first].is_combinator() &&
        source[first].combinator == toolkit::Combinator::Descendant)
      ++first;
    if (first >= source.size()) return std::nullopt;
    if (source.back().is_combinator() &&
        source.back().combinator == toolkit::Combinator::Descendant) {
      // A trailing descendant combinator would otherwise separate the argument from the parts that
      // follow `:global(...)`.
      source.pop_back();
      if (first >= source.size()) return std::nullopt;
    }
    if (trace_enabled(TraceLevel::Trace))
      trace(TraceLevel::Trace,
            "Combinator: " + (pending ? "Some(" + pending->debug() + ")" : std::string("None")));
    Components out;
    for (size_t k = first; k < source.size(); ++k) out.push_back(std::move(source[k]));
    // The parts after `:global(...)` join the last compound only: `:global(.b .c):hover` gives `.b
    // .c:hover`, where the other back end gives `.b:hover .c:hover`.
    for (size_t k = at + 1; k < end; ++k) out.push_back(all[k].clone());
    if (pending) out.push_back(std::move(*pending));
    pending.reset();
    return out;
  }

  std::string class_name_;
  bool is_global_;
  bool is_dynamic_;
};

}  // namespace

// Returns an error only when parsing fails or a placeholder cannot be restored; the other problems
// handled here let the transform go on.
Result<ast::Expr, std::string> transform_css_with_toolkit(
    const InlineStyle& style, bool is_global, std::optional<std::string_view> class_name,
    const preset_env_base::BrowserData& browsers, const CssPostProcessor* post_processor) {
  const std::string text = strip_line_comments(style.css);
  if (trace_enabled(TraceLevel::Debug)) trace(TraceLevel::Debug, "CSS: \n" + text);
  std::string printed;
  {
    css::Arena arena;
    css::ArenaScope arena_scope(arena);
    toolkit::ParserOptions options;
    options.flags = toolkit::kNesting | toolkit::kCustomMedia | toolkit::kDeepSelectorCombinator;
    toolkit::ParseError error;
    std::optional<css::Stylesheet> sheet =
        toolkit::parse_stylesheet(text, style.css_span.lo, options, error);
    if (!sheet) {
      if (HANDLER.is_set()) {
        Handler& handler = HANDLER.get();
        // An unsupported pseudo gets only the report on the whole style below, without one at its
        // own position.
        if (error.kind != toolkit::ParseError::Kind::UnsupportedPseudo) {
          // The error's place in the file; past the style's end, the end.
          BytePos at = error.span.lo;
          if (at < style.css_span.lo || at > style.css_span.hi) at = style.css_span.hi;
          handler.struct_span_err(Span(at, at), error.text).emit();
        }
        handler.struct_span_err(style.css_span, "Failed to parse css in styled jsx component")
            .note("Input to the css parser is " + style.css)
            .emit();
      }
      return Err{std::string("Failed to parse css")};
    }
    // Derived as in the other back end, so the choice of back end does not change the class. For a
    // dynamic style the scoper ignores it and writes the marker.
    const std::string scope =
        class_name ? std::string(*class_name) : "jsx-" + hash_to_hex(style.hash);
    ToolkitSelectorScoper scoper(scope, is_global, style.is_dynamic);
    for (css::Rule& rule : sheet->rules) toolkit::visit_rule(rule, scoper);
    toolkit::Targets targets;
    targets.browsers = toolkit::browsers_from(browsers);
    // minify fails only for custom media rules it is asked to compile. Excluding that feature
    // rules this out, which is why the result is not read.
    targets.exclude = toolkit::kFeatureCustomMediaQueries;
    toolkit::minify(*sheet, targets, {});
    toolkit::Targets print_targets;
    print_targets.browsers = targets.browsers;
    printed = toolkit::print_minified(*sheet, print_targets);
  }
  std::string css = post_process_css(post_processor, std::move(printed), style.css_span);
  if (trace_enabled(TraceLevel::Debug)) trace(TraceLevel::Debug, "Transformed CSS: \n" + css);
  if (style.expressions.empty()) return make_string_literal(css);
  return restore_placeholders(css, style);
}

}  // namespace quarn::styled_jsx
