#pragma once
// The CSS parser's configuration and its scoped context.

#include <cstdint>

namespace quarn::css {

struct ParserConfig {
  bool allow_line_comments = false;  // `//` to the end of the line is a comment
  bool css_modules = false;          // :local, :global and @value
  bool ident_nested_rules = false;   // an ident in a style block is first tried as a nested rule
  bool legacy_ie = false;            // `=` inside function arguments
  bool deep_combinators = false;     // `>>>` and `/deep/` between compounds
};

// What the enclosing block holds.
enum class BlockContentsGrammar : uint8_t {
  StyleBlock = 0,
  DeclarationList = 1,
  RuleList = 2,
  Stylesheet = 3
};

// Set around one sub-parse and restored afterwards (a ScopedAssign of Parser::ctx).
struct Ctx {
  bool is_top_level = false;
  bool in_nested_rule = false;
  bool parse_structured = true;
  bool in_keyframes_at_rule = false;
  bool in_supports_selector = false;
  bool in_import_at_rule = false;
  bool in_page_at_rule = false;
  bool in_container_at_rule = false;
  bool in_font_feature_values_at_rule = false;
  bool in_local_or_global = false;
  BlockContentsGrammar block_contents_grammar = BlockContentsGrammar::Stylesheet;
};

}  // namespace quarn::css
