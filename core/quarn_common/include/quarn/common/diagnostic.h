/*
 * Holds a report as plain values that own their text, so it can be built up, compared, hashed and
 * printed without the source at hand. A Diagnostic is filled in step by step, by its constructor,
 * add_child and add_code_suggestion, and DiagnosticBuilder in handler.h carries one until it is
 * emitted or cancelled. Handler then drops exact duplicates, which is why value equality and
 * hash_input matter throughout. Attached notes go one level deep: a SubDiagnostic has a message
 * and spans but no children or suggestions.
 */
#pragma once
// The diagnostic model: a level, a message, an optional code, the spans it
// concerns with labels, attached notes and code suggestions.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quarn/common/pos.h"

namespace quarn {

enum class Level : uint8_t {
  Bug,
  Fatal,
  PhaseFatal,
  Error,
  Warning,
  Note,
  Help,
  Cancelled,
  FailureNote,
};

// Lists the exceptions, so a new level counts as an error until it is named here. FailureNote is
// therefore an error while Note is not.
constexpr bool is_error_level(Level l) {
  return l != Level::Warning && l != Level::Note && l != Level::Help && l != Level::Cancelled;
}
std::string_view level_name(Level l);

// Equality and hash both cover kind and text, so an Error and a Lint with the same text are two
// different ids.
struct DiagnosticId {
  enum class Kind : uint8_t { Error, Lint } kind = Kind::Error;
  std::string text;
  bool operator==(const DiagnosticId&) const = default;
  template <class H>
  friend H AbslHashValue(H h, const DiagnosticId& id) {
    return H::combine(std::move(h), id.kind, id.text);
  }
};

struct Style {
  enum class Kind : uint8_t {
    MainHeaderMsg,
    HeaderMsg,
    LineAndColumn,
    LineNumber,
    Quotation,
    UnderlinePrimary,
    UnderlineSecondary,
    LabelPrimary,
    LabelSecondary,
    OldSchoolNoteText,
    NoStyle,
    Level,
    Highlight,
  } kind = Kind::NoStyle;
  // Takes part in equality for every kind, so leave it at the default elsewhere, or two NoStyle
  // values can compare unequal.
  quarn::Level level = quarn::Level::Bug;  // for Kind::Level only
  bool operator==(const Style&) const = default;
};

struct MessagePart {
  std::string text;
  Style style;
  bool operator==(const MessagePart&) const = default;
};
using Message = std::vector<MessagePart>;

struct PrimarySpanLabel {
  Span span;
  std::string label;
  bool operator==(const PrimarySpanLabel&) const = default;
};

struct LabelledSpan {
  Span span;
  bool is_primary = false;
  std::optional<std::string> label;
  bool operator==(const LabelledSpan&) const = default;
};

// The two lists are independent: push_span_label does not make its span primary. With primary span
// A and a label on B, labelled_spans gives B first, then A.
struct MultiSpan {
  std::vector<Span> primary_spans;
  std::vector<PrimarySpanLabel> span_labels;

  MultiSpan() = default;
  // Keeps a dummy span too, so the result always has one primary span.
  static MultiSpan from_span(Span s) {
    MultiSpan m;
    m.primary_spans.push_back(s);
    return m;
  }
  void push_span_label(Span s, std::string label) { span_labels.push_back({s, std::move(label)}); }
  // First by insertion, not by position in the source.
  std::optional<Span> first_primary_span() const {
    if (primary_spans.empty()) return std::nullopt;
    return primary_spans.front();
  }
  // Labels first, in insertion order; then the primary spans no label carries.
  std::vector<LabelledSpan> labelled_spans() const;
  bool operator==(const MultiSpan&) const = default;
};

struct SubDiagnostic {
  Level level = Level::Note;
  Message message;
  MultiSpan span;
  std::optional<MultiSpan> render_span;
  bool operator==(const SubDiagnostic&) const = default;
};

struct SubstitutionPart {
  Span span;
  std::string snippet;
  bool operator==(const SubstitutionPart&) const = default;
};
struct Substitution {
  std::vector<SubstitutionPart> parts;
  bool operator==(const Substitution&) const = default;
};
enum class Applicability : uint8_t {
  MachineApplicable,
  HasPlaceholders,
  MaybeIncorrect,
  Unspecified
};

struct CodeSuggestion {
  std::vector<Substitution> substitutions;
  std::string msg;
  bool show_code_when_inline = true;
  Applicability applicability = Applicability::Unspecified;
  bool operator==(const CodeSuggestion&) const = default;
};

// Cancellation is stored in level itself: DiagnosticBuilder::cancelled() only tests for
// Level::Cancelled, so overwriting level can undo it.
struct Diagnostic {
  Level level = Level::Error;
  Message message;
  std::optional<DiagnosticId> code;
  MultiSpan span;
  std::vector<SubDiagnostic> children;
  std::vector<CodeSuggestion> suggestions;

  Diagnostic() = default;
  Diagnostic(Level level, std::optional<DiagnosticId> code, std::string_view message);

  // The text of the first message part.
  std::string_view message_text() const;
  void add_child(Level level, std::string_view message, MultiSpan span,
                 std::optional<MultiSpan> render_span = std::nullopt);
  void add_code_suggestion(Span span, std::string_view message, std::string snippet);

  // Every field in declaration order: hashed to detect duplicates.
  std::string hash_input() const;
  // Order counts in every list: the same two children added the other way round make an unequal
  // diagnostic.
  bool operator==(const Diagnostic&) const = default;
};

// The derived record form: "Diagnostic { level: Error, message: [...], ... }".
std::string to_debug_string(const Diagnostic& d);
std::string to_debug_string(const SubDiagnostic& d);

}  // namespace quarn
