/*
 * Builds diagnostics and serialises them in two ways: a compact byte string from which the handler
 * computes a duplicate-detecting hash, and a readable debug string. Both walk the same tree of
 * message parts, code, spans, children and suggestions, each with a small helper struct that
 * appends to one growing buffer. A field added to the tree has to be added to both walks, or
 * diagnostics that differ just there will count as duplicates or look alike in the printout.
 */
#include "quarn/common/diagnostic.h"

#include "quarn/common/debug_text.h"

namespace quarn {

namespace {

// level_name indexes this by the numeric value of Level, with no range check, so the order must
// follow the enum and a new level needs an entry here.
constexpr std::string_view kLevelNames[] = {"Bug",  "Fatal", "PhaseFatal", "Error",      "Warning",
                                            "Note", "Help",  "Cancelled",  "FailureNote"};
// Indexed by the number of the Style::Kind; reordering the enum without this table would print
// wrong names.
constexpr std::string_view kStyleNames[] = {
    "MainHeaderMsg",      "HeaderMsg",    "LineAndColumn",
    "LineNumber",         "Quotation",    "UnderlinePrimary",
    "UnderlineSecondary", "LabelPrimary", "LabelSecondary",
    "OldSchoolNoteText",  "NoStyle",      "Level",
    "Highlight"};
// Indexed by the number of the suggestion's applicability, under the same ordering rule as the
// tables above.
constexpr std::string_view kApplicabilityNames[] = {"MachineApplicable", "HasPlaceholders",
                                                    "MaybeIncorrect", "Unspecified"};

// Length-prefixed fields keep distinct diagnostics distinct.
struct HashInput {
  std::string out;
  void u8(uint8_t v) { out.push_back(static_cast<char>(v)); }
  // Copies the four bytes in the machine's own order, so the same diagnostic gives different bytes
  // on machines of different endianness.
  void u32(uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); }
  void str(std::string_view s) {
    // The length stops neighbouring strings from running together: "ab" then "c" starts with 2,
    // while "a" then "bc" starts with 1, though the letters are the same.
    u32(static_cast<uint32_t>(s.size()));
    out.append(s);
  }
  void span(Span s) {
    u32(s.lo.value);
    u32(s.hi.value);
  }
  void message(const Message& m) {
    u32(static_cast<uint32_t>(m.size()));
    for (const auto& part : m) {
      str(part.text);
      u8(static_cast<uint8_t>(part.style.kind));
      // The level is written just for the Level kind. The kind byte before it tells whether it
      // follows, so the layout stays unambiguous.
      if (part.style.kind == Style::Kind::Level) u8(static_cast<uint8_t>(part.style.level));
    }
  }
  void multi_span(const MultiSpan& m) {
    u32(static_cast<uint32_t>(m.primary_spans.size()));
    for (Span s : m.primary_spans) span(s);
    u32(static_cast<uint32_t>(m.span_labels.size()));
    for (const auto& l : m.span_labels) {
      span(l.span);
      str(l.label);
    }
  }
};

struct Debug {
  std::string out;
  void quoted(std::string_view s) { append_debug_quoted(out, s); }
  template <class T, class F>
  void list(const std::vector<T>& items, F each) {
    out += '[';
    for (size_t i = 0; i < items.size(); ++i) {
      if (i) out += ", ";
      each(items[i]);
    }
    out += ']';
  }
  void span(Span s) { out += s.to_debug_string(); }
  void message(const Message& m) {
    // A part prints as ("text", Quotation); a level style also carries its level, as in ("text",
    // Level(Error)).
    list(m, [&](const MessagePart& p) {
      out += '(';
      quoted(p.text);
      out += ", ";
      out += kStyleNames[static_cast<int>(p.style.kind)];
      if (p.style.kind == Style::Kind::Level) {
        out += '(';
        out += level_name(p.style.level);
        out += ')';
      }
      out += ')';
    });
  }
  void multi_span(const MultiSpan& m) {
    out += "MultiSpan { primary_spans: ";
    list(m.primary_spans, [&](Span s) { span(s); });
    out += ", span_labels: ";
    list(m.span_labels, [&](const PrimarySpanLabel& l) {
      out += '(';
      span(l.span);
      out += ", ";
      quoted(l.label);
      out += ')';
    });
    out += " }";
  }
  void sub(const SubDiagnostic& d) {
    out += "SubDiagnostic { level: ";
    out += level_name(d.level);
    out += ", message: ";
    message(d.message);
    out += ", span: ";
    multi_span(d.span);
    out += ", render_span: ";
    if (d.render_span) {
      out += "Some(";
      multi_span(*d.render_span);
      out += ')';
    } else {
      out += "None";
    }
    out += " }";
  }
};

}  // namespace

std::string_view level_name(Level l) {
  return kLevelNames[static_cast<int>(l)];
}

