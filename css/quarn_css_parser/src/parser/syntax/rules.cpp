// Stylesheets, rule lists, qualified rules, at-rules, blocks, functions,
// declarations and block contents.
#include <absl/container/inlined_vector.h>

#include "quarn/common/scoped_assign.h"
#include "quarn/common/stack_guard.h"
#include "quarn/css/parser/parser.h"

namespace quarn::css {

namespace {

Error expected(Span s, const char* text) {
  return new_error(s, ErrorKind::Expected, text);
}

// ASCII folding for at-rule names, whose block grammar is picked by comparing with lowercase
// literals. Other bytes are copied as they are.
std::string ascii_lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return out;
}

// The list items hold their node in the same kind of box as a component
// value: the box changes hands, the node stays where it is.
template <class Item>
ComponentValue rebox(Item&& item, ComponentValue::Kind kind) {
  ComponentValue v;
  v.kind = kind;
  v.ptr = item.ptr;
  // The source gives up the pointer, so the node has one holder afterwards. Leaving it set would
  // have two boxes pointing to the same node.
  item.ptr = nullptr;
  return v;
}

// The item enums and the component value enum are separate types, so each kind is mapped by hand.
// A new StyleBlock kind needs a case here, or it reaches the unreachable marker.
ComponentValue style_item_to_value(StyleBlock&& item) {
  switch (item.kind) {
    case StyleBlock::Kind::AtRule:
      return rebox(std::move(item), ComponentValue::Kind::AtRule);
    case StyleBlock::Kind::Declaration:
      return rebox(std::move(item), ComponentValue::Kind::Declaration);
    case StyleBlock::Kind::QualifiedRule:
      return rebox(std::move(item), ComponentValue::Kind::QualifiedRule);
    case StyleBlock::Kind::ListOfComponentValues:
      return rebox(std::move(item), ComponentValue::Kind::ListOfComponentValues);
  }
  QUARN_UNREACHABLE();
}

ComponentValue decl_item_to_value(DeclarationOrAtRule&& item) {
  switch (item.kind) {
    case DeclarationOrAtRule::Kind::Declaration:
      return rebox(std::move(item), ComponentValue::Kind::Declaration);
    case DeclarationOrAtRule::Kind::AtRule:
      return rebox(std::move(item), ComponentValue::Kind::AtRule);
    case DeclarationOrAtRule::Kind::ListOfComponentValues:
      return rebox(std::move(item), ComponentValue::Kind::ListOfComponentValues);
  }
  QUARN_UNREACHABLE();
}

ComponentValue rule_to_value(Rule&& r) {
  switch (r.kind) {
    case Rule::Kind::QualifiedRule:
      return rebox(std::move(r), ComponentValue::Kind::QualifiedRule);
    case Rule::Kind::AtRule:
      return rebox(std::move(r), ComponentValue::Kind::AtRule);
    case Rule::Kind::ListOfComponentValues:
      return rebox(std::move(r), ComponentValue::Kind::ListOfComponentValues);
  }
  QUARN_UNREACHABLE();
}

// Values are gathered on the stack and copied once into an arena list of the
// exact size, so growing lists leave no dead buffers in the arena.
using Gather = absl::InlinedVector<ComponentValue, 16>;

// Moves the values out, leaving g with moved-from elements; callers do not read it again.
// Reserving the final size first means the pushes never regrow the arena list.
Vec<ComponentValue> to_vec(Gather& g) {
  Vec<ComponentValue> out;
  out.reserve(static_cast<uint32_t>(g.size()));
  for (auto& v : g) out.push_back(std::move(v));
  return out;
}

// Gives the nested parser the position its input begins at. An empty list has no position of its
// own, so 0 stands in.
BytePos list_start(const Vec<ComponentValue>& v) {
  return v.empty() ? BytePos(0) : span_of(v.front()).lo;
}

}  // namespace

PResult<Stylesheet> parse_stylesheet_text(std::string_view text, BytePos start, ParserConfig config,
                                          std::vector<Error>& errors, Comments* comments) {
  Parser p(text, start, config, comments);
  auto r = p.parse_stylesheet();
  // The errors leave the parser before it is destroyed, and they replace whatever the caller's
  // vector held. They are handed over on failure as well as on success, and a successful result
  // can still come with recorded errors.
  errors = std::move(p.errors);
  return r;
}

PResult<Stylesheet> Parser::parse_stylesheet() {
  BytePos start = cur() ? cur()->span.lo : last_pos();
  Vec<Rule> rules;
  {
    // The flag applies to the outermost list only; parse_rule_list_into clears it around each
    // rule. The block ends before the rest so that ctx is restored by then.
    ScopedAssign g(ctx);
    ctx.is_top_level = true;
    rules = QUARN_TRY(parse_rule_list());
  }
  cur();
  Stylesheet s;
  s.span = Span(start, last_pos());
  s.rules = std::move(rules);
  return s;
}

// The scratch arena is emptied between rules once it holds more than this, so
// its chunks stay mapped and warm in cache.
constexpr std::size_t kScratchRefill = std::size_t{1} << 20;

// Runs op with its allocations going to the scratch arena, then clones the finished result into
// the caller's arena, leaving the raw intermediate values behind. When the parser replays a list,
// or is in scratch already, op runs directly.
template <class T, class F>
PResult<T> Parser::in_scratch(F&& op) {
  // The in_scratch_ check also protects the arena: a nested call must not reach the reset below
  // while the outer call still holds values in it.
  if (!lexer_ || in_scratch_) return op();
  if (!scratch_)
    scratch_ = std::make_unique<Arena>();
  else if (scratch_->bytes_allocated() > kScratchRefill)
    scratch_->reset();
  PResult<T> r = [&] {
    ScopedAssign g(in_scratch_, true);
    ArenaScope s(*scratch_);
    return op();
  }();
  if (!r) return r;
  // The scope inside the lambda has ended, so the clone is allocated in the arena that was current
  // before. Returning r itself would hand out nodes that the next reset wipes.
  return clone(r.value());
}

PResult<Vec<Rule>> Parser::parse_rule_list() {
  // Gathered on the stack, copied once into the arena at the exact size.
  absl::InlinedVector<Rule, 16> gathered;
  QUARN_TRY(parse_rule_list_into(gathered));
  Vec<Rule> rules;
  rules.reserve(static_cast<uint32_t>(gathered.size()));
  for (auto& r : gathered) rules.push_back(std::move(r));
  return rules;
}

