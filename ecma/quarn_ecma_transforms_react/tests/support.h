#pragma once
// Test support: one compilation of a snippet through the pass-test harness:
// parse, the product's resolver, the React group (its options read as the
// compiler reads them and mapped as the driver maps them), the tail of the product's
// chain (parenthesis remover, helper injection, hygiene, fixer) and the
// printer (with its comments), keeping the diagnostics and a failure that
// stopped the compilation.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "quarn/common/handler.h"
#include "quarn/common/hygiene.h"
#include "quarn/common/source_map.h"
#include "quarn/compiler_base/roads.h"
#include "quarn/driver/react_config.h"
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

enum class Kind { Module, Script };

struct Compiled {
  std::string code;
  std::vector<std::string> diagnostics;
  std::string failure;  // the message that stopped the compilation
};

// One run; with `starts` the group reads the JSX starts of a second parse of the input, as the
// driver hands them on, and passes over what holds nothing for it.
inline Compiled compile_once(std::string_view code, std::string_view react_json, Kind kind,
                             std::string_view file_name, bool minify, bool read_back,
                             std::vector<uint32_t>* starts) {
  Compiled out;
  auto options = options::from_text<options::ReactOptions>(react_json);
  if (!options.is_ok()) {
    out.failure = "bad options: " + options.error();
    return out;
  }
  EsSyntax es;
  es.jsx = true;
  ast::testing::Harness h;
  h.syntax = Syntax::make_es(es);
  h.module = kind == Kind::Module;
  h.after = ast::testing::standard_passes_after(driver::Slot::react);
  h.file_name = std::string(file_name);
  // The deep shapes skip the read-back: the comparison does not bound its depth.
  h.read_back = read_back;
  const ReactConfig react = driver::react_config(options.value());
  auto make = [&] {
    const ast::testing::RowContext& c = ast::testing::row_context();
    // Read first: building the group adds the pragmas' files.
    const SourceFilePtr file = c.cm->files().back();
    ReactGroup group(c.cm, *c.comments, react, c.top_level_mark, c.unresolved_mark);
    if (starts) {
      ecma::ParseFacts facts;
      std::vector<ecma::ParseError> errors;
      {
        ast::Arena arena;
        ast::ArenaScope scope(arena);
        if (kind == Kind::Module)
          (void)ecma::parse_file_as_module(*file, c.syntax, EsVersion::EsNext, nullptr, errors,
                                           &facts);
        else
          (void)ecma::parse_file_as_script(*file, c.syntax, EsVersion::EsNext, nullptr, errors,
                                           &facts);
        starts->assign(facts.jsx_starts.begin(), facts.jsx_starts.end());
      }
      group.set_jsx_starts(*starts, [] { return true; });
    }
    return ast::BoxedPass(std::make_unique<ast::testing::RunAsFold<ReactGroup>>(std::move(group)));
  };
  ast::testing::RowRun run =
      ast::testing::run_row(h, make, code, minify, [&](const std::shared_ptr<SourceMap>& cm) {
        return std::make_unique<RecordingEmitter>(cm, out.diagnostics);
      });
  out.code = std::move(run.printed);
  out.failure = !run.failure.empty() ? run.failure : run.mismatch;
  return out;
}

// Also checks that the group given the parser's JSX starts gives the same.
inline Compiled compile(std::string_view code, std::string_view react_json = "{}",
                        Kind kind = Kind::Module, std::string_view file_name = "input.jsx",
                        bool minify = false, bool read_back = true) {
  Compiled all = compile_once(code, react_json, kind, file_name, minify, read_back, nullptr);
  std::vector<uint32_t> starts;
  Compiled skipping = compile_once(code, react_json, kind, file_name, minify, read_back, &starts);
  EXPECT_EQ(skipping.code, all.code) << code;
  EXPECT_EQ(skipping.diagnostics, all.diagnostics) << code;
  EXPECT_EQ(skipping.failure, all.failure) << code;
  return all;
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