// Labelled spans come first, in label order, then the primary spans that no label covers. With
// primaries A and B and labels on A and C, the result is A (primary, labelled), C (not primary,
// labelled), B (primary, no label). A span with two labels appears twice.
std::vector<LabelledSpan> MultiSpan::labelled_spans() const {
  std::vector<LabelledSpan> out;
  out.reserve(span_labels.size() + primary_spans.size());
  for (const auto& l : span_labels) {
    bool primary = false;
    for (Span p : primary_spans) primary |= p == l.span;
    out.push_back({l.span, primary, l.label});
  }
  for (Span p : primary_spans) {
    bool labelled = false;
    for (const auto& l : span_labels) labelled |= l.span == p;
    if (!labelled) out.push_back({p, true, std::nullopt});
  }
  return out;
}

Diagnostic::Diagnostic(Level lvl, std::optional<DiagnosticId> id, std::string_view msg)
    : level(lvl), message{MessagePart{std::string(msg), Style{}}}, code(std::move(id)) {}

// Gives the text of the first part only, or an empty view if there are no parts. The view points
// into this diagnostic, so it must not outlive it or a change to its message.
std::string_view Diagnostic::message_text() const {
  return message.empty() ? std::string_view() : std::string_view(message.front().text);
}

void Diagnostic::add_child(Level lvl, std::string_view msg, MultiSpan sp,
                           std::optional<MultiSpan> render) {
  children.push_back(
      {lvl, Message{MessagePart{std::string(msg), Style{}}}, std::move(sp), std::move(render)});
}

// Wraps the snippet as one substitution with a single part. The fields not set here keep the
// defaults of CodeSuggestion.
void Diagnostic::add_code_suggestion(Span sp, std::string_view msg, std::string snippet) {
  CodeSuggestion s;
  s.substitutions.push_back(Substitution{{SubstitutionPart{sp, std::move(snippet)}}});
  s.msg = std::string(msg);
  suggestions.push_back(std::move(s));
}

std::string Diagnostic::hash_input() const {
  HashInput h;
  h.u8(static_cast<uint8_t>(level));
  h.message(message);
  // The presence byte comes before the optional code, so a missing code cannot be confused with
  // the bytes of the next field. render_span below is handled the same way.
  h.u8(code.has_value());
  if (code) {
    h.u8(static_cast<uint8_t>(code->kind));
    h.str(code->text);
  }
  h.multi_span(span);
  // Each list is preceded by its count, so an element cannot move from one list to the next
  // without changing the bytes.
  h.u32(static_cast<uint32_t>(children.size()));
  for (const auto& c : children) {
    h.u8(static_cast<uint8_t>(c.level));
    h.message(c.message);
    h.multi_span(c.span);
    h.u8(c.render_span.has_value());
    if (c.render_span) h.multi_span(*c.render_span);
  }
  h.u32(static_cast<uint32_t>(suggestions.size()));
  for (const auto& s : suggestions) {
    h.u32(static_cast<uint32_t>(s.substitutions.size()));
    for (const auto& sub : s.substitutions) {
      h.u32(static_cast<uint32_t>(sub.parts.size()));
      for (const auto& p : sub.parts) {
        h.span(p.span);
        h.str(p.snippet);
      }
    }
    h.str(s.msg);
    h.u8(s.show_code_when_inline);
    h.u8(static_cast<uint8_t>(s.applicability));
  }
  // The buffer is a member of a local, which a plain return would copy; the move avoids that.
  return std::move(h.out);
}

std::string to_debug_string(const SubDiagnostic& d) {
  Debug out;
  out.sub(d);
  return std::move(out.out);
}

std::string to_debug_string(const Diagnostic& d) {
  Debug o;
  o.out += "Diagnostic { level: ";
  o.out += level_name(d.level);
  o.out += ", message: ";
  o.message(d.message);
  o.out += ", code: ";
  if (d.code) {
    // Two choices only: a kind other than Error prints as Lint.
    o.out += d.code->kind == DiagnosticId::Kind::Error ? "Some(Error(" : "Some(Lint(";
    o.quoted(d.code->text);
    o.out += "))";
  } else {
    o.out += "None";
  }
  o.out += ", span: ";
  o.multi_span(d.span);
  o.out += ", children: ";
  o.list(d.children, [&](const SubDiagnostic& c) { o.sub(c); });
  o.out += ", suggestions: ";
  o.list(d.suggestions, [&](const CodeSuggestion& s) {
    o.out += "CodeSuggestion { substitutions: ";
    o.list(s.substitutions, [&](const Substitution& sub) {
      o.out += "Substitution { parts: ";
      o.list(sub.parts, [&](const SubstitutionPart& p) {
        o.out += "SubstitutionPart { span: ";
        o.span(p.span);
        o.out += ", snippet: ";
        o.quoted(p.snippet);
        o.out += " }";
      });
      o.out += " }";
    });
    o.out += ", msg: ";
    o.quoted(s.msg);
    o.out += ", show_code_when_inline: ";
    o.out += s.show_code_when_inline ? "true" : "false";
    o.out += ", applicability: ";
    o.out += kApplicabilityNames[static_cast<int>(s.applicability)];
    o.out += " }";
  });
  o.out += " }";
  return std::move(o.out);
}

}  // namespace quarn