// Appends rules until the input ends. A qualified rule that fails is recorded and replaced by raw
// values, whereas an error from an at-rule is passed on to the caller.
PResult<Unit> Parser::parse_rule_list_into(absl::InlinedVector<Rule, 16>& rules) {
  bool top = ctx.is_top_level;
  for (;;) {
    auto* t = cur();
    if (!t) return ok();
    TokenKind k = t->token.kind;
    // `<!--` and `-->` are skipped in a top-level sheet. Inside a block they count as the start of
    // a qualified rule, and a failure there is returned instead of recovered from.
    if (k == TokenKind::CDO || k == TokenKind::CDC) {
      if (top) {
        bump();
        continue;
      }
      ScopedAssign g(ctx);
      ctx.is_top_level = false;
      rules.push_back(Rule(QUARN_TRY(parse_qualified_rule())));
      continue;
    }
    if (k == TokenKind::WhiteSpace) {
      skip_ws();
      continue;
    }
    if (k == TokenKind::AtKeyword) {
      ScopedAssign g(ctx);
      ctx.is_top_level = false;
      rules.push_back(Rule(QUARN_TRY(parse_at_rule())));
      continue;
    }
    BytePos start = t->span.lo;
    // A failed rule may have consumed any amount of input, so the raw copy below has to start
    // again from here.
    BufferState snap = buffer_state();
    PResult<QualifiedRule> qr = [&] {
      ScopedAssign g(ctx);
      ctx.is_top_level = false;
      return parse_qualified_rule();
    }();
    if (qr) {
      rules.push_back(Rule(std::move(qr).value()));
      continue;
    }
    record(std::move(qr).error());
    input_reset(snap);
    // The raw list takes everything to the end of the input, not just one rule, so the next turn
    // of the loop finds no token and returns.
    ListOfComponentValues list;
    while (cur()) list.children.push_back(QUARN_TRY(consume_component_value()));
    list.span = Span(start, last_pos());
    rules.push_back(Rule(std::move(list)));
  }
}

// Takes one component value: a function, a bracketed block with all its contents, or a single
// token. The recursion through nested blocks comes back here, which is why the stack guard is in
// this function.
PResult<ComponentValue> Parser::consume_component_value() {
  return ensure_sufficient_stack([&]() -> PResult<ComponentValue> {
    auto* t = cur();
    if (!t) return Err{eof_error()};
    TokenKind k = t->token.kind;
    bool opener = k == TokenKind::Function || k == TokenKind::LBracket || k == TokenKind::LParen ||
                  k == TokenKind::LBrace;
    // Replaying a list: the function or block read before is taken whole, so
    // every nesting level costs only its own values.
    if (opener && tokens_ && !peeked_) {
      if (const ComponentValue* node = tokens_->take_node()) {
        // The cached current token is the opener of the node just taken, so it is dropped and
        // last_pos_ moves to the end of the node, as if every token inside had been read.
        cur_.reset();
        last_pos_ = span_of(*node).hi;
        if (node->is_function()) {
          // The copy shares the argument vector with the list being replayed, so the cost does not
          // depend on how much the function contains. Only the name is cloned.
          const Function& f = node->function();
          return ComponentValue(
              Function{f.span, clone(f.name), Vec<ComponentValue>::alias_of(f.value)});
        }
        const SimpleBlock& b = node->simple_block();
        return ComponentValue(SimpleBlock{b.span, b.name, Vec<ComponentValue>::alias_of(b.value)});
      }
    }
    if (k == TokenKind::Function) {
      ScopedAssign g(ctx);
      // Functions met here are kept as raw values: with the flag off, parse_function skips its
      // argument grammar. The guard restores the flag for the caller.
      ctx.parse_structured = false;
      return ComponentValue(QUARN_TRY(parse_function()));
    }
    if (k == TokenKind::LBracket || k == TokenKind::LParen || k == TokenKind::LBrace)
      return ComponentValue(QUARN_TRY(parse_simple_block()));
    // A replayed token is shared with the list it came from instead of copied.
    if (tokens_ && !peeked_) {
      // Fetched before the bump, which moves the list on to its next token. When the list offers
      // no token, the code falls through to the copy at the end.
      if (const ComponentValue* src = tokens_->last_token()) {
        bump();
        ComponentValue alias;
        alias.kind = ComponentValue::Kind::PreservedToken;
        alias.ptr = src->ptr;
        return alias;
      }
    }
    return ComponentValue(*bump());
  });
}

// Reads a `{`, `(` or `[` block as raw values. Contents are not interpreted at this point; callers
// such as parse_qualified_rule_whole run a grammar over them afterwards.
PResult<SimpleBlock> Parser::parse_simple_block() {
  auto* t = cur();
  if (!t) return Err{eof_error()};
  TokenKind open = t->token.kind;
  if (open != TokenKind::LBracket && open != TokenKind::LParen && open != TokenKind::LBrace)
    return Err{expected(t->span, "'{', '(' or '[' token")};
  TokenKind close = open == TokenKind::LBracket ? TokenKind::RBracket
                    : open == TokenKind::LParen ? TokenKind::RParen
                                                : TokenKind::RBrace;
  SimpleBlock b;
  b.name = *bump();
  BytePos start = b.name.span.lo;
  Gather values;
  for (;;) {
    auto* c = cur();
    if (!c) {
      const char* text = close == TokenKind::RBracket ? "']'"
                         : close == TokenKind::RParen ? "')'"
                                                      : "'}'";
      // Running out of input is recorded but does not fail the block. It is returned with what was
      // read so far, so an unclosed block at the end of a sheet keeps its contents.
      record(new_error(Span(start, last_pos()), ErrorKind::EofButExpected, text));
      break;
    }
    // Only the matching closer ends the block. In `{ a ] }` the `]` is taken as an ordinary token
    // value and the `}` closes.
    if (c->token.kind == close) {
      bump();
      break;
    }
    values.push_back(QUARN_TRY(consume_component_value()));
  }
  b.value = to_vec(values);
  b.span = Span(start, last_pos());
  return b;
}

