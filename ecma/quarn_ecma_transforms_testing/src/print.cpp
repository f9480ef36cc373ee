/*
 * Renders a Module or a Program as source text, collected in a local string and returned. Emitter
 * results are discarded, so callers see only the text.
 */
#include "quarn/ecma/testing/print.h"

namespace quarn::ast::testing {

std::string print(const Module& m, codegen::CodegenConfig cfg, Comments* comments,
                  const SourceMapAccess* cm) {
  std::string out;
  codegen::BasicTextWriter basic("\n", out);
  if (cfg.minify) {
    // The wrapper sits on top of basic, so minified text still ends up in out.
    codegen::SemiOmittingWriter semi(basic);
    (void)codegen::emit_module(cfg, cm, comments, semi, m);
  } else {
    (void)codegen::emit_module(cfg, cm, comments, basic, m);
  }
  return out;
}

std::string print(const Program& p, codegen::CodegenConfig cfg, Comments* comments,
                  const SourceMapAccess* cm) {
  std::string out;
  (void)codegen::print_program(cfg, cm, comments, p, out);
  return out;
}

codegen::CodegenConfig minified() {
  codegen::CodegenConfig c;
  c.minify = true;
  return c;
}

}  // namespace quarn::ast::testing
