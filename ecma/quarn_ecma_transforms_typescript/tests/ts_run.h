#pragma once
// Test-only: parse TypeScript, resolve it, run the TypeScript pass and print
// the result minified, with the diagnostics the pass reported. Every printed
// text is parsed again as JavaScript, so output that does not parse fails.

#include <memory>
#include <string>
#include <vector>

#include "quarn/common/handler.h"
#include "quarn/common/hygiene.h"
#include "quarn/common/source_file.h"
#include "quarn/ecma/ast/arena.h"
#include "quarn/ecma/codegen/codegen.h"
#include "quarn/ecma/parser/parser.h"
#include "quarn/ecma/transforms/base/resolver.h"
#include "quarn/ecma/transforms/typescript/typescript.h"

namespace quarn::transforms::typescript::testing {

class CollectingEmitter final : public DiagnosticEmitter {
 public:
  explicit CollectingEmitter(std::vector<std::string>& out) : out_(out) {}
  void emit(const DiagnosticBuilder& b) override {
    out_.push_back(std::string(b.diagnostic().message_text()));
  }

 private:
  std::vector<std::string>& out_;
};

struct TsOptions {
  bool script = false;
  bool tsx = false;
  TsPassConfig config;
  TsxPragmaConfig pragmas;
  // Output that keeps TypeScript module syntax is not parsed again.
  bool check_parse = true;
};

struct TsResult {
  std::string code;  // "<parse error>", "<print error>" or "<output does not parse>: ..."
  std::vector<std::string> errors;
};

inline bool parses_as_js(const std::string& code, bool script, bool jsx) {
  auto name = std::make_shared<const FileName>(FileName::real("out.js"));
  SourceFile file(name, false, name, std::make_shared<const std::string>(code), BytePos(1));
  EsSyntax es;
  es.jsx = jsx;
  es.decorators = true;
  es.explicit_resource_management = true;
  es.auto_accessors = true;
  std::vector<ecma::ParseError> errors;
  bool ok = script ? ecma::parse_file_as_script(file, Syntax::make_es(es), EsVersion::EsNext,
                                                nullptr, errors)
                         .is_ok()
                   : ecma::parse_file_as_module(file, Syntax::make_es(es), EsVersion::EsNext,
                                                nullptr, errors)
                         .is_ok();
  return ok && errors.empty();
}

inline TsResult run_ts(const std::string& text, const TsOptions& o = {}) {
  TsResult out;
  Globals globals;
  auto g = GLOBALS.enter(globals);
  Handler handler(true, false, std::make_unique<CollectingEmitter>(out.errors));
  auto h = HANDLER.enter(handler);
  ast::Arena arena;
  ast::ArenaScope scope(arena);
  auto name = std::make_shared<const FileName>(FileName::real(o.tsx ? "t.tsx" : "t.ts"));
  SourceFile file(name, false, name, std::make_shared<const std::string>(text), BytePos(1));
  TsSyntax ts;
  ts.tsx = o.tsx;
  ts.decorators = true;
  SingleThreadedComments comments;
  std::vector<ecma::ParseError> errors;
  ast::Program program;
  if (o.script) {
    auto r =
        ecma::parse_file_as_script(file, Syntax::make_ts(ts), EsVersion::EsNext, &comments, errors);
    if (!r.is_ok() || !errors.empty()) return {"<parse error>", {}};
    program = ast::Program(std::move(r).value());
  } else {
    auto r =
        ecma::parse_file_as_module(file, Syntax::make_ts(ts), EsVersion::EsNext, &comments, errors);
    if (!r.is_ok() || !errors.empty()) return {"<parse error>", {}};
    program = ast::Program(std::move(r).value());
  }
  Mark unresolved = Mark::make();
  Mark top_level = Mark::make();
  resolver(unresolved, top_level, true).visit_mut_program(program);
  TypeScript pass(o.config, o.pragmas, comments, unresolved, top_level);
  pass.run(program);
  codegen::CodegenConfig cfg;
  cfg.minify = true;
  cfg.omit_last_semi = true;
  if (!codegen::print_program(cfg, nullptr, nullptr, program, out.code).is_ok())
    out.code = "<print error>";
  else if (o.check_parse && !parses_as_js(out.code, o.script, o.tsx))
    out.code = "<output does not parse>: " + out.code;
  return out;
}

struct Row {
  const char* input;
  const char* expected;
};

}  // namespace quarn::transforms::typescript::testing
