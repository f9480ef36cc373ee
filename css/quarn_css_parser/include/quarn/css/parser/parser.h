#pragma once
// The CSS parser: one parser type over two inputs, the lexer (a stylesheet's
// text) or a list of component values replayed as tokens (re-parses). Every
// grammar operation of the value, rule, at-rule and selector grammars is a
// member; each returns its node or an `Error`, and recoverable errors go to
// `errors`. Nodes are built in the current CSS arena (`ArenaScope`).

#include <absl/container/inlined_vector.h>

#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "quarn/common/result.h"
#include "quarn/common/stack_guard.h"
#include "quarn/css/ast/ast.h"
#include "quarn/css/parser/config.h"
#include "quarn/css/parser/error.h"
#include "quarn/css/parser/lexer.h"

namespace quarn::css {

template <class T>
using PResult = Result<T, Error>;

// Replays a list of component values as tokens: a function as its Function
// token, its arguments and a `)`, a block as its opener, contents and closer.
// The read position is a chain of frames, one per nesting level; snapshots
// share frames and take constant time.
class TokensInput {
 public:
  enum class Balance : uint8_t { Bracket, Paren, Brace, None };
  struct Frame {
    Frame* parent;
    const ComponentValue* list;
    uint32_t size;
    uint32_t index;
    const void* owner;  // the function or block whose contents this level reads (null at the top)
    Balance balance;
    bool shared;
  };
  using State = Frame*;

  TokensInput(const ComponentValue* values, uint32_t size, BytePos start);
  // Writes the next token into `out`; false at the end.
  bool next_into(TokenAndSpan& out);
  State state();
  void reset(State s) {
    top_ = s;
    last_token_ = nullptr;
  }
  std::optional<BytePos> skip_ws();
  BytePos start_pos() const { return start_; }
  // Right after the opener of a function or block was handed out: skips the
  // whole node and returns it, so it can be taken as it is.
  const ComponentValue* take_node();
  // Whether a `{` block comes at this level before a `;` or the end.
  bool block_before_semicolon() const;
  // The preserved token that `next` handed out last, when that was one.
  const ComponentValue* last_token() const { return last_token_; }

 private:
  enum class Item : uint8_t { Token, FunctionStart, BlockStart, Closer, End };
  Item current(const TokenAndSpan** tok, const Function** fn, const SimpleBlock** block,
               const Frame** at) const;
  Frame* writable(Frame* f);
  Frame* make(Frame f);

  // Frames live in chunks that never move: the first inline, later ones on
  // the heap.
  Frame inline_frames_[8];
  uint32_t used_inline_ = 0;
  std::vector<std::unique_ptr<Frame[]>> chunks_;
  uint32_t used_in_chunk_ = 0;
  Frame* top_;
  const ComponentValue* last_token_ = nullptr;
  BytePos start_;
};

struct BufferState {
  std::optional<TokenAndSpan> cur;
  std::optional<TokenAndSpan> peeked;
  BytePos last_pos;
  uint32_t lexer_pos = 0;
  TokensInput::State tokens = nullptr;
  uint32_t nest = 0;
  uint32_t lexer_errors = 0;
};

class Parser {
  std::vector<Error> own_errors_;

 public:
  // Over the lexer.
  Parser(std::string_view text, BytePos start, ParserConfig config, Comments* comments = nullptr);
  // Over component values (a nested re-parse); `values` must outlive the
  // parser. With `shared_errors` the parser records into that list.
  Parser(const Vec<ComponentValue>& values, BytePos start, ParserConfig config,
         std::vector<Error>* shared_errors = nullptr)
      : Parser(values.begin(), values.size(), start, config, shared_errors) {}
  Parser(const ComponentValue* values, uint32_t size, BytePos start, ParserConfig config,
         std::vector<Error>* shared_errors = nullptr);

  Parser(const Parser&) = delete;
  Parser& operator=(const Parser&) = delete;

  // The recoverable errors in the order recorded. A nested parser records into
  // its outer parser's list, so errors are never copied from level to level.
  std::vector<Error>& errors;
  ParserConfig config;
  Ctx ctx;