// Replaces the raw arguments with parsed ones when the grammar accepts them. Otherwise they stay
// as they are: silently on Ignore, with a recorded error in other cases.
void Parser::reparse_function_arguments(Function& f) {
  auto r = parse_according_to_grammar(
      f.value, list_start(f.value), [&](Parser& p) { return p.parse_function_arguments(f.name); });
  if (r)
    f.value = std::move(r).value();
  else if (r.error().kind != ErrorKind::Ignore)
    record(std::move(r).error());
}

PResult<Function> Parser::parse_function() {
  TokenAndSpan tok = *bump();
  BytePos start = tok.span.lo;
  Function f;
  // The token ends with its `(`, so hi - 1 leaves the span covering the name alone.
  Span name_span(start, tok.span.hi - 1);
  std::string_view v = tok.token.value.str();
  // `--foo(` is stored as a dashed name with the value `foo`, the two dashes removed; raw still
  // has the text as written. Such names never reach the argument grammar, because is_ident() is
  // false for them.
  if (v.size() >= 2 && v[0] == '-' && v[1] == '-')
    f.name = FunctionName(DashedIdent{name_span, input_atom(v.substr(2)), tok.token.raw});
  else
    f.name = FunctionName(Ident{name_span, tok.token.value, tok.token.raw});
  Gather args;
  for (;;) {
    auto* c = cur();
    if (!c) {
      record(new_error(Span(start, last_pos()), ErrorKind::EofButExpected, "')'"));
      break;
    }
    if (c->token.kind == TokenKind::RParen) {
      bump();
      break;
    }
    args.push_back(QUARN_TRY(consume_component_value()));
  }
  f.value = to_vec(args);
  f.span = Span(start, last_pos());
  if (f.name.is_ident() && ctx.parse_structured) reparse_function_arguments(f);
  return f;
}

// Tries the cheap in-place read first and falls back to the two-pass read when that cannot finish.
// The fast path needs input straight from the lexer, nothing peeked and structured parsing.
// Keyframes are excluded, as their preludes must stay raw for parse_at_rule_block.
PResult<QualifiedRule> Parser::parse_qualified_rule() {
  if (lexer_ && !in_scratch_ && !peeked_ && ctx.parse_structured && !ctx.in_keyframes_at_rule) {
    BufferState snap = buffer_state();
    // Errors recorded during an abandoned attempt are cut back to this count. Without that, the
    // second read would report the same problems twice.
    std::size_t nerr = errors.size();
    bool done = true;
    auto r = parse_qualified_rule_in_place(&done);
    if (done) return r;
    errors.resize(nerr);
    input_reset(snap);
    // The attempt took none of the lexer's errors: the read again reports them.
    lexer_->truncate_errors(snap.lexer_errors);
  }
  // A rule read from the text: its raw first read goes to the scratch arena.
  return in_scratch<QualifiedRule>([&] { return parse_qualified_rule_whole(); });
}

// Turns a raw prelude into selectors. A bad selector does not fail the rule: the error is recorded
// and the raw list becomes the prelude.
PResult<QualifiedRulePrelude> Parser::parse_qualified_rule_prelude(Vec<ComponentValue> prelude,
                                                                   BytePos start) {
  ListOfComponentValues list = create_list_of_component_values(std::move(prelude));
  // Keyframe preludes such as `from` or `50%` are not selectors. They stay a list, which
  // parse_at_rule_block relies on when it reads them itself.
  if (ctx.in_keyframes_at_rule) return QualifiedRulePrelude(std::move(list));
  bool nested = ctx.in_nested_rule;
  BytePos lstart = list.children.empty() ? start : list.span.lo;
  auto r = parse_according_to_grammar(
      list.children, lstart, [&](Parser& p) -> PResult<QualifiedRulePrelude> {
        p.skip_ws();
        QualifiedRulePrelude out;
        if (nested)
          out = QualifiedRulePrelude(QUARN_TRY(p.parse_relative_selector_list()));
        else
          out = QualifiedRulePrelude(QUARN_TRY(p.parse_selector_list()));
        p.skip_ws();
        // A selector list can succeed and still leave tokens behind. They make the prelude
        // invalid, so that nothing is dropped unnoticed.
        if (!p.is_eof()) return Err{new_error(p.cur_span(), ErrorKind::InvalidSelector)};
        return out;
      });
  if (r) return std::move(r).value();
  record(std::move(r).error());
  return QualifiedRulePrelude(std::move(list));
}

