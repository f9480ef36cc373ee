#pragma once
// Turning a syntax error into a diagnostic of the compilation's handler.

#include "quarn/common/handler.h"
#include "quarn/ecma/parser/syntax_error.h"

namespace quarn::ecma {

// An error-level builder, not yet emitted; the caller emits it.
DiagnosticBuilder error_into_diagnostic(ParseError error, Handler& handler);

}  // namespace quarn::ecma