  // ---- token buffer
  const TokenAndSpan* cur() {
    if (cur_) [[likely]]
      return &*cur_;
    return fill_cur();
  }
  // Inline, so a caller that drops the token copies nothing.
  std::optional<TokenAndSpan> bump() {
    if (!cur()) return std::nullopt;
    std::optional<TokenAndSpan> out = std::move(cur_);
    cur_.reset();
    last_pos_ = out->span.hi;
    return out;
  }
  const TokenAndSpan* peek();
  void skip_ws();
  Span cur_span();
  BytePos last_pos() const { return last_pos_; }
  BufferState buffer_state();
  void input_reset(const BufferState& s);
  Atom input_atom(std::string_view text) { return Atom(text); }
  bool is_eof() { return cur() == nullptr; }
  bool cur_is(TokenKind k) {
    auto* t = cur();
    return t && t->token.kind == k;
  }
  bool cur_is_delim(uint32_t cp) {
    auto* t = cur();
    return t && t->token.is_delim(cp);
  }
  bool cur_is_ident(std::string_view lower);  // ASCII case-insensitive
  void record(Error e) { errors.push_back(std::move(e)); }
  Error eof_error() { return new_error(Span(last_pos_, last_pos_), ErrorKind::Eof); }

  // Runs op on a nested parser over `values`, with this parser's configuration
  // and context; the nested errors are appended here whatever op returns.
  template <class F>
  auto parse_according_to_grammar(const Vec<ComponentValue>& values, BytePos start, F&& op) {
    return parse_according_to_grammar(values.begin(), values.size(), start, std::forward<F>(op));
  }
  template <class F>
  auto parse_according_to_grammar(const ComponentValue* values, uint32_t size, BytePos start,
                                  F&& op) {
    return ensure_sufficient_stack([&] {
      Parser nested(values, size, start, config, &errors);
      nested.ctx = ctx;
      return op(nested);
    });
  }

  // ---- values (identifiers, strings, urls)
  PResult<Ident> parse_ident();
  PResult<CustomIdent> parse_custom_ident();
  PResult<DashedIdent> parse_dashed_ident();
  PResult<CustomPropertyName> parse_custom_property_name();
  PResult<Str> parse_str();
  PResult<Url> parse_url();
  PResult<FontFamilyName> parse_font_family_name();
  // numbers and dimensions
  PResult<Number> parse_number();
  PResult<Percentage> parse_percentage();
  PResult<AlphaValue> parse_alpha_value();
  PResult<Delimiter> parse_delimiter();
  PResult<Dimension> parse_dimension();
  PResult<Angle> parse_angle();
  PResult<Time> parse_time();
  PResult<Frequency> parse_frequency();
  PResult<Resolution> parse_resolution();
  PResult<Flex> parse_flex();
  PResult<UnknownDimension> parse_unknown_dimension();
  PResult<Hue> parse_hue();
  // colours
  PResult<Color> parse_color();
  PResult<AbsoluteColorBase> parse_absolute_color_base();
  // typed component values and function arguments
  PResult<ComponentValue> parse_component_value();
  PResult<Vec<ComponentValue>> parse_function_arguments(const FunctionName& name);
  PResult<CalcSum> parse_calc_sum();
  PResult<CalcProduct> parse_calc_product();
  PResult<CalcValue> parse_calc_value();
  PResult<CalcOperator> parse_calc_operator();
  PResult<CmykComponent> parse_cmyk_component();
  PResult<UnicodeRange> parse_unicode_range();
  std::vector<TokenAndSpan> consume_any_value();
  PResult<Declaration> reparse_as_declaration(const Vec<ComponentValue>& values, BytePos start);
  // Reads `values` (the declaration's value as gathered) by the grammar into
  // `decl.value`; false when that failed and the gathered values stay.
  bool canonicalize_declaration_value(Declaration& decl, const ComponentValue* values,
                                      uint32_t size);
  void canonicalize_at_rule_prelude(AtRule& rule);