// The block is read in place, as a nested parser over the whole block would
// read it; only the selectors and each declaration go through the scratch
// arena. `*done` is false when that cannot give the whole read's result.
PResult<QualifiedRule> Parser::parse_qualified_rule_in_place(bool* done) {
  *done = false;
  QualifiedRule rule;
  const TokenAndSpan* first = cur();
  // An empty prelude or the end of input is left to the whole read. The rule returned here is only
  // a placeholder, since `*done` is false.
  if (!first || first->token.kind == TokenKind::LBrace) return rule;
  BytePos start = first->span.lo;
  {
    // The selectors are read in place too, up to the `{` at this level.
    TokenKind k = first->token.kind;
    // The first token is already read, so if it opens a bracket the nesting state is one level
    // further in than the prelude itself.
    bool opener = k == TokenKind::Function || k == TokenKind::LParen || k == TokenKind::LBracket;
    uint32_t outer = region_;
    uint32_t base;
    // With no region open, nesting starts afresh at level 1, and an opener already read has to be
    // entered by hand as level 2 with parent 1. Otherwise the tracker knows about it, and the
    // parent of the current level is the one wanted.
    if (!outer) {
      reset_nesting();
      base = 1;
      if (opener) {
        nest_.push_back(
            Nest{k == TokenKind::LBracket ? TokenKind::RBracket : TokenKind::RParen, 1});
        nest_top_ = 2;
      }
    } else {
      base = opener ? nest_[nest_top_].parent : nest_top_;
    }
    region_ = base;
    // While this is set, the `{` at the prelude's level acts as the end of input, so the selector
    // parsers stop there just as they would at the end of a gathered list.
    ScopedAssign stop(prelude_stop_, true);
    BytePos outer_last = last_pos_;
    // A nested parser over the prelude would begin here, and spans built from last_pos_ have to
    // come out the same. The earlier value is put back if the attempt fails.
    last_pos_ = start;
    PResult<QualifiedRulePrelude> pre = [&]() -> PResult<QualifiedRulePrelude> {
      skip_ws();
      QualifiedRulePrelude out;
      if (ctx.in_nested_rule)
        out = QualifiedRulePrelude(QUARN_TRY(parse_relative_selector_list()));
      else
        out = QualifiedRulePrelude(QUARN_TRY(parse_selector_list()));
      skip_ws();
      if (!is_eof()) return Err{new_error(cur_span(), ErrorKind::InvalidSelector)};
      return out;
    }();
    // leave_region stands first in the condition so that it runs after a failed prelude too.
    // Success also requires that the region was stopped by `{`, and not by some other end.
    bool read = leave_region(outer, pre.is_ok()) && region_stop_ == TokenKind::LBrace;
    if (!read) {
      last_pos_ = outer_last;
      return rule;
    }
    rule.prelude = std::move(pre).value();
  }
  *done = false;
  TokenAndSpan open = *bump();
  uint32_t outer = enter_block_region();
  // For an empty block this gives 0, the same value that list_start gives the nested parser in the
  // whole read.
  last_pos_ = cur() ? cur()->span.lo : BytePos(0);
  auto r = ensure_sufficient_stack([&]() -> PResult<Vec<ComponentValue>> {
    ScopedAssign g(ctx);
    ctx.block_contents_grammar = BlockContentsGrammar::StyleBlock;
    return parse_style_block_values();
  });
  // Still marked as not done, so the caller throws this rule away, restores the input and reads it
  // again as a whole.
  if (!leave_region(outer, r.is_ok())) return rule;
  *done = true;
  TokenAndSpan close = *bump();
  QUARN_ASSERT(close.token.kind == TokenKind::RBrace);
  // Taken after the bump, so the rule's span includes the closing brace.
  rule.span = Span(start, last_pos());
  rule.block.name = open;
  rule.block.span = Span(open.span.lo, close.span.hi);
  rule.block.value = std::move(r).value();
  return rule;
}

// Two passes: gather the prelude and block as raw values, then run the grammars over each. It
// costs more than the in-place read but copes with input that the other one gives up on.
PResult<QualifiedRule> Parser::parse_qualified_rule_whole() {
  BytePos start = cur() ? cur()->span.lo : last_pos();
  Gather gathered;
  for (;;) {
    auto* t = cur();
    if (!t) return Err{new_error(Span(start, last_pos()), ErrorKind::EofButExpected, "'{'")};
    // In a nested rule a `;` before any `{` means this was no rule. It makes the trial read of
    // something like `color: red;` fail there, so the caller can go back and read a declaration.
    if (t->token.kind == TokenKind::Semi && ctx.in_nested_rule)
      return Err{expected(t->span, "'{'")};
    if (t->token.kind == TokenKind::LBrace) break;
    gathered.push_back(QUARN_TRY(consume_component_value()));
  }
  Vec<ComponentValue> prelude = to_vec(gathered);
  SimpleBlock block = QUARN_TRY(parse_simple_block());
  QualifiedRule rule;
  rule.span = Span(start, last_pos());
  // Without structured parsing both parts stay raw, and neither selectors nor declarations are
  // checked.
  if (!ctx.parse_structured) {
    rule.prelude = QualifiedRulePrelude(create_list_of_component_values(std::move(prelude)));
    rule.block = std::move(block);
    return rule;
  }
  rule.prelude = QUARN_TRY(parse_qualified_rule_prelude(std::move(prelude), start));
  // Both conditions are needed. The flag alone would also hold for rules deeper inside keyframes,
  // where the contents grammar is no longer RuleList.
  bool keyframe_block =
      ctx.in_keyframes_at_rule && ctx.block_contents_grammar == BlockContentsGrammar::RuleList;
  auto contents = parse_according_to_grammar(
      block.value, list_start(block.value), [&](Parser& p) -> PResult<Vec<ComponentValue>> {
        Vec<ComponentValue> out;
        if (keyframe_block) {
          p.ctx.block_contents_grammar = BlockContentsGrammar::DeclarationList;
          auto items = QUARN_TRY(p.parse_declaration_list());
          for (auto& it : items) out.push_back(decl_item_to_value(std::move(it)));
        } else {
          p.ctx.block_contents_grammar = BlockContentsGrammar::StyleBlock;
          auto items = QUARN_TRY(p.parse_style_block_contents());
          for (auto& it : items) out.push_back(style_item_to_value(std::move(it)));
        }
        return out;
      });
  // Unlike a bad prelude, a failure in the block's contents fails the whole rule, and the caller
  // decides how to recover.
  if (!contents) return Err{std::move(contents).error()};
  block.value = std::move(contents).value();
  rule.block = std::move(block);
  return rule;
}

// Tells whether the block of the at-rule at the current token can be read straight from the lexer.
// The caller must already stand on an at-keyword, since cur() is used without a check.
bool Parser::at_rule_block_in_place() {
  if (!lexer_ || in_scratch_ || peeked_ || !ctx.parse_structured) return false;
  const Token& t = cur()->token;
  std::string_view v = t.value.str();
  if (v.size() >= 2 && v[0] == '-' && v[1] == '-') return false;
  // The at-rules whose block holds a rule list (parse_at_rule_block).
  for (std::string_view n : {"layer", "starting-style", "scope"})
    if (eq_ignore_ascii_case(v, n)) return true;
  // Inside a style block the names below hold style contents and not a rule list, so they are left
  // to the whole read. The three names above take a rule list in either place.
  if (ctx.block_contents_grammar == BlockContentsGrammar::StyleBlock) return false;
  for (std::string_view n : {"media", "supports", "document", "-moz-document", "container"})
    if (eq_ignore_ascii_case(v, n)) return true;
  return false;
}

