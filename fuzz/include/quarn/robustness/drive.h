#pragma once
// Drivers that feed the front end untrusted text and check what must hold
// for any input: no crash, no hang, and outputs that stay inside the input.
// The fuzz targets and the robustness tests share them.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "quarn/common/syntax.h"

namespace quarn::robustness {

enum class Dialect : uint8_t { Es, Jsx, Ts, Tsx, Dts };
inline constexpr std::array<Dialect, 5> kDialects = {Dialect::Es, Dialect::Jsx, Dialect::Ts,
                                                     Dialect::Tsx, Dialect::Dts};
const char* dialect_name(Dialect d);
Syntax syntax_of(Dialect d);

// What a run found. `broken` names a violated property; a run over any input
// must leave it empty.
struct Outcome {
  bool refused = false;  // not valid UTF-8: nothing was lexed
  std::size_t tokens = 0;
  std::size_t errors = 0;     // recorded errors and error tokens
  std::size_t nul_stops = 0;  // times a NUL byte ended the token stream early
  std::string broken;
};

// Lexes the whole text as the parser would (a "/" where an operand may start
// reads a regular expression), after the checks a source file gets: invalid
// UTF-8 is refused, a leading byte-order mark dropped. Checks that tokens
// are in order, inside the input and always move forward, and that the end
// of input stays the end.
Outcome lex_text(std::string_view bytes, Dialect dialect);

// A fuzz target's verdict: prints the broken property and aborts, so that
// libFuzzer keeps the input.
void require_sound(const Outcome& outcome, Dialect dialect);

}  // namespace quarn::robustness
