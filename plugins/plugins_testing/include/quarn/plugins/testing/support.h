#pragma once
// One snippet through parse, the resolver, a plugin pass, hygiene, the fixer
// and the minified printer, keeping the error diagnostics; the print must read
// back as the tree printed.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "quarn/common/handler.h"
#include "quarn/common/hygiene.h"
#include "quarn/common/source_map.h"
#include "quarn/ecma/ast/arena.h"
#include "quarn/ecma/codegen/codegen.h"
#include "quarn/ecma/parser/parser.h"
#include "quarn/ecma/testing/harness.h"
#include "quarn/ecma/transforms/base/fixer.h"
#include "quarn/ecma/transforms/base/hygiene.h"
#include "quarn/ecma/transforms/base/resolver.h"

namespace quarn::plugins::testing {

class ErrorRecorder final : public DiagnosticEmitter {
 public:
  explicit ErrorRecorder(std::vector<std::string>& out) : out_(out) {}
  void emit(const DiagnosticBuilder& b) override {
    out_.push_back(std::string(b.diagnostic().message_text()));
  }

 private:
  std::vector<std::string>& out_;
};

struct Compiled {
  std::string code;
  std::vector<std::string> errors;
  std::string failure;  // parse or print failure, or a print that reads back otherwise
};

struct Marks {
  Mark unresolved;
  Mark top_level;
};

using MakePass = std::function<std::unique_ptr<ast::VisitMut>(const Marks&)>;

enum class Input { Module, Script, TypeScript };

inline Compiled run_plugin(std::string_view code, const MakePass& make,
                           Input input = Input::Module) {
  Compiled out;
  Globals globals;
  auto g = GLOBALS.enter(globals);
  ast::Arena arena;
  ast::ArenaScope scope(arena);
  auto cm = std::make_shared<SourceMap>();
  SourceFilePtr file = cm->new_source_file(
      std::make_shared<const FileName>(FileName::real("input.js")), std::string(code));
  Syntax syntax;
  if (input == Input::TypeScript) {
    syntax = Syntax::make_ts(TsSyntax{});
  } else {
    EsSyntax es;
    es.jsx = true;
    es.import_attributes = true;
    es.export_default_from = true;
    syntax = Syntax::make_es(es);
  }
  std::vector<ecma::ParseError> errors;
  std::optional<ast::Program> program;
  if (input == Input::Script) {
    auto r = ecma::parse_file_as_script(*file, syntax, EsVersion::EsNext, nullptr, errors);
    if (!r.is_ok()) {
      out.failure = "parse error: " + r.error().debug();
      return out;
    }
    program.emplace(std::move(r).value());
  } else {
    auto r = ecma::parse_file_as_module(*file, syntax, EsVersion::EsNext, nullptr, errors);
    if (!r.is_ok()) {
      out.failure = "parse error: " + r.error().debug();
      return out;
    }
    program.emplace(std::move(r).value());
  }
  Marks marks{Mark::make(), Mark::make()};
  transforms::resolver(marks.unresolved, marks.top_level, input == Input::TypeScript)
      .visit_mut_program(*program);
  Handler handler(true, false, std::make_unique<ErrorRecorder>(out.errors));
  auto h = HANDLER.enter(handler);
  std::unique_ptr<ast::VisitMut> pass = make(marks);
  if (pass) pass->visit_mut_program(*program);
  if (!out.errors.empty()) return out;
  ast::Program bindings = ast::clone(*program);
  transforms::hygiene_pass().visit_mut_program(*program);
  transforms::fixer(nullptr).visit_mut_program(*program);
  codegen::CodegenConfig cfg;
  cfg.minify = true;
  auto printed = codegen::print_program(cfg, cm.get(), nullptr, *program, out.code);
  if (!printed.is_ok()) {
    out.failure = "emit error: " + printed.error().message;
    return out;
  }
  ast::testing::Harness again;
  again.syntax = syntax;
  again.module = input != Input::Script;
  again.before = {[&] {
    return ast::BoxedPass::make(
        transforms::resolver(Mark::make(), Mark::make(), input == Input::TypeScript));
  }};
  again.after = {};
  out.failure = ast::testing::compare_with_printed(again, *program, out.code, true, &bindings);
  return out;
}

}  // namespace quarn::plugins::testing