// Tries the in-place read for at-rules that qualify, and otherwise, or when that attempt gives up,
// reads the block raw and runs the grammar over it.
PResult<AtRule> Parser::parse_at_rule() {
  bool done = true;
  if (at_rule_block_in_place()) {
    BufferState snap = buffer_state();
    std::size_t nerr = errors.size();
    auto r = parse_at_rule_from(true, &done);
    // done starts as true and is cleared only once a block is entered, so a statement such as
    // `@layer a;` is finished by the first attempt.
    if (done) return r;
    errors.resize(nerr);
    input_reset(snap);
    // The attempt took none of the lexer's errors: the read again reports them.
    lexer_->truncate_errors(snap.lexer_errors);
  }
  // One rule of a rule list read from the text: its raw first read goes to
  // the scratch arena.
  return in_scratch<AtRule>([&] { return parse_at_rule_from(false, &done); });
}

// Reads the name and prelude, then the block in one of two ways. In place, the contents are parsed
// directly from the input; otherwise the block is gathered first and given to a nested parser.
PResult<AtRule> Parser::parse_at_rule_from(bool in_place, bool* done) {
  TokenAndSpan tok = *bump();
  BytePos start = tok.span.lo;
  AtRule rule;
  // start + 1 steps over the `@`, so the span covers the name alone.
  Span name_span(start + 1, tok.span.hi);
  std::string_view v = tok.token.value.str();
  if (v.size() >= 2 && v[0] == '-' && v[1] == '-')
    rule.name = AtRuleName(DashedIdent{name_span, input_atom(v.substr(2)), tok.token.raw});
  else
    rule.name = AtRuleName(Ident{name_span, tok.token.value, tok.token.raw});
  Gather prelude;
  for (;;) {
    auto* t = cur();
    if (!t) {
      // The end of input is an error only when nothing followed the name. `@import "a"` without
      // its `;` is accepted as complete.
      if (prelude.empty()) {
        record(new_error(Span(start, last_pos()), ErrorKind::EofButExpected, "';' or '{'"));
        rule.span = Span(start, last_pos());
        return rule;
      }
      break;
    }
    if (t->token.kind == TokenKind::Semi) {
      bump();
      break;
    }
    if (t->token.kind == TokenKind::LBrace) {
      // The `{` is left unread, because the in-place branch below copies that token and opens a
      // region behind it.
      if (in_place) break;
      rule.block = QUARN_TRY(parse_simple_block());
      break;
    }
    prelude.push_back(QUARN_TRY(consume_component_value()));
  }
  rule.prelude = AtRulePrelude(create_list_of_component_values(to_vec(prelude)));
  if (in_place && cur_is(TokenKind::LBrace)) {
    *done = false;
    // The prelude is read first, as after a whole block (whose read records
    // nothing when it is closed); it only asks whether there is a block.
    rule.block = SimpleBlock{};
    canonicalize_at_rule_prelude(rule);
    // ident() is valid because at_rule_block_in_place has refused names that begin with two
    // dashes.
    std::string name = ascii_lower(rule.name.ident().value.str());
    TokenAndSpan open = *bump();
    uint32_t outer = enter_block_region();
    // A nested parser over the block would start at its first value.
    last_pos_ = cur() ? cur()->span.lo : BytePos(0);
    auto r = ensure_sufficient_stack([&] { return parse_at_rule_block(name); });
    // `*done` is still false here, so this half-filled rule is discarded and the caller reads the
    // at-rule again.
    if (!leave_region(outer, r.is_ok())) return rule;
    *done = true;
    TokenAndSpan close = *bump();
    QUARN_ASSERT(close.token.kind == TokenKind::RBrace);
    SimpleBlock& b = *rule.block;
    b.name = open;
    b.span = Span(open.span.lo, close.span.hi);
    b.value = std::move(r).value();
    rule.span = Span(start, last_pos());
    return rule;
  }
  rule.span = Span(start, last_pos());
  // Names that begin with two dashes skip this part and keep their prelude and block as raw
  // values.
  if (ctx.parse_structured && rule.name.is_ident()) {
    canonicalize_at_rule_prelude(rule);
    if (rule.block) {
      std::string name = ascii_lower(rule.name.ident().value.str());
      SimpleBlock& b = *rule.block;
      // When the grammar fails, b.value keeps its raw contents and the rule is still returned.
      // Ignore, the answer for an unknown at-rule, is not reported.
      auto r = parse_according_to_grammar(b.value, list_start(b.value),
                                          [&](Parser& p) { return p.parse_at_rule_block(name); });
      if (r)
        b.value = std::move(r).value();
      else if (r.error().kind != ErrorKind::Ignore)
        record(std::move(r).error());
    }
  }
  return rule;
}

// ---------------------------------------------------------------- declarations

// The declaration path of block contents: the item up to its `;` read as a
// declaration. It reads the declaration in place, bounded by the `;`, which
// gives what a nested parser over the gathered values would; when that fails,
// the values are gathered again and kept as read.
template <class Item>
PResult<Item> Parser::declaration_item(BytePos start) {
  BufferState snap = buffer_state();
  PResult<Declaration> d = [&] {
    // Makes a top-level `;` end the declaration without consuming it. The guard switches this off
    // again before the fallback runs, which has its own check for the `;`.
    ScopedAssign g(stop_at_semi_, true);
    return in_scratch<Declaration>([&] { return parse_declaration(); });
  }();
  if (d) return Item(std::move(d).value());
  record(std::move(d).error());
  input_reset(snap);
  Gather gathered;
  // The `;` itself stays in the input. The caller's loop meets it next and, seeing a raw list as
  // the last item, adds it to that list.
  while (cur() && !cur_is(TokenKind::Semi))
    gathered.push_back(QUARN_TRY(consume_component_value()));
  ListOfComponentValues l;
  l.span = Span(start, last_pos());
  l.children = to_vec(gathered);
  return Item(std::move(l));
}

// A `;` inside brackets is never seen here, because consume_component_value takes a block or
// function in one go.
bool Parser::decl_end() {
  auto* t = cur();
  return !t || (stop_at_semi_ && t->token.kind == TokenKind::Semi);
}

