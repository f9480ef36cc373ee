// The compressor's passes as its trace shows them.
// Covers: src/compress/compressor.cpp, src/compress/dead_branch_remover_point.cpp,
//   src/compress/expr_simplifier_point.cpp, src/compress/full_optimizer_point.cpp,
//   src/compress/pure_optimizer_point.cpp
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quarn/common/file_name.h"
#include "quarn/common/hygiene.h"
#include "quarn/common/source_map.h"
#include "quarn/common/trace.h"
#include "quarn/ecma/ast/arena.h"
#include "quarn/ecma/minifier/compressor.h"
#include "quarn/ecma/minifier/options.h"
#include "quarn/ecma/parser/parser.h"
#include "quarn/ecma/testing/compile_scope.h"
#include "quarn/ecma/transforms/base/fixer.h"
#include "quarn/ecma/transforms/base/resolver.h"

namespace quarn::minifier {
namespace {

// Events and spans of the compressor, timings cut off.
class Recorder final : public TraceSubscriber {
 public:
  std::vector<std::string> lines;
  void event(const TraceEvent& e) override {
    if (e.target != "quarn_ecma_minifier::compress") return;
    std::string m(e.message);
    if (auto at = m.find(" took "); at != std::string::npos)
      m = m.substr(0, at + 6) + "…" + m.substr(m.find(" (pass"));
    lines.push_back(std::string(e.level == TraceLevel::Error  ? "E "
                                : e.level == TraceLevel::Info ? "I "
                                                              : "D ") +
                    m);
  }
  void enter_span(std::string_view name, std::string_view target) override {
    if (target == "quarn_ecma_minifier::compress") lines.push_back("[" + std::string(name));
  }
};

std::vector<std::string> compress_traced(const std::string& code, const CompressOptions& options) {
  ast::testing::CompileScope unit;
  ast::Program program = unit.program(code);
  Mark unresolved = unit.unresolved, top = unit.top;
  Minification mode;
  Compressor compressor(options, nullptr, mode, unresolved, top);
  Recorder recorder;
  set_trace_subscriber(&recorder, TraceLevel::Trace);
  compressor.compress_unit_repeatedly(program);
  set_trace_subscriber(nullptr, TraceLevel::Off);
  return recorder.lines;
}

// Two states that differ only in positions and in contexts hygiene resolves
// alike print the same for the repetition check; the unit stays as it was.
TEST(Compressor, LoopCheckDumpNormalizes) {
  Globals globals;
  auto guard = GLOBALS.enter(globals);
  ast::Arena arena;
  ast::ArenaScope scope(arena);
  SourceMap cm;
  auto parse = [&](const std::string& code) {
    SourceFilePtr fm = cm.new_source_file_named(FileName::anon(), code);
    std::vector<ecma::ParseError> errors;
    auto parsed =
        ecma::parse_file_as_program(*fm, Syntax::make_es({}), EsVersion::EsNext, nullptr, errors);
    EXPECT_TRUE(parsed.is_ok());
    ast::Program program = std::move(parsed).value();
    Mark unresolved = Mark::make(), top = Mark::make();
    transforms::resolver(unresolved, top, false).visit_mut_program(program);
    return program;
  };
  ast::Program a = parse("let a = 1; { let a = (2); f(a); } f(a);");
  ast::Program b = parse("let a = 1;\n\n  {  let a = 2; f(a); }\n f(a);");
  std::string before = dump_unit(a, true);
  std::string da = dump_for_loop_check(a);
  EXPECT_EQ(da, dump_for_loop_check(b));
  EXPECT_EQ(dump_unit(a, true), before);
  const ast::Stmt& first = a.as_script().body[0];
  const ast::Ident& name = first.as_decl().as_var()->decls[0].name.as_ident().id;
  EXPECT_FALSE(name.span.is_dummy());
  EXPECT_NE(name.ctxt, SyntaxContext::empty());
}

TEST(Compressor, PassesInTheirOrderAndTheLimit) {
  // One pass allowed: the second ends at the limit, though the first changed
  // the program.
  std::vector<std::string> want = {
      "[optimize",
      "I compress: Running expression simplifier (pass = 1)",
      "D compressor: Simplified expressions",
      "I compress: expr_simplifier took … (pass = 1)",
      "[apply pure optimizer",
      "[apply full optimizer",
      "I compress: dead_branch_remover took … (pass = 1)",
      "[optimize",
      "D ===== Done =====\n",
  };
  CompressOptions one_pass = default_compress_options();
  one_pass.passes = 1;
  EXPECT_EQ(compress_traced("if (1 + 1 === 2) f();", one_pass), want);
  // Without conditionals and dead code the remover does not run; with
  // nothing to change one pass is all.
  std::vector<std::string> quiet = {
      "[optimize",
      "I compress: Running expression simplifier (pass = 1)",
      "I compress: expr_simplifier took … (pass = 1)",
      "[apply pure optimizer",
      "[apply full optimizer",
  };
  CompressOptions plain = default_compress_options();
  plain.conditionals = false;
  plain.dead_code = false;
  plain.passes = 0;
  EXPECT_EQ(compress_traced("f();", plain), quiet);
}

}  // namespace
}  // namespace quarn::minifier
