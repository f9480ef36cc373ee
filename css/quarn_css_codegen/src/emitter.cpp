// Stylesheets, rules, blocks, declarations, values, identifiers and tokens.
#include "quarn/common/scoped_assign.h"
#include "quarn/common/stack_guard.h"
#include "quarn/css/codegen/codegen.h"
#include "quarn/css/utils/utils.h"

namespace quarn::css {

namespace {

// Has a twin in conditions.cpp. Both stand in unnamed namespaces, so they do not clash, but a
// change to how brackets are mapped has to be made in both.
Span first_byte(Span s) {
  if (s.is_dummy()) return Span();
  return Span(s.lo, s.lo + 1);
}
Span last_byte(Span s) {
  if (s.is_dummy() || s.hi.value == 0) return Span();
  return Span(s.hi - 1, s.hi);
}

// Must be given one of the three opening brackets. emit_simple_block has ruled out other kinds
// before it calls this, so the default branch is not reached from there.
const char* closer_text(TokenKind k) {
  switch (k) {
    case TokenKind::LBracket:
      return "]";
    case TokenKind::LParen:
      return ")";
    case TokenKind::LBrace:
      return "}";
    default:
      QUARN_UNREACHABLE();
  }
}

}  // namespace

// For white space that only helps the reader. Where leaving a space out would join two tokens or
// change what they mean, the methods write the space directly instead.
void Emitter::optional_space() {
  if (!config_.minify) w_.write_text(" ");
}

void Emitter::comma_separator() {
  w_.write_text(",");
  optional_space();
}

// ---------------------------------------------------------------- rules

void Emitter::emit_stylesheet(const Stylesheet& n) {
  for (uint32_t i = 0; i < n.rules.size(); ++i) {
    emit_rule(n.rules[i]);
    // Readable output ends every rule with a line break, the last one too; minified rules follow
    // one another directly.
    if (!config_.minify) w_.write_line_break();
  }
  // A bad string or a lone backslash may be the last thing printed and still owe a line break.
  // When minified, no break follows the last rule, so it has to be settled here.
  w_.end_text();
}

void Emitter::emit_rule(const Rule& n) {
  switch (n.kind) {
    case Rule::Kind::QualifiedRule:
      emit_qualified_rule(n.qualified_rule());
      break;
    case Rule::Kind::AtRule:
      emit_at_rule(n.at_rule());
      break;
    case Rule::Kind::ListOfComponentValues: {
      // Contents that stayed a plain list of values have their white space among the tokens. The
      // flag stops separate from adding more.
      ScopedAssign s(ctx_);
      ctx_.in_component_value_list = true;
      emit_list_of_component_values(n.list_of_component_values().children);
      break;
    }
  }
}

// A parsed selector list holds no trailing white space, so a gap before the block is added for
// readable output. A prelude kept as a list of values brings its own, and a second space there
// would grow with each print.
void Emitter::emit_qualified_rule(const QualifiedRule& n) {
  const QualifiedRulePrelude& p = n.prelude;
  if (p.is_selector_list()) {
    emit_selector_list(p.selector_list());
    optional_space();
  } else if (p.is_relative_selector_list()) {
    emit_relative_selector_list(p.relative_selector_list());
    optional_space();
  } else {
    ScopedAssign s(ctx_);
    ctx_.in_component_value_list = true;
    emit_list_of_component_values(p.list_of_component_values().children);
  }
  emit_simple_block(n.block);
}

void Emitter::emit_at_rule(const AtRule& n) {
  w_.write_text(first_byte(n.span), "@");
  {
    // Lowers only the at-rule's name when minified, so "@MEDIA" becomes "@media"; the scope ends
    // before the prelude, whose names may depend on case.
    ScopedAssign s(ctx_);
    ctx_.lowercase_idents = true;
    if (n.name.is_ident())
      emit_ident(n.name.ident());
    else
      emit_dashed_ident(n.name.dashed_ident());
  }
  if (n.prelude) {
    // The flag covers the prelude alone and is off again when the block is printed.
    ScopedAssign s(ctx_);
    ctx_.single_line_selectors = true;
    emit_prelude(*n.prelude);
  }
  if (n.block) {
    // A prelude kept as a list of values already holds the space before the brace, if the source
    // had one.
    if (n.prelude && !n.prelude->is_list_of_component_values()) optional_space();
    emit_simple_block(*n.block);
  } else {
    // An at-rule without a block gets its semicolon even when minified and last, unlike the last
    // declaration of a block.
    w_.write_text(";");
  }
}

void Emitter::emit_font_family_name(const FontFamilyName& f) {
  if (f.is_str()) {
    emit_str(f.str());
    return;
  }
  // An unquoted family name is a run of identifiers, such as Open Sans, and needs a real space
  // between them in both modes.
  const auto& seq = f.sequence_of_custom_idents().value;
  for (uint32_t i = 0; i < seq.size(); ++i) {
    if (i) w_.write_text(" ");
    emit_custom_ident(seq[i].span, seq[i].value);
  }
}

void Emitter::emit_layer_name(const LayerName& n) {
  for (uint32_t i = 0; i < n.name.size(); ++i) {
    if (i) w_.write_text(".");
    emit_ident(n.name[i]);
  }
}

// The two pseudo forms wrap another keyframes name, so the method calls itself for the inner one.
// The prefix form needs its space, as in ":x name", while the function form gives ":x(name)".
void Emitter::emit_keyframes_name(const KeyframesName& n) {
  switch (n.kind) {
    case KeyframesName::Kind::CustomIdent:
      emit_custom_ident(n.custom_ident().span, n.custom_ident().value);
      break;
    case KeyframesName::Kind::Str:
      emit_str(n.str());
      break;
    case KeyframesName::Kind::PseudoPrefix:
      w_.write_text(":");
      emit_ident(n.pseudo_prefix().pseudo);
      w_.write_text(" ");
      emit_keyframes_name(n.pseudo_prefix().name);
      break;
    case KeyframesName::Kind::PseudoFunction:
      w_.write_text(":");
      emit_ident(n.pseudo_function().pseudo);
      w_.write_text("(");
      emit_keyframes_name(n.pseudo_function().name);
      w_.write_text(")");
      break;
  }
}

void Emitter::emit_page_selector(const PageSelector& n) {
  // The page name is the author's own and keeps its case; the pseudo-classes are keywords and are
  // lowered when minified, so "Toc:FIRST" becomes "Toc:first".
  if (n.page_type) emit_ident(n.page_type->value);
  if (n.pseudos) {
    for (const auto& p : *n.pseudos) {
      w_.write_text(first_byte(p.span), ":");
      ScopedAssign s(ctx_);
      ctx_.lowercase_idents = true;
      emit_ident(p.value);
    }
  }
}

// Tells emit_prelude whether the space after "@media" may go: "@media(hover)" reads back
// correctly, "@mediascreen" does not. A condition that starts with "not" or with a function begins
// with a word and needs the space. Answering false where true would do costs one byte, while the
// opposite mistake breaks the rule.
static bool media_query_begins_with_paren(const MediaQuery& q) {
  if (q.modifier || q.media_type || !q.condition || !q.condition->is_all()) return false;
  const auto& c = q.condition->all().conditions;
  if (c.empty() || !c[0].is_media_in_parens()) return false;
  const MediaInParens& m = c[0].media_in_parens();
  return !(m.is_general_enclosed() && m.general_enclosed().is_function());
}

// The same question for "@supports": a nested condition, a declaration or a bracketed block starts
// with a bracket, while a function such as selector(a) starts with its name. The last line relies
// on general enclosed being the one kind left.
static bool supports_begins_with_paren(const SupportsCondition& c) {
  if (c.conditions.empty() || !c.conditions[0].is_supports_in_parens()) return false;
  const SupportsInParens& s = c.conditions[0].supports_in_parens();
  if (s.is_supports_condition()) return true;
  if (s.is_feature()) return s.feature().is_declaration();
  return s.general_enclosed().is_simple_block();
}

// The same question for "@container". It looks at the query alone, so the caller must also check
// that no container name comes first.
static bool container_begins_with_paren(const ContainerQuery& q) {
  if (q.queries.empty() || !q.queries[0].is_query_in_parens()) return false;
  const QueryInParens& p = q.queries[0].query_in_parens();
  return !(p.is_general_enclosed() && p.general_enclosed().is_function());
}

// emit_at_rule writes nothing between the name and the prelude, so each case is responsible for
// its own leading gap. The space is fixed where the prelude starts with a word and optional where
// it starts with a quote, a bracket or a colon. Only the plain list of values writes none, as its
// tokens carry it.
void Emitter::emit_prelude(const AtRulePrelude& p) {
  switch (p.kind) {
    case AtRulePrelude::Kind::ListOfComponentValues: {
      ScopedAssign s(ctx_);
      ctx_.in_component_value_list = true;
      emit_list_of_component_values(p.list_of_component_values().children);
      break;
    }
    case AtRulePrelude::Kind::CharsetPrelude:
      // Stays when minified although a quote follows: the charset rule is recognised by its exact
      // bytes, with one space before the quote.
      w_.write_text(" ");
      emit_str(p.charset_prelude());
      break;
    case AtRulePrelude::Kind::PropertyPrelude: {
      // The name is kept decoded: `--a\ b` is serialised again.
      w_.write_text(" ");
      std::string storage;
      w_.write_text(p.property_prelude().span,
                    serialize_ident(p.property_prelude().value.str(), storage));
      break;
    }
    case AtRulePrelude::Kind::CounterStylePrelude:
      w_.write_text(" ");
      emit_custom_ident(p.counter_style_prelude().span, p.counter_style_prelude().value);
      break;
    case AtRulePrelude::Kind::ColorProfilePrelude:
      w_.write_text(" ");
      if (p.color_profile_prelude().is_ident())
        emit_ident(p.color_profile_prelude().ident());
      else
        emit_dashed_ident(p.color_profile_prelude().dashed_ident());
      break;
    case AtRulePrelude::Kind::DocumentPrelude: {
      w_.write_text(" ");
      const auto& f = p.document_prelude().matching_functions;
      for (uint32_t i = 0; i < f.size(); ++i) {
        if (i) comma_separator();
        if (f[i].is_url())
          emit_url(f[i].url());
        else
          emit_function(f[i].function());
      }
      break;
    }
    case AtRulePrelude::Kind::FontPaletteValuesPrelude:
      w_.write_text(" ");
      emit_dashed_ident(p.font_palette_values_prelude());
      break;
    case AtRulePrelude::Kind::FontFeatureValuesPrelude: {
      const auto& fam = p.font_feature_values_prelude().font_family;
      // Only the first family decides the gap, since it is the one that touches the at-rule's
      // name. An empty list takes the fixed space.
      if (!fam.empty() && fam[0].is_str())
        optional_space();
      else
        w_.write_text(" ");
      for (uint32_t i = 0; i < fam.size(); ++i) {
        if (i) comma_separator();
        emit_font_family_name(fam[i]);
      }
      break;
    }
    case AtRulePrelude::Kind::NestPrelude:
      w_.write_text(" ");
      emit_selector_list(p.nest_prelude());
      break;
    case AtRulePrelude::Kind::KeyframesPrelude:
      if (p.keyframes_prelude().is_str())
        optional_space();
      else
        w_.write_text(" ");
      emit_keyframes_name(p.keyframes_prelude());
      break;
    case AtRulePrelude::Kind::ImportPrelude:
      emit_import_prelude(p.import_prelude());
      break;
    case AtRulePrelude::Kind::NamespacePrelude: {
      const NamespacePrelude& np = p.namespace_prelude();
      // A quoted address may touch the word before it, but url( may not: after a prefix svg it
      // would read back as one function name, svgurl. So the kind of address decides the gap both
      // with and without a prefix.
      bool str = np.uri.is_str();
      if (np.prefix) {
        w_.write_text(" ");
        emit_ident(*np.prefix);
        if (str)
          optional_space();
        else
          w_.write_text(" ");
      } else if (str) {
        optional_space();
      } else {
        w_.write_text(" ");
      }
      if (str)
        emit_str(np.uri.str());
      else
        emit_url(np.uri.url());
      break;
    }
    case AtRulePrelude::Kind::MediaPrelude: {
      const MediaQueryList& l = p.media_prelude();
      if (!l.queries.empty() && media_query_begins_with_paren(l.queries[0]))
        optional_space();
      else
        w_.write_text(" ");
      emit_media_query_list(l);
      break;
    }
    case AtRulePrelude::Kind::SupportsPrelude:
      if (supports_begins_with_paren(p.supports_prelude()))
        optional_space();
      else
        w_.write_text(" ");
      emit_supports_condition(p.supports_prelude());
      break;
    case AtRulePrelude::Kind::PagePrelude: {
      const auto& sel = p.page_prelude().selectors;
      // A selector without a page name starts with a colon, which cannot be taken for part of the
      // at-rule's name: "@page:first" is enough when minified.
      if (!sel.empty() && !sel[0].page_type)
        optional_space();
      else
        w_.write_text(" ");
      for (uint32_t i = 0; i < sel.size(); ++i) {
        if (i) comma_separator();
        emit_page_selector(sel[i]);
      }
      break;
    }
    case AtRulePrelude::Kind::LayerPrelude: {
      w_.write_text(" ");
      const LayerPrelude& l = p.layer_prelude();
      if (l.is_name()) {
        emit_layer_name(l.name());
      } else {
        const auto& names = l.name_list().name_list;
        for (uint32_t i = 0; i < names.size(); ++i) {
          if (i) comma_separator();
          emit_layer_name(names[i]);
        }
      }
      break;
    }
    case AtRulePrelude::Kind::ContainerPrelude: {
      const ContainerCondition& c = p.container_prelude();
      // A name in front of the query begins with a letter or an escape and needs the fixed space.
      if (!c.name && container_begins_with_paren(c.query))
        optional_space();
      else
        w_.write_text(" ");
      if (c.name) {
        emit_custom_ident(c.name->custom_ident().span, c.name->custom_ident().value);
        // Fixed in both modes, because a container name directly followed by a parenthesis would
        // read back as a function.
        w_.write_text(" ");
      }
      emit_container_query(c.query);
      break;
    }
    case AtRulePrelude::Kind::CustomMediaPrelude: {
      const CustomMediaQuery& q = p.custom_media_prelude();
      w_.write_text(" ");
      emit_custom_ident(q.name.span, q.name.value);
      w_.write_text(" ");
      if (q.media.is_ident())
        emit_ident(q.media.ident());
      else
        emit_media_query_list(q.media.media_query_list());
      break;
    }
    case AtRulePrelude::Kind::ScopePrelude: {
      const ScopeRange& r = p.scope_prelude();
      // Either end of the range may be missing. The space in front of "to" is written in both
      // modes, so it also parts the word from the at-rule's name when there is no start, as in
      // "@scope to (.b)". The space after "to" keeps it from becoming a function name. Minified
      // with both ends: "@scope(.a) to (.b)".
      if (r.scope_start) {
        optional_space();
        w_.write_text("(");
        emit_forgiving_selector_list(*r.scope_start);
        w_.write_text(")");
      }
      if (r.scope_end) {
        w_.write_text(" to");
        w_.write_text(" ");
        w_.write_text("(");
        emit_forgiving_selector_list(*r.scope_end);
        w_.write_text(")");
      }
      break;
    }
  }
}

void Emitter::emit_import_prelude(const ImportPrelude& p) {
  // A string may follow the at-rule's name directly when minified; a url starts with a word and
  // may not.
  if (p.href.is_str()) {
    optional_space();
    emit_str(p.href.str());
  } else {
    w_.write_text(" ");
    emit_url(p.href.url());
  }
  if (p.layer_name || p.import_conditions) optional_space();
  if (p.layer_name) {
    bool bare = p.layer_name->is_ident();
    if (bare) {
      emit_ident(p.layer_name->ident());
    } else {
      const Function& f = p.layer_name->function();
      if (f.value.empty())
        w_.write_text(f.span, "layer");
      else
        emit_function(f);
    }
    if (p.import_conditions) {
      if (bare)
        w_.write_text(" ");
      else
        optional_space();
    }
  }
  if (p.import_conditions) {
    const ImportConditions& c = **p.import_conditions;
    if (c.supports) {
      emit_function(**c.supports);
      if (c.media) optional_space();
    }
    if (c.media) emit_media_query_list(**c.media);
  }
}

// Each value gets a step before and a step after it, chosen by its kind, for line breaks,
// indentation and semicolons. A block with two declarations prints minified as
// "{color:red;width:1.5px}"; readable, each declaration has its own indented line. An empty block
// skips the loop and prints as just its two brackets.
void Emitter::emit_simple_block(const SimpleBlock& n) {
  TokenKind open = n.name.token.kind;
  const char* open_text = open == TokenKind::LBracket ? "["
                          : open == TokenKind::LParen ? "("
                          : open == TokenKind::LBrace ? "{"
                                                      : nullptr;
  if (!open_text) QUARN_UNREACHABLE();
  w_.write_text(first_byte(n.span), open_text);
  bool readable = !config_.minify;
  uint32_t count = n.value.size();
  // Contents kept as written have their own white space; values read by a
  // grammar have none, and a "(" block spaces them as a value list does.
  bool kept = false;
  if (open == TokenKind::LBracket || open == TokenKind::LParen)
    for (uint32_t i = 0; i < count && !kept; ++i) kept = n.value[i].is_preserved_token();
  for (uint32_t i = 0; i < count; ++i) {
    const ComponentValue& v = n.value[i];
    bool last = i + 1 == count;
    switch (v.kind) {
      case ComponentValue::Kind::AtRule:
      case ComponentValue::Kind::QualifiedRule:
      case ComponentValue::Kind::KeyframeBlock:
        if (readable) {
          w_.write_line_break();
          w_.increase_indent();
        }
        break;
      case ComponentValue::Kind::Declaration:
      case ComponentValue::Kind::ListOfComponentValues:
        if (readable) {
          // Only the first declaration breaks the line in front of itself; later ones start on the
          // line that the previous value's closing step has opened.
          if (i == 0) w_.write_line_break();
          w_.increase_indent();
        }
        break;
      default:
        break;
    }
    // Printed here and not through emit_component_value, which would print the children without
    // setting the flag first.
    if (v.is_list_of_component_values()) {
      ScopedAssign s(ctx_);
      ctx_.in_component_value_list = true;
      emit_list_of_component_values(v.list_of_component_values().children);
    } else {
      emit_component_value(v);
      // Runs in all three kinds of block, but writes something only between kept tokens, or
      // between one and a following function or block, that would otherwise merge.
      if (!last) keep_apart(v, n.value[i + 1]);
    }
    switch (v.kind) {
      case ComponentValue::Kind::AtRule:
      case ComponentValue::Kind::QualifiedRule:
        if (readable) {
          w_.write_line_break();
          w_.decrease_indent();
        }
        break;
      case ComponentValue::Kind::ListOfComponentValues:
        if (readable) w_.decrease_indent();
        break;
      case ComponentValue::Kind::KeyframeBlock:
        if (readable) {
          // A keyframe block that is not the last leaves the line break to the next one, which
          // writes it before itself.
          if (last) w_.write_line_break();
          w_.decrease_indent();
        }
        break;
      case ComponentValue::Kind::Declaration:
        // The semicolon separates declarations and may go after the last one, but only when
        // minified. A declaration followed by a nested rule is not last and keeps it.
        if (!(last && config_.minify)) w_.write_text(";");
        if (readable) {
          w_.write_line_break();
          w_.decrease_indent();
        }
        break;
      default:
        // Contents kept as written carry their own whitespace; a space added
        // there would grow with every print.
        if (open == TokenKind::LBracket && !last && !ctx_.in_component_value_list && !kept)
          w_.write_text(" ");
        // separate calls keep_apart once more for kept tokens. As this runs only when the block
        // has none, the empty comment cannot be written twice.
        if (open == TokenKind::LParen && !last && !kept) separate(v, n.value[i + 1]);
        break;
    }
  }
  w_.write_text(last_byte(n.span), closer_text(open));
}

void Emitter::emit_declaration(const Declaration& n) {
  // A name that starts with two dashes is a custom property: its value is kept as written, while
  // the values of other properties are spaced by the printer. No semicolon is written here, so
  // supports conditions can print a declaration too.
  bool custom = n.name.is_dashed_ident();
  {
    // Lowers ordinary property names only. emit_dashed_ident does not read the flag, which matters
    // because custom property names depend on case.
    ScopedAssign s(ctx_);
    ctx_.lowercase_idents = true;
    if (custom)
      emit_dashed_ident(n.name.dashed_ident());
    else
      emit_ident(n.name.ident());
  }
  w_.write_text(":");
  if (!custom) {
    optional_space();
    // Its values were read by a grammar, also where the declaration stands
    // in contents kept as written (a keyframe rule with a bad selector).
    ScopedAssign s(ctx_);
    ctx_.in_component_value_list = false;
    emit_list_of_component_values(n.value);
  } else {
    // An empty custom property keeps one space after the colon even when minified.
    if (n.value.empty() || !config_.minify) w_.write_text(" ");
    ScopedAssign s(ctx_);
    ctx_.in_component_value_list = true;
    emit_list_of_component_values(n.value);
  }
  if (n.important) {
    // The value of a custom property brings its own white space, so no gap is added before the
    // mark. Other declarations minify to "color:red!important".
    if (!custom) optional_space();
    w_.write_text(first_byte(n.important->span), "!");
    if (config_.minify) {
      ScopedAssign s(ctx_);
      ctx_.lowercase_idents = true;
      emit_ident(n.important->value);
    } else {
      emit_ident(n.important->value);
    }
  }
}

void Emitter::emit_keyframe_block(const KeyframeBlock& n) {
  for (uint32_t i = 0; i < n.prelude.size(); ++i) {
    if (i) comma_separator();
    const KeyframeSelector& k = n.prelude[i];
    if (k.is_percentage()) {
      // The number is written at its own span and the percent sign at the last byte of the whole
      // percentage. Passing true keeps the zero shortcut of emit_number out, as in
      // emit_percentage.
      emit_number(k.percentage().value, true);
      w_.write_text(last_byte(k.percentage().span), "%");
    } else {
      ScopedAssign s(ctx_);
      ctx_.lowercase_idents = true;
      emit_ident(k.ident());
    }
  }
  optional_space();
  emit_simple_block(n.block);
}

// ---------------------------------------------------------------- values

void Emitter::emit_ident(const Ident& n) {
  // Prints the decoded name, escaped again where needed, and not the raw source text. The text
  // passes through three steps, lowering, escaping and unit serialisation, and each may leave v or
  // out viewing a local buffer, so those buffers have to live until the write.
  std::string_view v = n.value.str();
  std::string lowered;
  if (ctx_.lowercase_idents && config_.minify) {
    bool upper = false;
    // Only A to Z are lowered, so the bytes of other characters pass unchanged. The copy is made
    // only when a capital was found, which spares the common lowercase name an allocation.
    for (char c : v) upper |= c >= 'A' && c <= 'Z';
    if (upper) {
      lowered.assign(v);
      for (char& c : lowered)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
      v = lowered;
    }
  }
  std::string storage;
  std::string_view out = serialize_ident(v, storage);
  // A second buffer is needed because out may already view storage, which must stay intact while
  // the unit is read from it.
  std::string unit_storage;
  if (ctx_.dimension_unit) out = serialize_dimension_unit(out, unit_storage);
  w_.write_text(n.span, out);
}

// Does not read the context flags, so the case of the name survives in places where ordinary
// identifiers are lowered.
void Emitter::emit_dashed_ident(const DashedIdent& n) {
  // The name is serialised whole: after "--" a digit needs no escape.
  std::string name = "--" + n.value.to_string();
  std::string storage;
  w_.write_text(n.span, serialize_ident(name, storage));
}

// For names the author chose, such as keyframes, containers and counter styles. Like dashed names,
// they ignore the lowering flag.
void Emitter::emit_custom_ident(Span span, Atom value) {
  std::string storage;
  w_.write_text(span, serialize_ident(value.str(), storage));
}

void Emitter::emit_number(const Number& n, bool before_unit) {
  // A zero alone reads back as the integer 0, whatever its sign: print the
  // final form at once (before a unit or `%` the sign stays).
  if (config_.minify && n.value == 0 && !before_unit)
    w_.write_text(n.span, "0");
  else if (config_.minify)
    w_.write_text(n.span, minify_number(n.value));
  else if (n.raw)
    w_.write_text(n.span, n.raw->str());
  else
    w_.write_text(n.span, format_number(n.value));
}

void Emitter::emit_percentage(const Percentage& n) {
  emit_number(n.value, true);
  w_.write_text(last_byte(n.span), "%");
}

void Emitter::emit_number_and_unit(const Number& value, const Ident& unit) {
  emit_number(value, true);
  // The flags are set after the number and end with this call, so they touch the unit alone:
  // "10PX" minifies to "10px".
  ScopedAssign s(ctx_);
  ctx_.lowercase_idents = true;
  ctx_.dimension_unit = true;
  emit_ident(unit);
}

void Emitter::emit_dimension(const Dimension& n) {
  // The kinds are separate types that share the field names value and unit, so one generic lambda
  // serves them all.
  auto unit = [&](auto& d) { emit_number_and_unit(d.value, d.unit); };
  switch (n.kind) {
    case Dimension::Kind::Length:
      unit(n.length());
      break;
    case Dimension::Kind::Angle:
      unit(n.angle());
      break;
    case Dimension::Kind::Time:
      unit(n.time());
      break;
    case Dimension::Kind::Frequency:
      unit(n.frequency());
      break;
    case Dimension::Kind::Resolution:
      unit(n.resolution());
      break;
    case Dimension::Kind::Flex:
      unit(n.flex());
      break;
    case Dimension::Kind::UnknownDimension:
      unit(n.unknown_dimension());
      break;
  }
}

// Minified output is built from the decoded value; readable output keeps the author's quotes and
// escapes when the raw text is known. A string may contain an escaped line break, hence the
// writer's multi-line call.
void Emitter::emit_str(const Str& n) {
  if (config_.minify)
    w_.write_multiline_text(n.span, serialize_string_minified(n.value.str()));
  else if (n.raw)
    w_.write_multiline_text(n.span, n.raw->str());
  else
    w_.write_multiline_text(n.span, serialize_string(n.value.str()));
}

void Emitter::emit_url(const Url& n) {
  {
    ScopedAssign s(ctx_);
    ctx_.lowercase_idents = true;
    emit_ident(n.name);
  }
  w_.write_text("(");
  bool printed = false;
  if (n.value) {
    const UrlValue& v = **n.value;
    // An unquoted address is serialised again from its value in both modes; a quoted one follows
    // the rules of emit_str.
    if (v.is_raw())
      w_.write_multiline_text(v.raw().span, serialize_url_value(v.raw().value.str()));
    else
      emit_str(v.str());
    printed = true;
  }
  if (n.modifiers && !n.modifiers->empty()) {
    if (printed) optional_space();
    for (uint32_t i = 0; i < n.modifiers->size(); ++i) {
      if (i) w_.write_text(" ");
      const UrlModifier& m = (*n.modifiers)[i];
      if (m.is_ident())
        emit_ident(m.ident());
      else
        emit_function(m.function());
    }
  }
  w_.write_text(")");
}

void Emitter::emit_function(const Function& n) {
  {
    ScopedAssign s(ctx_);
    ctx_.lowercase_idents = true;
    if (n.name.is_ident())
      emit_ident(n.name.ident());
    else
      emit_dashed_ident(n.name.dashed_ident());
  }
  w_.write_text("(");
  emit_list_of_component_values(n.value);
  w_.write_text(")");
}

void Emitter::emit_color(const Color& n) {
  switch (n.kind) {
    case Color::Kind::CurrentColorOrSystemColor:
      emit_ident(n.current_color_or_system_color());
      break;
    case Color::Kind::Function:
      emit_function(n.function());
      break;
    case Color::Kind::AbsoluteColorBase: {
      const AbsoluteColorBase& b = n.absolute_color_base();
      if (b.is_hex_color()) {
        // Readable output repeats the digits as they were; minified output may get another
        // spelling of them from minify_hex_digits.
        std::string text = "#";
        text += config_.minify ? minify_hex_digits(b.hex_color().value.str())
                               : b.hex_color().value.to_string();
        w_.write_text(b.hex_color().span, text);
      } else if (b.is_named_color_or_transparent()) {
        emit_ident(b.named_color_or_transparent());
      } else {
        emit_function(b.function());
      }
      break;
    }
  }
}

void Emitter::emit_calc_value(const CalcValue& v) {
  switch (v.kind) {
    case CalcValue::Kind::Number:
      // The sign of a zero counts here: 1px/-0 is minus infinity.
      emit_number(v.number(), true);
      break;
    case CalcValue::Kind::Dimension:
      emit_dimension(v.dimension());
      break;
    case CalcValue::Kind::Percentage:
      emit_percentage(v.percentage());
      break;
    case CalcValue::Kind::Constant:
      emit_ident(v.constant());
      break;
    case CalcValue::Kind::Sum:
      // The parentheses of a nested sum are not nodes of their own. The outermost sum gets none
      // here, because the function around it, such as calc(), writes them.
      w_.write_text(first_byte(v.sum().span), "(");
      emit_calc_sum(v.sum());
      w_.write_text(last_byte(v.sum().span), ")");
      break;
    case CalcValue::Kind::Function:
      emit_function(v.function());
      break;
  }
}

void Emitter::emit_calc_sum(const CalcSum& n) {
  // Nested sums come back here through emit_calc_value, once for each pair of parentheses.
  ensure_sufficient_stack([&] {
    auto op = [&](const CalcOperator& o) {
      switch (o.value) {
        case CalcOperatorKind::Plus:
          // The spaces around plus and minus are part of the calc syntax: without them "1px -2px"
          // is two dimensions and no subtraction. Multiplication and division do without, so a
          // minified sum looks like "1px + 2px*3".
          w_.write_text(" ");
          w_.write_text(o.span, "+");
          w_.write_text(" ");
          break;
        case CalcOperatorKind::Minus:
          w_.write_text(" ");
          w_.write_text(o.span, "-");
          w_.write_text(" ");
          break;
        case CalcOperatorKind::Multiply:
        case CalcOperatorKind::Divide:
          optional_space();
          w_.write_text(o.span, o.value == CalcOperatorKind::Multiply ? "*" : "/");
          optional_space();
          break;
      }
    };
    // The list mixes products with plus and minus signs, and each product mixes values with its
    // own operators. The signs stand in the lists in print order, so the loops need no precedence
    // rules.
    for (const auto& item : n.expressions) {
      if (item.is_operator()) {
        op(item.operator_());
        continue;
      }
      for (const auto& pi : item.product().expressions) {
        if (pi.is_operator())
          op(pi.operator_());
        else
          emit_calc_value(pi.value());
      }
    }
  });
}

namespace {

// A string the file ended in has no closing quote in its source text: it
// gets one, or what follows it when printed (a `)` closing the function
// around it) would read back as part of the string. A backslash that ended
// the file escapes nothing and goes.
std::string_view closed_string(std::string_view raw, std::string& storage) {
  // Returns either raw itself or a view into storage, so the caller must keep storage alive until
  // the text is written. Text that is empty or does not begin with a quote passes unchanged.
  if (raw.empty() || (raw[0] != '"' && raw[0] != '\'')) return raw;
  size_t slashes = 0;
  for (size_t i = raw.size(); i > 1 && raw[i - 1] == '\\'; --i) ++slashes;
  // The last quote closes the string only if an even number of backslashes stands before it. In
  // "a\" the single backslash escapes the quote, so another one is added. The bound i > 1 keeps
  // the opening quote out of the count, and a lone quote fails the size test and becomes an empty
  // string.
  if (raw.size() >= 2 && raw.back() == raw[0] && slashes == 0) {
    size_t before = 0;
    for (size_t i = raw.size() - 1; i > 1 && raw[i - 1] == '\\'; --i) ++before;
    if (before % 2 == 0) return raw;
  }
  // An odd run of backslashes at the end leaves one that escapes nothing, and it would escape the
  // quote added next. With one trailing backslash it is dropped; with two, which are an escaped
  // backslash, both stay.
  storage.assign(raw.substr(0, raw.size() - (slashes % 2)));
  storage.push_back(raw[0]);
  return storage;
}

// A bad url the file ended in has no closing `)`: it gets one, or the `}`
// printed after it would read back as part of it (and gain another `}` at
// each run). As in a string, a backslash that ended the file goes.
std::string_view closed_bad_url(std::string_view raw, std::string& storage) {
  // Works as closed_string does, with the parenthesis in place of the quote: a final one counts as
  // closing only after an even number of backslashes, so url(a b\) gets another one.
  size_t slashes = 0;
  for (size_t i = raw.size(); i > 0 && raw[i - 1] == '\\'; --i) ++slashes;
  if (!raw.empty() && raw.back() == ')') {
    size_t before = 0;
    for (size_t i = raw.size() - 1; i > 0 && raw[i - 1] == '\\'; --i) ++before;
    if (before % 2 == 0) return raw;
  }
  storage.assign(raw.substr(0, raw.size() - (slashes % 2)));
  storage.push_back(')');
  return storage;
}

}  // namespace

// Tokens are printed from the text they carry in both modes: minifying neither lowers them nor
// shortens their numbers. White space tokens are printed in full too.
void Emitter::emit_token(const TokenAndSpan& t) {
  const Token& k = t.token;
  switch (k.kind) {
    case TokenKind::String: {
      std::string storage;
      w_.write_multiline_text(t.span, closed_string(k.raw.str(), storage));
      return;
    }
    case TokenKind::BadString:
      // The line break that ended it in the source ends it again.
      w_.write_multiline_text(t.span, k.raw.str());
      w_.line_break_due();
      return;
    case TokenKind::BadUrl: {
      std::string storage;
      w_.write_multiline_text(t.span, closed_bad_url(k.raw.str(), storage));
      return;
    }
    case TokenKind::Url:
      w_.write_multiline_text(t.span, token_source_text(k));
      return;
    case TokenKind::WhiteSpace:
      w_.write_multiline_text(t.span, k.value.str());
      return;
    case TokenKind::Ident:
      w_.write_text(t.span, k.raw.str());
      return;
    case TokenKind::Number:
      w_.write_text(t.span, k.raw.str());
      return;
    default:
      w_.write_text(t.span, token_source_text(k));
      // A backslash is a token of its own only before a line break (or at
      // the end); before anything else it would escape it.
      if (k.kind == TokenKind::Delim && k.delim == '\\') w_.line_break_due();
      return;
  }
}

void Emitter::emit_component_value(const ComponentValue& n) {
  // Functions, blocks and nested rules recurse through this method, so one stack check here covers
  // trees nested to any depth through their values.
  ensure_sufficient_stack([&] {
    using K = ComponentValue::Kind;
    switch (n.kind) {
      case K::PreservedToken:
        emit_token(n.preserved_token());
        break;
      case K::Function:
        emit_function(n.function());
        break;
      case K::SimpleBlock:
        emit_simple_block(n.simple_block());
        break;
      case K::AtRule:
        emit_at_rule(n.at_rule());
        break;
      case K::QualifiedRule:
        emit_qualified_rule(n.qualified_rule());
        break;
      case K::ListOfComponentValues:
        emit_list_of_component_values(n.list_of_component_values().children);
        break;
      case K::KeyframeBlock:
        emit_keyframe_block(n.keyframe_block());
        break;
      case K::Ident:
        emit_ident(n.ident());
        break;
      case K::DashedIdent:
        emit_dashed_ident(n.dashed_ident());
        break;
      case K::Str:
        emit_str(n.str());
        break;
      case K::Url:
        emit_url(n.url());
        break;
      case K::Integer:
        w_.write_text(n.integer().span, std::to_string(n.integer().value));
        break;
      case K::Number:
        emit_number(n.number());
        break;
      case K::Percentage:
        emit_percentage(n.percentage());
        break;
      case K::Dimension:
        emit_dimension(n.dimension());
        break;
      case K::LengthPercentage:
        // These mixed types hold the length, angle and so on directly and not as a Dimension, so
        // the number and unit are printed without going through emit_dimension.
        if (n.length_percentage().is_length())
          emit_number_and_unit(n.length_percentage().length().value,
                               n.length_percentage().length().unit);
        else
          emit_percentage(n.length_percentage().percentage());
        break;
      case K::FrequencyPercentage:
        if (n.frequency_percentage().is_frequency())
          emit_number_and_unit(n.frequency_percentage().frequency().value,
                               n.frequency_percentage().frequency().unit);
        else
          emit_percentage(n.frequency_percentage().percentage());
        break;
      case K::AnglePercentage:
        if (n.angle_percentage().is_angle())
          emit_number_and_unit(n.angle_percentage().angle().value,
                               n.angle_percentage().angle().unit);
        else
          emit_percentage(n.angle_percentage().percentage());
        break;
      case K::TimePercentage:
        if (n.time_percentage().is_time())
          emit_number_and_unit(n.time_percentage().time().value, n.time_percentage().time().unit);
        else
          emit_percentage(n.time_percentage().percentage());
        break;
      case K::Ratio:
        emit_number(n.ratio().left);
        if (n.ratio().right) {
          w_.write_text("/");
          emit_number(*n.ratio().right);
        }
        break;
      case K::UnicodeRange: {
        const UnicodeRange& u = n.unicode_range();
        // Written with a small u in both modes. The end is optional: a single code point prints
        // without a dash.
        std::string text = "u+" + u.start.to_string();
        if (u.end) text += "-" + u.end->to_string();
        w_.write_text(u.span, text);
        break;
      }
      case K::Color:
        emit_color(n.color());
        break;
      case K::AlphaValue:
        if (n.alpha_value().is_number())
          emit_number(n.alpha_value().number());
        else
          emit_percentage(n.alpha_value().percentage());
        break;
      case K::Hue:
        if (n.hue().is_number())
          emit_number(n.hue().number());
        else
          emit_number_and_unit(n.hue().angle().value, n.hue().angle().unit);
        break;
      case K::CmykComponent: {
        const CmykComponent& c = n.cmyk_component();
        if (c.is_number())
          emit_number(c.number());
        else if (c.is_percentage())
          emit_percentage(c.percentage());
        else
          emit_function(c.function());
        break;
      }
      case K::Delimiter: {
        const Delimiter& d = n.delimiter();
        w_.write_text(d.span, enum_text(d.value));
        break;
      }
      case K::CalcSum:
        emit_calc_sum(n.calc_sum());
        break;
      case K::ComplexSelector:
        emit_complex_selector(n.complex_selector());
        break;
      case K::LayerName:
        emit_layer_name(n.layer_name());
        break;
      case K::SupportsCondition:
        emit_supports_condition(n.supports_condition());
        break;
      case K::Declaration:
        emit_declaration(n.declaration());
        break;
      case K::IdSelector:
        // The hash sign is mapped to the first byte of the selector; the name after it goes
        // through emit_ident, which restores any escapes it needs.
        w_.write_text(first_byte(n.id_selector().span), "#");
        emit_ident(n.id_selector().text);
        break;
    }
  });
}

namespace {

// A colour function can sit at either of two levels of the tree. Both end with a closing
// parenthesis, which is what separate needs to know.
bool is_color_function(const ComponentValue& v) {
  if (!v.is_color()) return false;
  const Color& c = v.color();
  if (c.is_function()) return true;
  return c.is_absolute_color_base() && c.absolute_color_base().is_function();
}
// A hexadecimal colour starts with a hash sign, so it can follow a word or a number directly:
// "red#fff" still reads as two tokens.
bool is_hex(const ComponentValue& v) {
  return v.is_color() && v.color().is_absolute_color_base() &&
         v.color().absolute_color_base().is_hex_color();
}

// The token a value ends with and the one it starts with, as far as merging
// goes; nullopt for one that cannot merge (a closing bracket).
struct Edge {
  TokenKind kind;
  // Has a meaning only when kind is Delim; would_merge checks the kind first.
  uint32_t delim = 0;
};
// Only kept tokens have a known last token. Functions and blocks end in a bracket, and values read
// by a grammar are spaced by separate instead.
std::optional<Edge> last_token(const ComponentValue& v) {
  if (v.is_preserved_token())
    return Edge{v.preserved_token().token.kind, v.preserved_token().token.delim};
  return std::nullopt;
}
// Unlike last_token, this also answers for functions and blocks, since a name or an opening
// bracket can join with the word before it.
std::optional<Edge> first_token(const ComponentValue& v) {
  if (v.is_preserved_token())
    return Edge{v.preserved_token().token.kind, v.preserved_token().token.delim};
  if (v.is_function()) return Edge{TokenKind::Function};
  if (v.is_simple_block()) return Edge{v.simple_block().name.token.kind};
  return std::nullopt;
}

// Whether two tokens written side by side would read back as other tokens:
// the pairs that must be kept apart by a comment when serialising.
bool would_merge(Edge a, Edge b) {
  // The order of a and b matters: the pairs are judged from left to right. A slash before a star
  // would open a comment, while a star before a slash is harmless here.
  auto delim = [](Edge e, char c) { return e.kind == TokenKind::Delim && e.delim == uint32_t(c); };
  bool b_word = b.kind == TokenKind::Ident || b.kind == TokenKind::Function ||
                b.kind == TokenKind::Url || b.kind == TokenKind::BadUrl;
  bool b_num = b.kind == TokenKind::Number || b.kind == TokenKind::Percentage ||
               b.kind == TokenKind::Dimension;
  switch (a.kind) {
    // A name swallows letters, digits and dashes that follow it, so a and b would become ab. The
    // closing comment mark of HTML counts because it starts with dashes, and an opening
    // parenthesis would turn the name into a function.
    case TokenKind::Ident:
      return b_word || b_num || delim(b, '-') || b.kind == TokenKind::CDC ||
             b.kind == TokenKind::LParen;
    case TokenKind::AtKeyword:
    case TokenKind::Hash:
    case TokenKind::Dimension:
      return b_word || b_num || delim(b, '-') || b.kind == TokenKind::CDC;
    // A following word would become a unit, a digit would lengthen the number, and a percent sign
    // would make a percentage.
    case TokenKind::Number:
      return b_word || b_num || delim(b, '%');
    case TokenKind::Delim:
      // Each of these signs starts a longer token when the right text follows: a hash and a word
      // make a hash token, an at sign and a word an at-rule name, and a dot or a plus before 5
      // gives the number .5 or +5.
      if (delim(a, '#')) return b_word || b_num || delim(b, '-');
      if (delim(a, '-')) return b_word || b_num || delim(b, '-') || b.kind == TokenKind::CDC;
      if (delim(a, '@')) return b_word || delim(b, '-') || b.kind == TokenKind::CDC;
      if (delim(a, '.') || delim(a, '+')) return b_num;
      if (delim(a, '/')) return delim(b, '*');
      return false;
    default:
      return false;
  }
}

}  // namespace

// Tokens kept as written were apart in the input when nothing stands between
// them in the list (a comment did): an empty comment keeps them so.
void Emitter::keep_apart(const ComponentValue& a, const ComponentValue& b) {
  // Works in both modes. If either edge is unknown nothing is written, so a function followed by a
  // word stays as it is, while the word a before a function b gets the empty comment between them.
  std::optional<Edge> x = last_token(a), y = first_token(b);
  if (x && y && would_merge(*x, *y)) w_.write_text("/**/");
}

void Emitter::emit_list_of_component_values(const Vec<ComponentValue>& values) {
  for (uint32_t i = 0; i < values.size(); ++i) {
    emit_component_value(values[i]);
    // Called only between neighbours, so a list has no gap at its start or end, and an empty list
    // prints nothing.
    if (i + 1 < values.size()) separate(values[i], values[i + 1]);
  }
}

void Emitter::separate(const ComponentValue& a, const ComponentValue& b) {
  using K = ComponentValue::Kind;
  {
    // Must come before the test of the flag: in a list kept as written, tokens still need the
    // empty comment where they would merge. If either side is a token, no space is added.
    if (a.is_preserved_token() || b.is_preserved_token()) {
      keep_apart(a, b);
      return;
    }
    // From here on both values were read by a grammar and no longer hold the white space between
    // them, unless the flag says that the list has its own.
    if (ctx_.in_component_value_list) return;
    // A comma stands directly after the value on its left in both modes, so most branches below
    // look for it first.
    bool b_comma = b.is_delimiter() && b.delimiter().value == DelimiterValue::Comma;
    switch (a.kind) {
      case K::Function:
      case K::SimpleBlock:
      case K::Str:
      case K::Url:
      case K::Percentage:
      case K::LengthPercentage:
      case K::FrequencyPercentage:
      case K::AnglePercentage:
      case K::TimePercentage:
      // After a comma the gap is only for the reader: "a, b" becomes "a,b" when minified.
      case K::Delimiter:
        if (!b_comma) optional_space();
        return;
      case K::Color:
        // A colour written as a function ends in a parenthesis, so it needs no fixed space after
        // it.
        if (is_color_function(a)) {
          if (!b_comma) optional_space();
          return;
        }
        // A named or hexadecimal colour ends as an identifier or a hash
        // does: spaced as the identifier `red` is, so the print of a colour
        // and that of the identifier it reads back as are one.
        [[fallthrough]];
      case K::Ident:
      case K::DashedIdent: {
        if (b.is_delimiter()) return;
        // Fixed in both modes: a name directly followed by a parenthesis would read back as a
        // function.
        if (b.is_simple_block() && b.simple_block().name.token.kind == TokenKind::LParen) {
          w_.write_text(" ");
          return;
        }
        // A quote, a square or curly bracket, or a hash sign cannot continue a name, so the gap
        // may go when minified.
        if (b.is_simple_block() || b.is_str() || is_hex(b)) {
          optional_space();
          return;
        }
        // Looks for the number that the next value starts with, whatever type wraps it; types not
        // listed here fall through to the fixed space below.
        const Number* num = nullptr;
        if (b.is_number()) num = &b.number();
        if (b.is_dimension()) {
          const Dimension& d = b.dimension();
          switch (d.kind) {
            case Dimension::Kind::Length:
              num = &d.length().value;
              break;
            case Dimension::Kind::Angle:
              num = &d.angle().value;
              break;
            case Dimension::Kind::Time:
              num = &d.time().value;
              break;
            case Dimension::Kind::Frequency:
              num = &d.frequency().value;
              break;
            case Dimension::Kind::Resolution:
              num = &d.resolution().value;
              break;
            case Dimension::Kind::Flex:
              num = &d.flex().value;
              break;
            case Dimension::Kind::UnknownDimension:
              num = &d.unknown_dimension().value;
              break;
          }
        }
        if (b.is_length_percentage() && b.length_percentage().is_length())
          num = &b.length_percentage().length().value;
        if (num) {
          // After a name, a digit or a minus would be read as part of it, but a dot ends it. With
          // 0.5 minified to .5, the name a and the number can print as "a.5"; 5 and -5 keep the
          // space. The test relies on emit_number printing the same text from minify_number.
          if (config_.minify && minify_number(num->value)[0] == '.') return;
          w_.write_text(" ");
          return;
        }
        w_.write_text(" ");
        return;
      }
      default:
        break;
    }
    // The remaining kinds, plain numbers and dimensions among them, take no gap before a delimiter
    // and an optional one before a hash sign or a bracket. Anything else needs the space, or "1px
    // 2px" would join into one dimension.
    if (b.is_delimiter()) return;
    if (is_hex(b) || b.is_simple_block()) {
      optional_space();
      return;
    }
    w_.write_text(" ");
  }
}

// ---------------------------------------------------------------- entry points

std::string print_stylesheet(const Stylesheet& sheet, bool minify,
                             std::vector<SourcePosition>* positions) {
  std::string out;
  // The output is about as long as the source: one allocation instead of a
  // run of doublings, each copying what was written so far.
  Span s = sheet.span;
  // A sheet from 1 to 31 reserves 30 + 64 bytes. The comparison keeps the unsigned subtraction
  // from wrapping, and a dummy span skips the reservation; the string then grows as needed.
  if (!s.is_dummy() && s.hi.value > s.lo.value) out.reserve(s.hi.value - s.lo.value + 64);
  // The writer refers to out and the emitter to the writer, so they have to be created in this
  // order. A null positions list prints the same text without recording a source map.
  TextWriter w(out, positions);
  Emitter e(w, EmitterConfig{minify});
  e.emit_stylesheet(sheet);
  return out;
}

}  // namespace quarn::css