  // ---- rules
  PResult<Stylesheet> parse_stylesheet();
  PResult<Vec<Rule>> parse_rule_list();
  PResult<Unit> parse_rule_list_into(absl::InlinedVector<Rule, 16>& rules);
  PResult<ComponentValue> consume_component_value();
  PResult<SimpleBlock> parse_simple_block();
  PResult<Function> parse_function();
  PResult<QualifiedRule> parse_qualified_rule();
  PResult<QualifiedRule> parse_qualified_rule_whole();
  PResult<QualifiedRule> parse_qualified_rule_in_place(bool* done);
  PResult<QualifiedRulePrelude> parse_qualified_rule_prelude(Vec<ComponentValue> prelude,
                                                             BytePos start);
  PResult<AtRule> parse_at_rule();
  // The at-rule read from the text with its block read in place (no raw
  // first read) when `in_place`; false in `*done` when that could not give
  // what the read of the whole block gives (the block is unclosed, or its
  // contents fail), and the caller reads it again the usual way.
  PResult<AtRule> parse_at_rule_from(bool in_place, bool* done);
  PResult<Declaration> parse_declaration();
  PResult<Vec<StyleBlock>> parse_style_block_contents();
  // The same, as the block's values.
  PResult<Vec<ComponentValue>> parse_style_block_values();
  using StyleItems = absl::InlinedVector<StyleBlock, 16>;
  PResult<Unit> parse_style_block_into(StyleItems& items);
  PResult<Vec<DeclarationOrAtRule>> parse_declaration_list();
  PResult<Vec<ComponentValue>> parse_at_rule_block(std::string_view name);
  PResult<std::optional<AtRulePrelude>> parse_at_rule_prelude(std::string_view name);
  // at-rule preludes
  PResult<LayerName> parse_layer_name();
  PResult<ExtensionName> parse_extension_name();
  PResult<MediaQueryList> parse_media_query_list();
  PResult<ImportConditions> parse_import_conditions();
  PResult<DocumentPreludeMatchingFunction> parse_document_matching_function();
  PResult<FontFeatureValuesPrelude> parse_font_feature_values_prelude();
  PResult<ScopeRange> parse_scope_range();
  PResult<KeyframesName> parse_keyframes_name();
  PResult<KeyframeSelector> parse_keyframe_selector();
  PResult<PageSelectorList> parse_page_selector_list();
  PResult<PageSelector> parse_page_selector();
  // media, supports, container
  PResult<MediaQuery> parse_media_query();
  PResult<MediaCondition> parse_media_condition();
  PResult<MediaConditionWithoutOr> parse_media_condition_without_or();
  PResult<MediaNot> parse_media_not();
  PResult<MediaAnd> parse_media_and();
  PResult<MediaInParens> parse_media_in_parens();
  PResult<MediaFeature> parse_media_feature();
  PResult<MediaFeatureValue> parse_media_feature_value();
  PResult<GeneralEnclosed> parse_general_enclosed();
  PResult<SupportsCondition> parse_supports_condition();
  PResult<SupportsInParens> parse_supports_in_parens();
  PResult<ContainerQuery> parse_container_query();
  PResult<QueryInParens> parse_query_in_parens();
  PResult<SizeFeature> parse_size_feature();
  PResult<SizeFeatureValue> parse_size_feature_value();
  // selectors
  PResult<SelectorList> parse_selector_list();
  PResult<ComplexSelector> parse_complex_selector();
  PResult<CompoundSelector> parse_compound_selector();
  PResult<CompoundSelectorList> parse_compound_selector_list();
  PResult<RelativeSelector> parse_relative_selector();
  PResult<RelativeSelectorList> parse_relative_selector_list();
  PResult<ForgivingSelectorList> parse_forgiving_selector_list();
  PResult<ForgivingComplexSelector> parse_forgiving_complex_selector();
  PResult<ForgivingRelativeSelectorList> parse_forgiving_relative_selector_list();
  PResult<ForgivingRelativeSelector> parse_forgiving_relative_selector();
  PResult<Combinator> parse_combinator();
  PResult<NamespacePrefix> parse_namespace_prefix();
  PResult<IdSelector> parse_id_selector();
  PResult<AttributeSelector> parse_attribute_selector();
  PResult<PseudoClassSelector> parse_pseudo_class_selector();
  PResult<PseudoElementSelector> parse_pseudo_element_selector();
  PResult<AnPlusB> parse_an_plus_b();

