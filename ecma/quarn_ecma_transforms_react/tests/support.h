#pragma once
// Test support: one compilation of a snippet through parse, the resolver, the
// React group and the printer (with its comments), keeping the diagnostics
// and a failure that stopped the compilation.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "quarn/common/handler.h"
#include "quarn/common/hygiene.h"
#include "quarn/common/source_map.h"
#include "quarn/compiler_base/roads.h"
#include "quarn/ecma/ast/arena.h"
#include "quarn/ecma/codegen/codegen.h"
#include "quarn/ecma/parser/parser.h"
#include "quarn/ecma/testing/harness.h"
#include "quarn/ecma/transforms/base/resolver.h"
#include "quarn/ecma/transforms/react/react.h"

namespace quarn::transforms::react::testing {

// Records each diagnostic as "message" or "message @ source text of its span".
class RecordingEmitter final : public DiagnosticEmitter {
 public:
  RecordingEmitter(std::shared_ptr<SourceMap> cm, std::vector<std::string>& out)
      : cm_(std::move(cm)), out_(out) {}
  void emit(const DiagnosticBuilder& b) override {
    const Diagnostic& d = b.diagnostic();
    std::string line(d.message_text());
    if (!d.span.primary_spans.empty()) {
      Span s = d.span.primary_spans[0];
      auto text = cm_->span_to_source(s);
      if (text.is_ok() && !text.value().empty()) line += " @ " + text.value();
    }
    for (const SubDiagnostic& c : d.children)
      line += " | " + (c.message.empty() ? std::string() : c.message[0].text);
    out_.push_back(line);
  }

 private:
  std::shared_ptr<SourceMap> cm_;
  std::vector<std::string>& out_;
};

// Until hygiene runs after the group, the names the passes make (each with a
// context of its own) print apart as Babel would: `_c`, `_c2`, `_c3`.
class PrivateNames final : public ast::VisitMut {
 public:
  void visit_mut_ident(ast::Ident& n) override {
    std::string_view s = n.sym.str();
    if (s != "_c" && s != "_s" && s != "_jsx" && s != "_jsxs" && s != "_jsxDEV" &&
        s != "_Fragment" && s != "_createElement")
      return;
    std::vector<uint32_t>& seen = contexts_[n.sym.to_string()];
    size_t i = 0;
    while (i < seen.size() && seen[i] != n.ctxt.value) ++i;
    if (i == seen.size()) seen.push_back(n.ctxt.value);
    if (i > 0) n.sym = Atom(n.sym.to_string() + std::to_string(i + 1));
  }

 private:
  std::map<std::string, std::vector<uint32_t>> contexts_;
};

enum class Kind { Module, Script };

struct Compiled {
  std::string code;
  std::vector<std::string> diagnostics;
  std::string failure;  // the message that stopped the compilation
};

inline Compiled compile(std::string_view code, std::string_view react_json = "{}",
                        Kind kind = Kind::Module, std::string_view file_name = "input.jsx",
                        bool minify = false, bool read_back = true) {
  Compiled out;
  Globals globals;
  auto g = GLOBALS.enter(globals);
  ast::Arena arena;
  ast::ArenaScope scope(arena);
  auto cm = std::make_shared<SourceMap>();
  SourceFilePtr file = cm->new_source_file(
      std::make_shared<const FileName>(FileName::real(std::string(file_name))), std::string(code));
  SingleThreadedComments comments;
  std::vector<ecma::ParseError> errors;
  EsSyntax es;
  es.jsx = true;
  Syntax syntax = Syntax::make_es(es);
  std::optional<ast::Program> program;
  if (kind == Kind::Module) {
    auto r = ecma::parse_file_as_module(*file, syntax, EsVersion::EsNext, &comments, errors);
    if (!r.is_ok()) {
      out.failure = "parse error: " + r.error().debug();
      return out;
    }
    program.emplace(std::move(r).value());
  } else {
    auto r = ecma::parse_file_as_script(*file, syntax, EsVersion::EsNext, &comments, errors);
    if (!r.is_ok()) {
      out.failure = "parse error: " + r.error().debug();
      return out;
    }
    program.emplace(std::move(r).value());
  }
  Mark unresolved = Mark::make(), top_level = Mark::make();
  resolver(unresolved, top_level, false).visit_mut_program(*program);
  auto options = options::from_text<options::ReactOptions>(react_json);
  if (!options.is_ok()) {
    out.failure = "bad options: " + options.error();
    return out;
  }
  Handler handler(true, false, std::make_unique<RecordingEmitter>(cm, out.diagnostics));
  auto h = HANDLER.enter(handler);
  try {
    ReactGroup group(cm, comments, options.value(), top_level, unresolved);
    group.run(*program);
    PrivateNames names;
    names.visit_mut_program(*program);
  } catch (const InternalError& e) {
    out.failure = e.message();
    return out;
  }
  codegen::CodegenConfig cfg;
  cfg.minify = minify;
  auto printed = codegen::print_program(cfg, cm.get(), &comments, *program, out.code);
  if (!printed.is_ok()) {
    out.failure = "emit error: " + printed.error().message;
    return out;
  }
  // The print must read back as the tree printed, every binding under a name
  // of its own (the deep shapes skip it: the comparison does not bound its depth).
  if (!read_back) return out;
  ast::testing::Harness again{.syntax = syntax, .module = kind == Kind::Module};
  again.before = {[] { return ast::BoxedPass::make(resolver(Mark::make(), Mark::make(), false)); }};
  out.failure = ast::testing::compare_with_printed(again, *program, out.code, minify);
  return out;
}

// The printed code of a compilation that must succeed without diagnostics.
inline std::string compile_ok(std::string_view code, std::string_view react_json = "{}",
                              Kind kind = Kind::Module) {
  Compiled c = compile(code, react_json, kind, "input.jsx", true);
  EXPECT_EQ(c.failure, "") << code;
  EXPECT_TRUE(c.diagnostics.empty()) << code << ": " << c.diagnostics[0];
  return c.code;
}

}  // namespace quarn::transforms::react::testing
