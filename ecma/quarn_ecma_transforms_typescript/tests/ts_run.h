#pragma once
// Test-only: a TypeScript snippet through the TypeScript pass on the pass-test
// harness, printed minified, with the diagnostics the pass reported. Every
// printed text is parsed again as JavaScript, so output that does not parse
// fails.

#include <memory>
#include <string>
#include <vector>

#include "quarn/common/handler.h"
#include "quarn/common/hygiene.h"
#include "quarn/common/source_file.h"
#include "quarn/ecma/ast/arena.h"
#include "quarn/ecma/codegen/codegen.h"
#include "quarn/ecma/parser/parser.h"
#include "quarn/ecma/testing/harness.h"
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
  Globals globals;
  auto g = GLOBALS.enter(globals);
  ast::Arena arena;
  ast::ArenaScope scope(arena);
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

// Through the pass-test harness: the product's resolver, the pass, the tail
// of the product's chain (parenthesis remover, helper injection, hygiene,
// fixer), printed minified as the product prints; the harness reads the print
// back and compares it with the tree.
inline TsResult run_ts(const std::string& text, const TsOptions& o = {}) {
  TsResult out;
  TsSyntax ts;
  ts.tsx = o.tsx;
  ts.decorators = true;
  ast::testing::Harness h;
  h.syntax = Syntax::make_ts(ts);
  h.module = !o.script;
  h.after = ast::testing::standard_passes_after(driver::Slot::typescript);
  h.file_name = o.tsx ? "t.tsx" : "t.ts";
  // Enum and namespace bodies take their binding as the parameter of the
  // function around them, in the binding's own context: one binding in the
  // tree, two alike in the printed text, with the same meaning.
  h.check_bindings = false;
  auto make = [&] {
    const ast::testing::RowContext& c = ast::testing::row_context();
    return ast::BoxedPass(std::make_unique<ast::testing::RunAsFold<TypeScript>>(
        TypeScript(o.config, o.pragmas, *c.comments, c.unresolved_mark, c.top_level_mark)));
  };
  ast::testing::RowRun run = ast::testing::run_row(h, make, text, true, [&](const auto&) {
    return std::make_unique<CollectingEmitter>(out.errors);
  });
  if (run.failure.starts_with("the input does not parse")) return {"<parse error>", {}};
  if (!run.failure.empty()) return {"<failure>: " + run.failure, out.errors};
  out.code = std::move(run.printed);
  if (o.check_parse && (!run.mismatch.empty() || !parses_as_js(out.code, o.script, o.tsx)))
    out.code = "<output does not read back>: " + out.code + " " + run.mismatch;
  return out;
}

struct Row {
  const char* input;
  const char* expected;
};

}  // namespace quarn::transforms::typescript::testing
