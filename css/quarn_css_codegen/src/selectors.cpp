// Selectors.
#include "quarn/common/scoped_assign.h"
#include "quarn/common/stack_guard.h"
#include "quarn/css/codegen/codegen.h"

namespace quarn::css {

namespace {
// Gives a one-byte span at the start of `s`, so that a leading `#`, `.`, `[` or `:` is mapped
// apart from the name behind it. For a node at 10..14 this is 10..11. A dummy span has no position
// to narrow, so it yields an empty `Span()`.
Span first_byte(Span s) {
  return s.is_dummy() ? Span() : Span(s.lo, s.lo + 1);
}
Span first_two(Span s) {
  return s.is_dummy() ? Span() : Span(s.lo, s.lo + 2);
}
// The zero check keeps `hi - 1` from stepping below position 0. A node at 10..14 gives 13..14,
// which is where its closing `]`, `|` or `*` sits.
Span last_byte(Span s) {
  return s.is_dummy() || s.hi.value == 0 ? Span() : Span(s.hi - 1, s.hi);
}
}  // namespace

void Emitter::emit_selector_list(const SelectorList& n) {
  for (uint32_t i = 0; i < n.children.size(); ++i) {
    if (i) {
      w_.write_text(",");
      // `single_line_selectors` is set by the callers that print lists inside a pseudo-class's
      // parentheses, which keeps those on one line. Lists reached without the flag get a line
      // break after each comma unless minifying.
      if (ctx_.single_line_selectors || config_.minify) {
        optional_space();
      } else {
        w_.write_text(" ");
        w_.write_line_break();
      }
    }
    emit_complex_selector(n.children[i]);
  }
}

namespace {

// `/deep/` and a compound that starts with `*` would print as the start of
// a comment.
bool starts_with_star(const ComplexSelectorChildren& c) {
  if (!c.is_compound_selector()) return false;
  const CompoundSelector& s = c.compound_selector();
  if (s.nesting_selector || !s.type_selector) return false;
  // The prefix is printed before the name, so it decides the first character when there is one.
  // `*|a` starts with a star although `a` is a tag name, while `svg|*` does not, although it is
  // universal.
  const auto& prefix = s.type_selector->is_universal() ? s.type_selector->universal().prefix
                                                       : s.type_selector->tag_name().name.prefix;
  // A prefix without a namespace prints as a bare `|`, so it counts as not starting with a star.
  if (prefix) return prefix->namespace_ && prefix->namespace_->is_any();
  return s.type_selector->is_universal();
}

}  // namespace

void Emitter::emit_relative_selector(const RelativeSelector& r) {
  if (r.combinator) {
    w_.write_text(r.combinator->span, enum_text(r.combinator->value));
    if (r.combinator->value == CombinatorKind::Deep && !r.selector.children.empty() &&
        starts_with_star(r.selector.children[0]))
      w_.write_text(" ");
    else
      optional_space();
  }
  emit_complex_selector(r.selector);
}

void Emitter::emit_relative_selector_list(const RelativeSelectorList& n) {
  for (uint32_t i = 0; i < n.children.size(); ++i) {
    if (i) comma_separator();
    emit_relative_selector(n.children[i]);
  }
}

void Emitter::emit_forgiving_selector_list(const ForgivingSelectorList& n) {
  // `s` restores `ctx_` on return, so the flag reaches selector lists nested in this one but not
  // what the caller prints next.
  ScopedAssign s(ctx_);
  ctx_.single_line_selectors = true;
  for (uint32_t i = 0; i < n.children.size(); ++i) {
    const auto& c = n.children[i];
    if (i) {
      w_.write_text(",");
      if (c.is_complex_selector()) optional_space();
    }
    if (c.is_complex_selector()) {
      emit_complex_selector(c.complex_selector());
    } else {
      // A second scope for this one item. Without it `in_component_value_list` would stay set for
      // the valid selectors later in the same list.
      ScopedAssign s2(ctx_);
      ctx_.in_component_value_list = true;
      emit_list_of_component_values(c.list_of_component_values().children);
    }
  }
}

// The children are a flat run of compounds and combinators, printed in order. `a > b` is three
// children: `a`, `>` and `b`.
void Emitter::emit_complex_selector(const ComplexSelector& n) {
  for (uint32_t i = 0; i < n.children.size(); ++i) {
    const auto& c = n.children[i];
    if (c.is_compound_selector())
      emit_compound_selector(c.compound_selector());
    else
      w_.write_text(c.combinator().span, enum_text(c.combinator().value));
    // Only the minified path needs this check, because the pretty path below already puts a space
    // after `/deep/`.
    if (config_.minify && c.is_combinator() && c.combinator().value == CombinatorKind::Deep &&
        i + 1 < n.children.size() && starts_with_star(n.children[i + 1]))
      w_.write_text(" ");
    if (!config_.minify && i + 1 < n.children.size()) {
      auto descendant = [](const ComplexSelectorChildren& x) {
        return x.is_combinator() && x.combinator().value == CombinatorKind::Descendant;
      };
      // A descendant combinator is itself the whitespace between two compounds, so no space is
      // added on either side of it. For `a > b` a space follows `a` and another follows `>`; for
      // `a b` none is added.
      if (!descendant(c) && !descendant(n.children[i + 1])) w_.write_text(" ");
    }
  }
}

// Prints one of three forms: `name|`, `*|` or a bare `|`. The bare bar must not be dropped, since
// in CSS `|a` means an element in no namespace, while `a` without a prefix follows the default
// namespace.
void Emitter::emit_namespace_prefix(const NamespacePrefix& p) {
  if (p.namespace_) {
    if (p.namespace_->is_named())
      emit_ident(p.namespace_->named().name);
    else
      w_.write_text(p.namespace_->any().span, "*");
  }
  w_.write_text(last_byte(p.span), "|");
}

void Emitter::emit_wq_name(const WqName& n) {
  if (n.prefix) emit_namespace_prefix(*n.prefix);
  emit_ident(n.value);
}

void Emitter::emit_compound_selector(const CompoundSelector& n) {
  // Selectors nest through pseudo-class arguments, as in `:not(:is(:not(a)))`, and each level of
  // that recursion comes back through this method. Guarding the stack here therefore covers deep
  // nesting for the other selector methods too.
  ensure_sufficient_stack([&] {
    // A type selector comes first in its compound: `div&`, never `&div`.
    if (n.nesting_selector && !n.type_selector) w_.write_text(n.nesting_selector->span, "&");
    if (n.type_selector) {
      const TypeSelector& t = *n.type_selector;
      if (t.is_tag_name()) {
        // As written: foreign elements (SVG's `foreignObject`) and those of
        // XML documents match their names case-sensitively.
        emit_wq_name(t.tag_name().name);
      } else {
        if (t.universal().prefix) emit_namespace_prefix(*t.universal().prefix);
        w_.write_text(last_byte(t.universal().span), "*");
      }
      if (n.nesting_selector) w_.write_text(n.nesting_selector->span, "&");
    }
    for (const auto& s : n.subclass_selectors) emit_subclass_selector(s);
  });
}

// Rebuilds the notation from its numbers. With a = -1 and b = 3 the text is `-n+3`, with a = 2 and
// b = -1 it is `2n-1`, and with only b = 5 it is `5`.
void Emitter::emit_an_plus_b(const AnPlusB& n) {
  if (n.is_ident()) {
    emit_ident(n.ident());
    return;
  }
  const AnPlusBNotation& a = n.an_plus_b_notation();
  std::string text;
  if (a.a) {
    // A coefficient of 1 or -1 loses its digit, giving `n` or `-n`. Zero is kept and prints as
    // `0n`.
    if (*a.a == -1)
      text += "-";
    else if (*a.a != 1)
      text += std::to_string(*a.a);
    text += "n";
  }
  if (a.b) {
    // The plus sign is needed only after an `n` part. A negative b brings its own minus from
    // `to_string`.
    if (a.a && *a.b >= 0) text += "+";
    text += std::to_string(*a.b);
  }
  w_.write_text(a.span, text);
}

void Emitter::emit_pseudo_class_child(const PseudoClassSelectorChildren& c) {
  using K = PseudoClassSelectorChildren::Kind;
  switch (c.kind) {
    case K::PreservedToken:
      emit_token(c.preserved_token());
      break;
    case K::AnPlusB:
      emit_an_plus_b(c.an_plus_b());
      break;
    case K::Ident:
      emit_ident(c.ident());
      break;
    case K::Str:
      emit_str(c.str());
      break;
    case K::Delimiter:
      w_.write_text(c.delimiter().span, enum_text(c.delimiter().value));
      break;
    case K::ComplexSelector:
      emit_complex_selector(c.complex_selector());
      break;
    case K::SelectorList: {
      // The braces of this case bound the scope, so the single-line flag ends with the argument
      // list.
      ScopedAssign s(ctx_);
      ctx_.single_line_selectors = true;
      emit_selector_list(c.selector_list());
      break;
    }
    case K::ForgivingSelectorList:
      emit_forgiving_selector_list(c.forgiving_selector_list());
      break;
    case K::CompoundSelectorList: {
      const auto& l = c.compound_selector_list().children;
      for (uint32_t i = 0; i < l.size(); ++i) {
        if (i) comma_separator();
        emit_compound_selector(l[i]);
      }
      break;
    }
    case K::RelativeSelectorList:
      emit_relative_selector_list(c.relative_selector_list());
      break;
    case K::ForgivingRelativeSelectorList: {
      const auto& l = c.forgiving_relative_selector_list().children;
      for (uint32_t i = 0; i < l.size(); ++i) {
        if (i) {
          w_.write_text(",");
          // Only a parsed selector gets the optional space after the comma; raw component values
          // are printed directly behind it.
          if (l[i].is_relative_selector()) optional_space();
        }
        if (l[i].is_relative_selector()) {
          emit_relative_selector(l[i].relative_selector());
        } else {
          ScopedAssign s(ctx_);
          ctx_.in_component_value_list = true;
          emit_list_of_component_values(l[i].list_of_component_values().children);
        }
      }
      break;
    }
    case K::CompoundSelector:
      emit_compound_selector(c.compound_selector());
      break;
  }
}

// Punctuation is mapped to the first or last byte of the node's span, and the name is written
// separately through its own node.
void Emitter::emit_subclass_selector(const SubclassSelector& n) {
  switch (n.kind) {
    case SubclassSelector::Kind::Id:
      w_.write_text(first_byte(n.id().span), "#");
      emit_ident(n.id().text);
      break;
    case SubclassSelector::Kind::Class:
      w_.write_text(first_byte(n.class_().span), ".");
      emit_ident(n.class_().text);
      break;
    case SubclassSelector::Kind::Attribute: {
      const AttributeSelector& a = n.attribute();
      w_.write_text(first_byte(a.span), "[");
      emit_wq_name(a.name);
      if (a.matcher) w_.write_text(a.matcher->span, enum_text(a.matcher->value));
      if (a.value) {
        if (a.value->is_str())
          emit_str(a.value->str());
        else
          emit_ident(a.value->ident());
      }
      if (a.modifier) {
        // After an identifier value the space is required even when minifying: `[a=b i]` without
        // it becomes `[a=bi]`, a different value and no modifier. A quoted value ends at its
        // quote, so `[a="b"i]` still reads correctly.
        if ((a.value && a.value->is_ident()) || !config_.minify) w_.write_text(" ");
        // Opened only now, after the attribute name and value are out, so that lowercasing applies
        // to the modifier alone.
        ScopedAssign s(ctx_);
        ctx_.lowercase_idents = true;
        emit_ident(a.modifier->value);
      }
      w_.write_text(last_byte(a.span), "]");
      break;
    }
    case SubclassSelector::Kind::PseudoClass: {
      const PseudoClassSelector& p = n.pseudo_class();
      w_.write_text(first_byte(p.span), ":");
      {
        // The inner block ends the lowercasing before the arguments are printed. Otherwise it
        // would carry into `:not(.Foo)` and change a class name, which can be case-sensitive.
        ScopedAssign s(ctx_);
        ctx_.lowercase_idents = true;
        emit_ident(p.name);
      }
      // Absent children print no parentheses, while a present but empty list prints `()`.
      if (p.children) {
        w_.write_text("(");
        const auto& ch = *p.children;
        for (uint32_t i = 0; i < ch.size(); ++i) {
          emit_pseudo_class_child(ch[i]);
          // Nothing follows the last child. This test also makes the `ch[i + 1]` read further down
          // stay in bounds.
          if (i + 1 == ch.size()) continue;
          if (ch[i].is_preserved_token()) continue;
          if (ch[i].is_delimiter()) {
            optional_space();
            continue;
          }
          // No space goes before a comma. Identifiers `a`, `b` with a comma between them print as
          // `a,b` plus the optional space after the comma; without the comma they print as `a b`.
          if (ch[i + 1].is_delimiter() && ch[i + 1].delimiter().value == DelimiterValue::Comma)
            continue;
          w_.write_text(" ");
        }
        w_.write_text(")");
      }
      break;
    }
    case SubclassSelector::Kind::PseudoElement: {
      const PseudoElementSelector& p = n.pseudo_element();
      w_.write_text(first_byte(p.span), ":");
      // The second colon is written on its own with a two-byte span, so each colon has its own
      // mapping.
      w_.write_text(first_two(p.span), ":");
      {
        ScopedAssign s(ctx_);
        ctx_.lowercase_idents = true;
        emit_ident(p.name);
      }
      if (p.children) {
        w_.write_text("(");
        const auto& ch = *p.children;
        for (uint32_t i = 0; i < ch.size(); ++i) {
          const auto& c = ch[i];
          switch (c.kind) {
            case PseudoElementSelectorChildren::Kind::PreservedToken:
              emit_token(c.preserved_token());
              break;
            case PseudoElementSelectorChildren::Kind::Ident:
              emit_ident(c.ident());
              break;
            case PseudoElementSelectorChildren::Kind::CompoundSelector:
              emit_compound_selector(c.compound_selector());
              break;
            case PseudoElementSelectorChildren::Kind::CustomHighlightName:
              emit_custom_ident(c.custom_highlight_name().span, c.custom_highlight_name().value);
              break;
          }
          // Separates neighbouring arguments, as in `::part(a b)`. Preserved tokens get no space
          // after them, and neither does the last child.
          if (i + 1 < ch.size() && !c.is_preserved_token()) w_.write_text(" ");
        }
        w_.write_text(")");
      }
      break;
    }
  }
}

}  // namespace quarn::css
