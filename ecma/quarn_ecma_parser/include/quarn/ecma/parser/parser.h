#pragma once
// The ECMAScript parser's entry points. Each parses one whole source file (or
// one expression) into a tree built in the current arena (`ast::ArenaScope`),
// returns the tree or one fatal error, and appends the recoverable errors it
// recorded to `errors` in both cases.

#include <cstdint>
#include <span>
#include <vector>

#include "quarn/common/comments.h"
#include "quarn/common/result.h"
#include "quarn/common/source_file.h"
#include "quarn/common/syntax.h"
#include "quarn/ecma/ast/nodes.h"
#include "quarn/ecma/parser/census.h"
#include "quarn/ecma/parser/syntax_error.h"

namespace quarn::ecma {

// What a parse met, for the passes that can skip a file without it.
struct ParseFacts {
  // A `using` or `await using` declaration (possibly in an attempt taken back).
  bool has_using_decl = false;
  // The lowerable features met (see census.h); every one when not counted.
  SyntaxCensus census = kEveryFeature;
  // The start of each JSX element or fragment read as an expression, ascending, each once, in
  // the tree's arena; some may belong to no node of the tree.
  std::span<const uint32_t> jsx_starts;
};

Result<ast::Module, ParseError> parse_file_as_module(const SourceFile& file, Syntax syntax,
                                                     EsVersion target, Comments* comments,
                                                     std::vector<ParseError>& errors,
                                                     ParseFacts* facts = nullptr);
Result<ast::Script, ParseError> parse_file_as_script(const SourceFile& file, Syntax syntax,
                                                     EsVersion target, Comments* comments,
                                                     std::vector<ParseError>& errors,
                                                     ParseFacts* facts = nullptr);
// A module when the text shows module syntax, else a script.
Result<ast::Program, ParseError> parse_file_as_program(const SourceFile& file, Syntax syntax,
                                                       EsVersion target, Comments* comments,
                                                       std::vector<ParseError>& errors,
                                                       ParseFacts* facts = nullptr);
// One expression; text after it is left unread.
Result<ast::Box<ast::Expr>, ParseError> parse_file_as_expr(const SourceFile& file, Syntax syntax,
                                                           EsVersion target, Comments* comments,
                                                           std::vector<ParseError>& errors);

}  // namespace quarn::ecma
