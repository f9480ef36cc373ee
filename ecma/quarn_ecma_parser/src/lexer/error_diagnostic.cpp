/*
 * Turns a parse error into a diagnostic by recursing through WithLabel wrappers, so that the
 * innermost error gives the message and main span and the wrappers only add labels.
 */
#include "quarn/ecma/parser/error_diagnostic.h"

namespace quarn::ecma {

DiagnosticBuilder error_into_diagnostic(ParseError error, Handler& handler) {
  SyntaxError& kind = error.kind();
  if (kind.kind == SyntaxErrorKind::WithLabel && kind.inner) {
    DiagnosticBuilder b = error_into_diagnostic(std::move(kind.inner), handler);
    // Runs after the recursive call, so for A wrapping B wrapping C, B's label is added before
    // A's.
    b.add_span_label(kind.span, kind.static_text);
    return b;
  }
  std::string built;
  std::optional<std::string_view> fixed = kind.fixed_msg();
  if (!fixed) built = kind.msg();
  DiagnosticBuilder b(handler, Level::Error, fixed ? *fixed : std::string_view(built));
  b.replace_span(MultiSpan::from_span(error.span()));
  if (kind.kind == SyntaxErrorKind::ExpectedSemiForExprStmt)
    b.add_span_label(kind.span, "This is the expression part of an expression statement");
  else if (kind.kind == SyntaxErrorKind::MultipleDefault)
    b.add_span_label(kind.span, "previous default case is declared at here");
  return b;
}

}  // namespace quarn::ecma
