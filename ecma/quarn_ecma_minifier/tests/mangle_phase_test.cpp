// The mangle phase that counts, walks and analyzes side by side names every
// program as the steps run one after the other do.
// Covers: src/pass/mangle_names.cpp, src/pass/preserver.cpp
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quarn/common/file_name.h"
#include "quarn/common/hygiene.h"
#include "quarn/common/source_map.h"
#include "quarn/ecma/ast/arena.h"
#include "quarn/ecma/codegen/codegen.h"
#include "quarn/ecma/minifier/mangle.h"
#include "quarn/ecma/parser/parser.h"
#include "quarn/ecma/testing/compile_scope.h"
#include "quarn/ecma/transforms/base/fixer.h"
#include "quarn/ecma/transforms/base/resolver.h"
#include "quarn/ecma/visit/visit.h"

namespace quarn::minifier {
namespace {

// Gives every label a context of its own mark, which the renamer's
// analysis reads.
class MarkLabels final : public ast::VisitMut {
 public:
  void visit_mut_labeled_stmt(ast::LabeledStmt& n) override {
    n.label.ctxt = ctxt_;
    ast::VisitMut::visit_mut_labeled_stmt(n);
  }
  void visit_mut_break_stmt(ast::BreakStmt& n) override {
    if (n.label) n.label->ctxt = ctxt_;
  }
  void visit_mut_continue_stmt(ast::ContinueStmt& n) override {
    if (n.label) n.label->ctxt = ctxt_;
  }

 private:
  SyntaxContext ctxt_ = SyntaxContext::empty().apply_mark(Mark::make());
};

std::string mangled(const std::string& code, bool side_by_side, bool marked_labels,
                    const MangleOptions& options) {
  ast::testing::CompileScope unit;
  ast::Program program = unit.program(code);
  Mark unresolved = unit.unresolved, top = unit.top;
  if (marked_labels) MarkLabels().visit_mut_program(program);
  SyntaxContext unresolved_ctxt = SyntaxContext::empty().apply_mark(unresolved);
  if (side_by_side) {
    mangle_names(program, options, top, unresolved_ctxt, nullptr);
  } else {
    transforms::IdSet preserved = idents_to_preserve(program, options, top);
    CharFreq freq = CharFreq::count_printed(program);
    MangleSites sites;
    freq.uncount_names(program, preserved, unresolved_ctxt, sites);
    run_name_mangling(program, options, preserved, freq.alphabet(), top, nullptr, sites);
  }
  std::string out;
  codegen::CodegenConfig cfg;
  cfg.minify = true;
  EXPECT_TRUE(codegen::print_program(cfg, nullptr, nullptr, program, out).is_ok());
  return out;
}

TEST(ManglePhase, SideBySideNamesAsInSequence) {
  const char* cases[] = {
      // labels: same text twice, nested, with break and continue
      "function f(alpha) { outer: for (var i = 0; i < 3; i++) { inner: for (;;) { if (alpha) "
      "continue outer; break inner; } } again: { break again; } outer: while (alpha) break outer; "
      "return i; }",
      // private names, `in` checks, and a program without direct eval
      "class Point { #x; #y = 2; constructor(x) { this.#x = x; } has(o) { return #x in o && "
      "#y in o; } static #make() { return new Point(1); } }",
      // a direct eval keeps private names and the names around it
      "function g(first) { class E { #hidden = first; read() { return eval('this.#hidden'); } } "
      "return new E().read(); }",
      // `with` and eval-free units inside a program with eval
      "function h(obj, value) { with (obj) { value = value + 1; } return function inner(k) { "
      "var local = k; return local; }; } eval('1');",
      // script top level kept, functions mangled
      "var kept = 1; function top(parameter) { label: { var inner = parameter; break label; } "
      "return inner + kept; }",
  };
  MangleOptions plain;
  MangleOptions top_level;
  top_level.top_level = true;
  top_level.keep_fn_names = true;
  for (const char* code : cases) {
    for (const MangleOptions* options : {&plain, &top_level}) {
      for (bool marked : {false, true}) {
        std::string sequence = mangled(code, false, marked, *options);
        EXPECT_EQ(mangled(code, true, marked, *options), sequence)
            << code << (marked ? " (labels with a context)" : "");
      }
    }
  }
}

}  // namespace
}  // namespace quarn::minifier
