#pragma once
// The two ends of a compilation: parsing the input with every syntax error
// reported, and the filter that decides which comments reach the output.

#include <string>

#include "quarn/common/comments.h"
#include "quarn/common/error.h"
#include "quarn/common/handler.h"
#include "quarn/common/result.h"
#include "quarn/common/source_file.h"
#include "quarn/common/syntax.h"
#include "quarn/compiler_base/minify.h"
#include "quarn/ecma/ast/nodes.h"
#include "quarn/ecma/parser/parser.h"

namespace quarn::driver {

// Parses as a module (True), a script (False) or either ("unknown": a script
// unless module syntax is seen). Every syntax error, recovered ones first, is
// emitted on `handler`; any of them makes the result "Syntax Error" (wrapped
// in "Parser config: ..." when QUARN_DEBUG is exactly "1"). `facts`, when
// given, receives what the parse met.
Result<ast::Program, Error> parse_source_file(const SourceFile& fm, Handler& handler,
                                              EsVersion target, const Syntax& syntax,
                                              options::IsModule is_module, Comments* comments,
                                              ecma::ParseFacts* facts = nullptr);

// "Es(EsSyntax { jsx: false, ... })" or "Typescript(TsSyntax { tsx: true, ... })".
std::string render_syntax(const Syntax& syntax);

// License and annotation comments that survive the "some" setting.
bool is_preserved_comment(const Comment& comment);

// Applies the `comments` setting to the store just before printing: true and
// "all" keep everything, false drops everything, "some" keeps the preserved
// comments (an unset setting keeps everything).
void filter_output_comments(SingleThreadedComments& comments, const options::CommentsOption& keep);

}  // namespace quarn::driver
