#pragma once
// The code generator: prints a module or script back to JavaScript or
// TypeScript text, with its comments, through a TextWriter.

#include <string>

#include "quarn/common/result.h"
#include "quarn/common/syntax.h"
#include "quarn/ecma/codegen/text_writer.h"

namespace quarn {
class Comments;
class SourceMapAccess;
namespace ast {
struct Module;
struct Script;
class Program;
}  // namespace ast
}  // namespace quarn

namespace quarn::codegen {

struct CodegenConfig {
  bool ascii_only = false;
  bool minify = false;
  // The held-back ";" of the last statement is not written at the end.
  bool omit_last_semi = false;
  // Import attributes are introduced by "assert" instead of "with".
  bool emit_assert_for_import_attributes = false;
  // String text that would close a script element or open or close an HTML
  // comment is escaped.
  bool inline_script = false;
  EsVersion target = EsVersion::EsNext;
};

// A tree the printer cannot print.
struct EmitError {
  std::string message;
  bool operator==(const EmitError&) const = default;
};

// `cm` (may be null) is read for the trailing-comma test of lists only;
// `comments` (may be null) loses every comment that is printed. With
// `minify` set, `wr` should be a SemiOmittingWriter.
Status<EmitError> emit_module(const CodegenConfig& cfg, const SourceMapAccess* cm,
                              Comments* comments, TextWriter& wr, const ast::Module& module);
Status<EmitError> emit_script(const CodegenConfig& cfg, const SourceMapAccess* cm,
                              Comments* comments, TextWriter& wr, const ast::Script& script);
Status<EmitError> emit_program(const CodegenConfig& cfg, const SourceMapAccess* cm,
                               Comments* comments, TextWriter& wr, const ast::Program& program);

// Prints a program into `out` (appended), wrapping the writer for minified
// output; with `entries`, records source-map entries.
Status<EmitError> print_program(const CodegenConfig& cfg, const SourceMapAccess* cm,
                                Comments* comments, const ast::Program& program, std::string& out,
                                std::vector<SrcmapEntry>* entries = nullptr);

}  // namespace quarn::codegen
