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
  bool parsed = false;   // the parse gave a tree
  std::size_t tokens = 0;
  std::size_t errors = 0;  // recorded errors and error tokens
  std::string broken;
};

// Lexes the whole text as the parser would (a "/" where an operand may start
// reads a regular expression), after the checks a source file gets: invalid
// UTF-8 is refused, a leading byte-order mark dropped. Checks that tokens
// are in order, inside the input and always move forward, and that the end
// of input stays the end.
Outcome lex_text(std::string_view bytes, Dialect dialect);

// Parses the text as a whole program (module or script as its syntax shows)
// after the same source-file checks. Checks that the parse ends in a tree or
// an error, with every error span inside the input.
Outcome parse_text(std::string_view bytes, Dialect dialect);

// Parses, prints (readable and minified) and parses the print again. For a
// text that parses without errors, each print must parse without errors to a
// tree equal to the first ignoring spans, and printing that tree again must
// give the same text. Readable output indents every level, so its size grows
// with the square of the nesting depth: `readable` false checks the minified
// print only.
Outcome round_trip(std::string_view bytes, Dialect dialect, bool readable = true);

// Parses with comments, prints (readable and minified) with them and parses
// the print. For a text that parses without errors, the print must hold every
// comment of the text once and in order, and printing the print's tree with
// its comments must give the same text.
Outcome comments_trip(std::string_view bytes, Dialect dialect);

// The same after the parenthesis fixer has taken out what parentheses it can
// (their comments move to what they held): the print with comments must
// parse and read back as the program printed without them, so that no
// comment ends a statement early (after `return`, before a postfix `++`).
Outcome fixed_comments_trip(std::string_view bytes, Dialect dialect);

// The readers of option texts (the compiler's options, minify and plugin
// options, `.quarnrc` files) on any text: each gives a record or an error
// with a message, never a crash or a hang, and the same text gives the same
// record again.
Outcome read_options_text(std::string_view bytes);

// The readers of source maps (the Source Map v3 document, the driver's input
// maps from option text or a sourceMappingURL comment, the map option's two
// forms) on any text: a map or an error with a message; a map that was read
// names only sources and names it has, writes out and reads back the same, and
// composes with itself.
// `inline_every` > 1 reads the text as an inline map for one text in that
// many only (chosen by its bytes): the comment holding it is interned, and
// atoms live for the process, so a long fuzz run that interned every input
// would only measure its own memory.
Outcome read_source_map_text(std::string_view bytes, unsigned inline_every = 1);

// A fuzz target's verdict: prints the broken property and aborts, so that
// libFuzzer keeps the input.
void require_sound(const Outcome& outcome, Dialect dialect);
void require_sound(const Outcome& outcome, const char* what);

}  // namespace quarn::robustness
