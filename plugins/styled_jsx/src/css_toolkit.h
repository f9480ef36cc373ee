#pragma once
// The CSS toolkit the styled-jsx transform's second back end talks to: a
// thin layer over quarn's own CSS parser, minifier, prefixer and printer
// that offers a stylesheet parse with parser flags, a walk that hands every
// selector of every style rule to a visitor in the toolkit's selector model,
// minification and printing for browser targets, and the selector-level
// operations (parse one, print one argument token, build one from
// components).
//
// The selector model: a selector is a list of components, compounds kept
// from the rightmost to the leftmost, the simple selectors of each compound
// in source order, and between two compounds the combinator that joins them.
// A pseudo-element starts a compound of its own, joined to the one before by
// a pseudo-element combinator that prints as nothing.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quarn/css/ast/ast.h"
#include "quarn/preset_env_base/targets.h"

namespace quarn::styled_jsx::toolkit {

// ---- parsing

enum ParserFlags : uint8_t {
  kNesting = 1,
  kCustomMedia = 2,
  kDeepSelectorCombinator = 4,
};

struct ParserOptions {
  std::string filename;
  uint32_t source_index = 0;
  bool error_recovery = true;
  uint8_t flags = 0;
};

struct Location {
  uint32_t line = 0;    // zero-based
  uint32_t column = 0;  // one-based, in bytes
};

struct ParseError {
  enum class Kind : uint8_t { Syntax, UnsupportedPseudo };
  Kind kind = Kind::Syntax;
  std::optional<Location> loc;
  std::string text;
  Span span;  // where the error lies in the file, for reports
};

// The text's first byte stands at `base` in the file.
std::optional<css::Stylesheet> parse_stylesheet(std::string_view text, BytePos base,
                                                const ParserOptions& options, ParseError& error);

// ---- the selector model

enum class Combinator : uint8_t {
  Child,
  Descendant,
  NextSibling,
  LaterSibling,
  PseudoElement,
  SlotAssignment,
  Part,
  DeepDescendant,
  Deep,
  Column,
};

struct Component {
  enum class Kind : uint8_t {
    Combinator,
    Nesting,
    Type,  // type and universal selectors, with their namespace prefix
    Id,
    Class,
    Attribute,
    PseudoClass,
    PseudoElement,
  };
  Kind kind = Kind::Combinator;
  Combinator combinator = Combinator::Descendant;
  css::Option<css::TypeSelector> type;
  css::Option<css::SubclassSelector> subclass;

  bool is_combinator() const { return kind == Kind::Combinator; }
  bool is_pseudo() const { return kind == Kind::PseudoClass || kind == Kind::PseudoElement; }
  // A pseudo-class the toolkit has no grammar for, written with parentheses.
  bool is_custom_function_pseudo_class(std::string_view name) const;
  Component clone() const;
  std::string debug() const;
};

struct Selector {
  std::vector<Component> components;  // storage order: rightmost compound first
};

// Builds a selector from components in source order (compounds left to right,
// combinators between them).
Selector build_selector(std::vector<Component> source_order);

// The components of a selector in source order.
std::vector<Component> source_order(Selector& selector);

// One selector of a text; fails for anything but exactly one complex selector.
std::optional<Selector> parse_selector(std::string_view text);

// The CSS text of one argument item of a custom pseudo-class; nothing for a
// function, which has no token form here.
std::optional<std::string> print_argument_token(const css::PseudoClassSelectorChildren& item);

// ---- walking, minifying, printing

class SelectorVisitor {
 public:
  virtual void visit_selector(Selector& selector) = 0;

 protected:
  ~SelectorVisitor() = default;
};

// Every selector of every style rule, at any depth, and the start and end
// selectors of scope rules; not those inside pseudo-class arguments.
void visit_rule(css::Rule& rule, SelectorVisitor& visitor);

// Browser versions: (major << 16) | (minor << 8) | patch.
struct Browsers {
  std::optional<uint32_t> android, chrome, edge, firefox, ie, ios_saf, opera, safari, samsung;
  bool any() const;
};

enum Features : uint32_t {
  kFeatureNone = 0,
  kFeatureCustomMediaQueries = 1,
};

struct Targets {
  Browsers browsers;
  uint32_t include = kFeatureNone;
  uint32_t exclude = kFeatureNone;
};

// The toolkit's browsers from the per-browser record.
Browsers browsers_from(const preset_env_base::BrowserData& versions);

// Simplifies the sheet and adds the vendor prefixes the targets need (none
// without targets). Fails only for custom media rules it is asked to compile.
bool minify(css::Stylesheet& sheet, const Targets& targets,
            const std::vector<std::string>& unused_symbols);

std::string print_minified(const css::Stylesheet& sheet, const Targets& targets);

}  // namespace quarn::styled_jsx::toolkit