// Reads name, colon and value. The value is collected flat, `!important` included, while counters
// track the whitespace around it, so that the flag and its spacing can be cut from the tail in one
// step at the end.
PResult<Declaration> Parser::parse_declaration() {
  auto* t = cur();
  if (!t) return Err{eof_error()};
  if (t->token.kind != TokenKind::Ident) return Err{expected(t->span, "ident")};
  BytePos start = t->span.lo;
  Declaration d;
  std::string_view v = t->token.value.str();
  if (v.size() >= 2 && v[0] == '-' && v[1] == '-')
    d.name = DeclarationName(QUARN_TRY(parse_dashed_ident()));
  else
    d.name = DeclarationName(QUARN_TRY(parse_ident()));
  skip_ws();
  // Nothing is left after the name, so there is no token to blame. The error gets an empty span at
  // the last position read.
  if (decl_end())
    return Err{new_error(Span(last_pos(), last_pos()), ErrorKind::ExpectedButGot, "\":\"")};
  if (!cur_is(TokenKind::Colon))
    return Err{new_error(cur_span(), ErrorKind::ExpectedButGot, "\":\"")};
  bump();
  skip_ws();

  // A `!` is only pending until the value ends. It becomes the important flag if `important` and
  // nothing but whitespace follow it; any other value shows it stood mid-value, and it is then
  // reported.
  std::optional<Span> bang;
  bool has_important = false;
  TokenAndSpan important;
  uint32_t trailing = 0, after_bang = 0, after_important = 0;
  // Cleared by any misplaced token or `!`. The value then stays raw and is not offered to the
  // property grammar.
  bool clean = true;
  Gather value_list;
  // Called whenever an ordinary value arrives. It reports a pending `!`, if there is one, and
  // zeroes the counters, since whitespace before this value is no longer at the tail.
  auto report_bang = [&] {
    if (bang) {
      record(new_error(*bang, ErrorKind::Unexpected, "'!' in declaration value"));
      bang.reset();
      has_important = false;
      clean = false;
    }
    trailing = after_bang = after_important = 0;
  };
  while (!decl_end()) {
    ComponentValue value = QUARN_TRY(consume_component_value());
    if (!value.is_preserved_token()) {
      report_bang();
      value_list.push_back(std::move(value));
      continue;
    }
    const TokenAndSpan& ts = value.preserved_token();
    const Token& tk = ts.token;
    if (tk.is_delim('!')) {
      // The `!` is already consumed, so the current token is the one after it. Only whitespace or
      // `important` there can still lead to a flag.
      const TokenAndSpan* n = decl_end() ? nullptr : cur();
      if (n && (n->token.kind == TokenKind::WhiteSpace ||
                (n->token.kind == TokenKind::Ident &&
                 eq_ignore_ascii_case(n->token.value.str(), "important")))) {
        if (bang) {
          record(new_error(*bang, ErrorKind::Unexpected, "'!' in declaration value"));
          has_important = false;
          clean = false;
          // In `!important !important` only the last one can be the flag. The earlier one is
          // reported and stays in the value, and the whitespace after it now stands before the new
          // `!`, so it counts as trailing.
          trailing = after_important;
          after_bang = after_important = 0;
        }
        bang = ts.span;
      } else {
        record(new_error(ts.span, ErrorKind::Unexpected, "'!' in declaration value"));
        clean = false;
        report_bang();
      }
    } else if (tk.kind == TokenKind::WhiteSpace) {
      if (!bang)
        ++trailing;
      else if (!has_important)
        ++after_bang;
      else
        ++after_important;
    } else if (bang && tk.kind == TokenKind::Ident &&
               eq_ignore_ascii_case(tk.value.str(), "important")) {
      important = ts;
      has_important = true;
    } else {
      // Tokens that cannot stand in a value are reported yet still pushed, so the raw value keeps
      // them. The `;` case arises only when stop_at_semi_ is off, because decl_end would otherwise
      // have ended the loop.
      const char* text = nullptr;
      switch (tk.kind) {
        case TokenKind::BadString:
          text = "bad string in declaration value";
          break;
        case TokenKind::BadUrl:
          text = "bad url in declaration value";
          break;
        case TokenKind::Semi:
          text = "';' in declaration value";
          break;
        case TokenKind::RBracket:
          text = "']' in declaration value";
          break;
        case TokenKind::RParen:
          text = "')' in declaration value";
          break;
        case TokenKind::RBrace:
          text = "'}' in declaration value";
          break;
        default:
          break;
      }
      if (text) {
        record(new_error(ts.span, ErrorKind::Unexpected, text));
        clean = false;
      }
      report_bang();
    }
    value_list.push_back(std::move(value));
  }
  uint32_t remove = trailing + after_bang + after_important;
  if (bang && has_important) {
    d.important = ImportantFlag{Span(bang->lo, important.span.hi),
                                Ident{important.span, important.token.value, important.token.raw}};
    // Two more for the `!` and `important` themselves. For `red !important ` the list has five
    // values, trailing is 1 and after_important is 1, so four are removed and `red` remains.
    remove += 2;
  } else if (bang) {
    // A lone `!` at the end stays in the value and is reported.
    record(new_error(*bang, ErrorKind::Unexpected, "'!' in declaration value"));
    clean = false;
    // Only the whitespace after the `!` is cut: `red ! ` keeps `red`, the space and the `!`.
    remove = after_bang;
  }
  // The comparison comes first because both sides are unsigned and the subtraction would wrap
  // round if remove were larger.
  value_list.resize(remove > value_list.size() ? 0 : value_list.size() - remove);
  d.span = Span(start, last_pos());
  // The grammar reads the gathered values in place; only when it fails do
  // they go to the arena as they are.
  if (!(d.name.is_ident() && clean && ctx.parse_structured) ||
      !canonicalize_declaration_value(d, value_list.data(),
                                      static_cast<uint32_t>(value_list.size())))
    d.value = to_vec(value_list);
  return d;
}

PResult<Vec<StyleBlock>> Parser::parse_style_block_contents() {
  // Gathered on the stack, copied once into the arena at the exact size.
  StyleItems items;
  QUARN_TRY(parse_style_block_into(items));
  Vec<StyleBlock> out;
  out.reserve(static_cast<uint32_t>(items.size()));
  for (auto& it : items) out.push_back(std::move(it));
  return out;
}

// Same items as parse_style_block_contents, already converted to component values, for callers
// that put them straight into a block.
PResult<Vec<ComponentValue>> Parser::parse_style_block_values() {
  StyleItems items;
  QUARN_TRY(parse_style_block_into(items));
  Vec<ComponentValue> out;
  out.reserve(static_cast<uint32_t>(items.size()));
  for (auto& it : items) out.push_back(style_item_to_value(std::move(it)));
  return out;
}

