#pragma once
// What the parts of the emitter share (the files of this directory; the
// TypeScript half is typescript.cpp): the trace span of an emission and the
// tests one part makes of what another prints.

#include <string>
#include <string_view>

#include "emitter.h"
#include "quarn/common/trace.h"
#include "quarn/common/utf8.h"

namespace quarn::codegen {

inline TraceSpan trace(std::string_view name) {
  return TraceSpan(TraceLevel::Trace, "quarn_ecma_codegen", name);
}

template <class F>
[[gnu::noinline, gnu::cold]] void traced_slow(std::string_view name, F& body) {
  auto span_guard = trace(name);
  body();
}

// Runs `body` inside the trace span `name`. With tracing off, the usual
// case, no span is made: one load and a branch.
template <class F>
[[gnu::always_inline]] inline void traced(std::string_view name, F&& body) {
  if (trace_enabled(TraceLevel::Trace)) [[unlikely]]
    return traced_slow(name, body);
  body();
}

// ---- literals (lit.cpp)
// A JSX text's value with the characters that would read back as markup
// written as character references; `buf` holds the result when one was needed.
std::string_view jsx_text_for_print(std::string_view value, std::string& buf);

// ---- word tests (word_tests.cpp)
bool ends_with_word_char(const ForHead& h);
bool stmt_starts_with_word_char(const Stmt& s);
// Whether the operand must be kept apart from its operator by a space.
bool needs_space_before_operand(const UnaryExpr& u);
// The same for a binary operator and its right operand.
bool needs_space_after_bin_op(const Expr& right, BinaryOp op);

// ---- objects (object.cpp)
bool prop_name_is_word(const PropName& k);

}  // namespace quarn::codegen