 private:
  // Reads the next token into `slot` (made engaged); leaves it empty at the end.
  void input_next(std::optional<TokenAndSpan>& slot);
  const TokenAndSpan* fill_cur();
  std::optional<BytePos> input_skip_ws();
  void take_lexer_errors();
  PResult<ComponentValue> parse_simple_block_value();
  PResult<Vec<ComponentValue>> parse_plain_arguments();
  PResult<Vec<ComponentValue>> parse_color_arguments(std::string_view name);
  PResult<Vec<ComponentValue>> parse_math_arguments(std::string_view name);
  void reparse_function_arguments(Function& f);
  template <class T>
  PResult<T> parse_dimension_as(bool (*test)(std::string_view), const char* text);

  template <class Item>
  PResult<Item> declaration_item(BytePos start);
  bool decl_end();
  // Runs op (one rule read from the text) with a scratch arena current and
  // copies the finished node into the tree's arena: the raw first read and
  // the nodes the typed read replaced never reach the tree.
  template <class T, class F>
  PResult<T> in_scratch(F&& op);

  std::unique_ptr<Arena> scratch_;
  bool in_scratch_ = false;

  // Whether the at-rule at the cursor has a block of rules that can be read
  // in place, straight from the text.
  bool at_rule_block_in_place();
  // Follows the nesting of the text read inside in-place blocks; false when
  // `t` is the `}` closing the innermost one (it is left unread).
  bool track_nesting(const TokenAndSpan& t);
  bool stop_region(const TokenAndSpan& t);
  // An outermost in-place read starts the nesting stack afresh.
  void reset_nesting();
  // Enters the block whose `{` was just read; gives the region to go back to.
  uint32_t enter_block_region();
  // Leaves an in-place read: whether it `ok`-ly read up to its region's end
  // with the text unbroken.
  bool leave_region(uint32_t outer, bool ok);
  // Openers read inside in-place blocks: a persistent stack (snapshots keep
  // only the top), entries above every saved top reused.
  struct Nest {
    TokenKind closer;
    uint32_t parent;
  };
  std::vector<Nest> nest_;
  uint32_t nest_top_ = 0;
  uint32_t nest_saved_ = 0;
  uint32_t region_ = 0;        // the innermost in-place block's entry in nest_ (0: none)
  bool region_end_ = false;    // the last read stopped at that block's `}`
  bool prelude_stop_ = false;  // the innermost in-place read is selectors: `{` and `;` end it
  TokenKind region_stop_ = TokenKind::RBrace;  // the token that ended it
  bool region_abort_ = false;                  // the text ended inside an in-place block

  bool stop_at_semi_ = false;
  std::unique_ptr<Lexer> lexer_;
  std::optional<TokensInput> tokens_storage_;
  TokensInput* tokens_ = nullptr;
  std::optional<TokenAndSpan> cur_;
  std::optional<TokenAndSpan> peeked_;
  BytePos last_pos_;
};

// ---- keyword tests (ASCII case-insensitive, allocation-free)
bool eq_ignore_ascii_case(std::string_view a, std::string_view lower);
bool is_length_unit(std::string_view unit);
bool is_container_length_unit(std::string_view unit);
bool is_angle_unit(std::string_view unit);
bool is_time_unit(std::string_view unit);
bool is_frequency_unit(std::string_view unit);
bool is_resolution_unit(std::string_view unit);
bool is_flex_unit(std::string_view unit);
bool is_color_function_name(std::string_view name);
bool is_named_color(std::string_view name);
bool is_system_color(std::string_view name);
bool is_math_function(std::string_view name);

// A list node holding `values`, spanning the first to the last.
ListOfComponentValues create_list_of_component_values(Vec<ComponentValue> values);

// The whole stylesheet of `text`; `errors` receives the recoverable errors.
PResult<Stylesheet> parse_stylesheet_text(std::string_view text, BytePos start, ParserConfig config,
                                          std::vector<Error>& errors, Comments* comments = nullptr);

}  // namespace quarn::css