// Declarations and nested rules stay in source order: a declaration after a
// nested rule comes after it in the cascade too.
PResult<Unit> Parser::parse_style_block_into(StyleItems& items) {
  // A `;` after a raw list becomes part of it, so text kept as read does not lose its terminator.
  // After any other item, or at the start of the block, it is just dropped.
  auto append_semi = [&] {
    TokenAndSpan semi = *bump();
    if (!items.empty() && items.back().is_list_of_component_values()) {
      auto& l = items.back().list_of_component_values();
      l.span = Span(l.span.lo, semi.span.hi);
      l.children.push_back(ComponentValue(semi));
    }
  };
  auto declaration_path = [&]() -> PResult<Unit> {
    BytePos start = cur()->span.lo;
    StyleBlock item = QUARN_TRY(declaration_item<StyleBlock>(start));
    items.push_back(std::move(item));
    return ok();
  };
  for (;;) {
    auto* t = cur();
    if (!t) break;
    TokenKind k = t->token.kind;
    if (k == TokenKind::WhiteSpace) {
      skip_ws();
      continue;
    }
    if (k == TokenKind::Semi) {
      append_semi();
      continue;
    }
    if (k == TokenKind::AtKeyword) {
      items.push_back(StyleBlock(QUARN_TRY(parse_at_rule())));
      continue;
    }
    if (k == TokenKind::Ident && config.ident_nested_rules) {
      std::string_view v = t->token.value.str();
      // Without a `{` before the next `;` the attempt can only fail, and a
      // failed attempt leaves nothing behind: skip it.
      bool dashed = v.size() >= 2 && v[0] == '-' && v[1] == '-';
      // With a token peeked the lookahead is not consulted, and the rule is simply attempted.
      // Dashed names go to the declaration path without trying, so `--x: {a:b}` is read as a
      // declaration.
      if (!dashed && (peeked_ || (tokens_ ? tokens_->block_before_semicolon()
                                          : lexer_->may_have_block_before_semicolon()))) {
        BufferState snap = buffer_state();
        PResult<QualifiedRule> qr = [&] {
          ScopedAssign g(ctx);
          // Turns an early `;` into an error in parse_qualified_rule_whole and makes the selectors
          // relative, so a leading combinator is accepted.
          ctx.in_nested_rule = true;
          ctx.block_contents_grammar = BlockContentsGrammar::StyleBlock;
          return parse_qualified_rule();
        }();
        if (qr) {
          items.push_back(StyleBlock(std::move(qr).value()));
          continue;
        }
        // The error of the trial is dropped without being recorded: the text may be a good
        // declaration, and if it is not, the declaration path makes its own report.
        input_reset(snap);
        QUARN_TRY(declaration_path());
        continue;
      }
    }
    // Tokens such as `.`, `&`, `#` or `>` cannot start a declaration, so a nested rule is the only
    // reading tried and its failure is recorded.
    if (k != TokenKind::Ident && k != TokenKind::Function) {
      BytePos start = t->span.lo;
      BufferState snap = buffer_state();
      PResult<QualifiedRule> qr = [&] {
        ScopedAssign g(ctx);
        ctx.in_nested_rule = true;
        ctx.block_contents_grammar = BlockContentsGrammar::StyleBlock;
        return parse_qualified_rule();
      }();
      if (qr) {
        items.push_back(StyleBlock(std::move(qr).value()));
        continue;
      }
      record(std::move(qr).error());
      input_reset(snap);
      // A second error marks the token where the unreadable stretch begins. Everything up to the
      // next `;` is then kept as a raw list, and the loop goes on after it.
      record(new_error(cur_span(), ErrorKind::Unexpected, "token"));
      ListOfComponentValues l;
      while (cur() && !cur_is(TokenKind::Semi))
        l.children.push_back(QUARN_TRY(consume_component_value()));
      l.span = Span(start, last_pos());
      items.push_back(StyleBlock(std::move(l)));
      continue;
    }
    // Idents that were not tried as rules end up here, and so do functions. A function fails in
    // parse_declaration, which wants an ident, and is kept as a raw list with a recorded error.
    QUARN_TRY(declaration_path());
  }
  return ok();
}

// For blocks without nested rules. Whitespace is skipped, idents open declarations, at-keywords
// open at-rules, and anything else is recorded and kept raw up to the next `;`.
PResult<Vec<DeclarationOrAtRule>> Parser::parse_declaration_list() {
  Vec<DeclarationOrAtRule> list;
  for (;;) {
    auto* t = cur();
    if (!t) return list;
    TokenKind k = t->token.kind;
    if (k == TokenKind::WhiteSpace) {
      skip_ws();
      continue;
    }
    if (k == TokenKind::Semi) {
      TokenAndSpan semi = *bump();
      // Same treatment as in style blocks: the `;` joins a raw list in front of it and is dropped
      // otherwise.
      if (!list.empty() && list.back().is_list_of_component_values()) {
        auto& l = list.back().list_of_component_values();
        l.span = Span(l.span.lo, semi.span.hi);
        l.children.push_back(ComponentValue(semi));
      }
      continue;
    }
    if (k == TokenKind::AtKeyword) {
      ScopedAssign g(ctx);
      // An at-rule nested here reads its own block under this grammar setting, whatever the
      // surrounding context had. The guard undoes the change after each one.
      ctx.block_contents_grammar = BlockContentsGrammar::DeclarationList;
      list.push_back(DeclarationOrAtRule(QUARN_TRY(parse_at_rule())));
      continue;
    }
    BytePos start = t->span.lo;
    if (k == TokenKind::Ident) {
      list.push_back(QUARN_TRY(declaration_item<DeclarationOrAtRule>(start)));
      continue;
    }
    record(expected(t->span, "whitespace, ';', '@', ident or EOF"));
    ListOfComponentValues l;
    while (cur() && !cur_is(TokenKind::Semi))
      l.children.push_back(QUARN_TRY(consume_component_value()));
    l.span = Span(start, last_pos());
    list.push_back(DeclarationOrAtRule(std::move(l)));
  }
}

// ---------------------------------------------------------------- at-rule blocks

PResult<Vec<ComponentValue>> Parser::parse_at_rule_block(std::string_view name) {
  // Compares exactly, so callers pass the name in lowercase.
  auto is = [&](std::initializer_list<std::string_view> names) {
    for (auto n : names)
      if (name == n) return true;
    return false;
  };
  Vec<ComponentValue> out;
  auto rule_list = [&]() -> PResult<Unit> {
    absl::InlinedVector<Rule, 16> rules;
    QUARN_TRY(parse_rule_list_into(rules));
    out.reserve(static_cast<uint32_t>(rules.size()));
    for (auto& r : rules) out.push_back(rule_to_value(std::move(r)));
    return ok();
  };
  auto style_block = [&]() -> PResult<Unit> {
    out = QUARN_TRY(parse_style_block_values());
    return ok();
  };
  auto decl_list = [&]() -> PResult<Unit> {
    auto items = QUARN_TRY(parse_declaration_list());
    for (auto& it : items) out.push_back(decl_item_to_value(std::move(it)));
    return ok();
  };
  // Flags set in the branches below last until this function returns, so `@page` or `@container`
  // affects its own block and not the rules after it.
  ScopedAssign g(ctx);
  // These at-rules take no block. The error makes the caller keep the contents raw, or give up the
  // in-place attempt.
  if (is({"charset", "import", "namespace", "custom-media"}))
    return Err{new_error(cur_span(), ErrorKind::Unexpected, "'{' token")};
  if (is({"media", "supports", "document", "-moz-document", "container"})) {
    if (name == "container") ctx.in_container_at_rule = true;
    // Nested in a style rule, `@media` holds declarations and nested rules; elsewhere it holds a
    // list of rules. at_rule_block_in_place makes the same distinction and has to stay in step
    // with it.
    if (ctx.block_contents_grammar == BlockContentsGrammar::StyleBlock)
      QUARN_TRY(style_block());
    else
      QUARN_TRY(rule_list());
    return out;
  }
  if (is({"layer", "starting-style", "scope"})) {
    QUARN_TRY(rule_list());
    return out;
  }
  if (is({"keyframes", "-webkit-keyframes", "-moz-keyframes", "-o-keyframes", "-ms-keyframes"})) {
    Vec<Rule> rules;
    {
      ScopedAssign g2(ctx);
      // With this flag the rule preludes stay raw and the rule blocks are read as declarations.
      // The inner guard ends both settings before the rules are converted below.
      ctx.in_keyframes_at_rule = true;
      ctx.block_contents_grammar = BlockContentsGrammar::RuleList;
      rules = QUARN_TRY(parse_rule_list());
    }
    for (auto& r : rules) {
      if (r.is_at_rule()) {
        // Reported, but the at-rule still goes into the output in its place.
        record(new_error(r.at_rule().span, ErrorKind::Unexpected, "at-rules are not allowed here"));
        out.push_back(rule_to_value(std::move(r)));
        continue;
      }
      if (r.is_list_of_component_values()) {
        out.push_back(rule_to_value(std::move(r)));
        continue;
      }
      QualifiedRule& q = r.qualified_rule();
      // Valid because the keyframes flag keeps each prelude as a list and never as selectors.
      ListOfComponentValues& pre = q.prelude.list_of_component_values();
      auto sel = parse_according_to_grammar(
          pre.children, pre.children.empty() ? q.span.lo : pre.span.lo,
          [](Parser& p) -> PResult<Vec<KeyframeSelector>> {
            Vec<KeyframeSelector> v;
            p.skip_ws();
            v.push_back(QUARN_TRY(p.parse_keyframe_selector()));
            for (;;) {
              p.skip_ws();
              if (!p.cur_is(TokenKind::Comma)) break;
              p.bump();
              p.skip_ws();
              v.push_back(QUARN_TRY(p.parse_keyframe_selector()));
            }
            // A browser drops a rule with more in its prelude.
            if (!p.is_eof()) return Err{new_error(p.cur_span(), ErrorKind::InvalidSelector)};
            return v;
          });
      if (sel) {
        KeyframeBlock kb;
        kb.span = q.span;
        kb.prelude = std::move(sel).value();
        // The block is moved only after the selectors have been accepted. The other branch still
        // needs it for the raw list.
        kb.block = std::move(q.block);
        out.push_back(ComponentValue(std::move(kb)));
      } else {
        // Kept as written, block and all: a prelude without its block would
        // read as the start of the next rule.
        record(std::move(sel).error());
        pre.span = q.span;
        pre.children.push_back(ComponentValue(std::move(q.block)));
        out.push_back(ComponentValue(std::move(pre)));
      }
    }
    return out;
  }
  if (name == "nest") {
    QUARN_TRY(style_block());
    return out;
  }
  if (is({"font-face", "property", "counter-style", "color-profile", "font-palette-values",
          "viewport", "-ms-viewport", "-o-viewport"})) {
    QUARN_TRY(decl_list());
    return out;
  }
  if (name == "font-feature-values") {
    // Lets the block names further down, such as `styleset`, be recognised while this block is
    // read.
    ctx.in_font_feature_values_at_rule = true;
    QUARN_TRY(decl_list());
    return out;
  }
  if (name == "page") {
    ctx.in_page_at_rule = true;
    QUARN_TRY(decl_list());
    return out;
  }
  // Margin box names count only within `@page`. Anywhere else `top-left` falls through to the
  // Ignore at the end.
  if (ctx.in_page_at_rule &&
      is({"top-left-corner", "top-left", "top-center", "top-right", "top-right-corner",
          "bottom-left-corner", "bottom-left", "bottom-center", "bottom-right",
          "bottom-right-corner", "left-top", "left-middle", "left-bottom", "right-top",
          "right-middle", "right-bottom"})) {
    QUARN_TRY(decl_list());
    return out;
  }
  if (ctx.in_font_feature_values_at_rule &&
      is({"stylistic", "historical-forms", "styleset", "character-variant", "swash", "ornaments",
          "annotation"})) {
    QUARN_TRY(decl_list());
    return out;
  }
  // An unknown at-rule is not an error as such: Ignore tells the caller to keep the block's raw
  // values without a report.
  return Err{new_error(Span(), ErrorKind::Ignore)};
}

}  // namespace quarn::css
