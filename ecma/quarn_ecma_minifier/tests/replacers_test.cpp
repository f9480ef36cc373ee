// The collected-value replacer on long lists: the pool's walk gives the tree
// the sequential walk gives, contexts of the callee copies included.
// Covers: src/full/replacers.cpp, src/minifier.cpp
#include <gtest/gtest.h>

#include <optional>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "full/replacers.h"
#include "quarn/common/file_name.h"
#include "quarn/common/hygiene.h"
#include "quarn/common/source_map.h"
#include "quarn/common/trace.h"
#include "quarn/ecma/ast/arena.h"
#include "quarn/ecma/ast/build_shorthands.h"
#include "quarn/ecma/codegen/codegen.h"
#include "quarn/ecma/minifier/minifier.h"
#include "quarn/ecma/minifier/options.h"
#include "quarn/ecma/parser/parser.h"
#include "quarn/ecma/testing/compile_scope.h"
#include "quarn/ecma/transforms/base/fixer.h"
#include "quarn/ecma/transforms/base/hygiene.h"
#include "quarn/ecma/transforms/base/resolver.h"
#include "quarn/ecma/utils/parallel.h"
#include "quarn/ecma/visit/visit.h"

namespace quarn::minifier::full {
namespace {

// Every identifier with its context, in walk order.
struct Names final : ast::Visit {
  std::vector<std::pair<std::string, uint32_t>> seen;
  void visit_ident(const ast::Ident& i) override {
    seen.emplace_back(i.sym.to_string(), i.ctxt.value);
  }
};

struct Outcome {
  std::vector<std::pair<std::string, uint32_t>> names;
  uint32_t contexts = 0;
  uint32_t next_mark = 0;
  bool changed = false;
  std::size_t items = 0;
};

// `f` recorded as a callee value and `x` as a dropped name; the module's
// items after the declarations are handed to the replacer as one walk.
Outcome replace(const std::string& code, bool on_pool) {
  ast::testing::CompileScope unit;
  ast::Module module = unit.module(code);
  ast::Vec<ast::ModuleItem>& items = module.body;

  CollectedValues c;
  for (const ast::ModuleItem& item : items) {
    const ast::Stmt* s = item.get_stmt();
    if (s && s->is_decl() && s->as_decl().is_fn()) {
      const ast::FnDecl& d = s->as_decl().as_fn();
      if (d.ident.sym == "f" || d.ident.sym == "g")
        c.callee_values.emplace(ast::to_id(d.ident), ast::build::expr_fn(ast::clone(d.function)));
    }
    if (s && s->is_decl() && s->as_decl().is_var())
      for (const ast::VarDeclarator& d : s->as_decl().as_var()->decls)
        if (d.name.is_ident() && d.name.as_ident().id.sym == "x")
          c.dropped_ids.insert(ast::to_id(d.name.as_ident().id));
  }

  Outcome out;
  utils::WorkerArenas arenas;
  {
    std::optional<ScopedSlot<utils::WorkerArenas, utils::WorkerArenasTag>::Guard> pool;
    if (on_pool) pool.emplace(&arenas);
    out.changed = apply_collected_to_items(c, items);
  }
  out.items = items.size();
  Names names;
  for (const ast::ModuleItem& item : items) names.visit_module_item(item);
  out.names = std::move(names.seen);
  out.contexts = unit.globals.context_count();
  out.next_mark = Mark::make().value;
  return out;
}

std::string calls(std::size_t n, const std::string& prefix) {
  std::string text;
  for (std::size_t i = 0; i < n; ++i) text += prefix + "f(" + std::to_string(i) + ");\n";
  return text;
}

// Lists one shorter than the pool's threshold and of its length, at the top,
// in a function body, in call arguments and in an object literal with
// methods: the same names with the same contexts, the same number of marks
// and contexts made, every copy with bindings of its own.
TEST(Replacers, PoolWalkEqualsSequentialWalk) {
  const std::size_t t = utils::parallel_threshold();
  for (std::size_t n : {t - 1, t, 3 * t}) {
    std::string code = "function f(a) { var b = a; return [a, b]; }\nvar x, y = 1;\n";
    code += calls(n, "");
    code += "function h() {\n" + calls(n, "var x;\n") + "}\n";
    code += "log(";
    for (std::size_t i = 0; i < n; ++i) code += "f(" + std::to_string(i) + "),";
    code += "0);\nvar o = {";
    for (std::size_t i = 0; i < n; ++i)
      code += "p" + std::to_string(i) + ": f(" + std::to_string(i) + "), m" + std::to_string(i) +
              "() { f(" + std::to_string(i) + "); },";
    code += "};\n";
    Outcome seq = replace(code, false);
    Outcome par = replace(code, true);
    EXPECT_TRUE(seq.changed && par.changed);
    EXPECT_EQ(seq.names, par.names) << n;
    EXPECT_EQ(seq.contexts, par.contexts) << n;
    EXPECT_EQ(seq.next_mark, par.next_mark) << n;
    EXPECT_EQ(seq.items, par.items);
    // One context of its own per copy (its `a` and `b` share one), and one
    // for the declaration.
    std::set<uint32_t> copies;
    for (const auto& [sym, ctxt] : par.names)
      if (sym == "b") copies.insert(ctxt);
    EXPECT_EQ(copies.size(), 5 * n + 1) << n;
  }
}

// `var x;` with x dropped goes whole, with other declarators it goes alone;
// functions calling each other get copies that end at the first repeat.
TEST(Replacers, DroppedDeclaratorsAndCallsOfEachOther) {
  const std::size_t t = utils::parallel_threshold();
  std::string code = "function f(p) { return g(p); }\nfunction g(q) { return f(q); }\n";
  for (std::size_t i = 0; i < t; ++i) code += "var x; var x, y" + std::to_string(i) + "; f(1);\n";
  for (bool on_pool : {false, true}) {
    Outcome out = replace(code, on_pool);
    EXPECT_TRUE(out.changed);
    std::size_t xs = 0, fs = 0, gs = 0;
    for (const auto& [sym, ctxt] : out.names) {
      xs += sym == "x";
      fs += sym == "f";
      gs += sym == "g";
    }
    EXPECT_EQ(xs, 0u);
    // The declarations' names, the declarations' calls, and per item the
    // copy of f calling a copy of g calling f again.
    EXPECT_EQ(fs, 2 + t);
    EXPECT_EQ(gs, 2);
  }
}

// Each replacement says which name it replaced.
TEST(Replacers, TraceNamesEachReplacement) {
  struct Recorder final : TraceSubscriber {
    std::vector<std::string> lines;
    void event(const TraceEvent& e) override {
      if (e.target == "quarn_ecma_minifier::multi_replacer") lines.emplace_back(e.message);
    }
  } recorder;
  set_trace_subscriber(&recorder, TraceLevel::Trace);
  replace("function f(a) { return a; }\nf(1); f(2);\n", false);
  set_trace_subscriber(nullptr, TraceLevel::Off);
  EXPECT_EQ(recorder.lines, (std::vector<std::string>{"multi-replacer: Replaced `f`",
                                                      "multi-replacer: Replaced `f`"}));
}

// A whole minify call, on one thread (a unit too small to split) or with
// its long lists on the pool, printed after hygiene.
std::string minify(const std::string& code, bool on_pool) {
  ast::testing::CompileScope unit;
  utils::WorkerArenas arenas;
  auto pool = utils::WORKER_ARENAS.enter(arenas);
  utils::UnitSize small{utils::kSplitBytes - 1};
  std::optional<ScopedSlot<utils::UnitSize, utils::UnitSizeTag>::Guard> one_thread;
  if (!on_pool) one_thread.emplace(&small);
  ast::Program program = unit.program(code);
  Mark unresolved = unit.unresolved, top = unit.top;
  MinifyOptions options;
  options.compress.emplace(default_compress_options());
  options.compress->toplevel = true;
  options.mangle.emplace();
  ExtraOptions extra{nullptr, unresolved, top};
  program = minify_program(std::move(program), unit.cm, nullptr, nullptr, options, extra);
  transforms::hygiene_pass().visit_mut_program(program);
  transforms::fix_program(program, nullptr, false, false);
  std::string printed;
  codegen::CodegenConfig cfg;
  cfg.minify = true;
  EXPECT_TRUE(codegen::print_program(cfg, nullptr, nullptr, program, printed).is_ok());
  return printed;
}

// Lists past both thresholds (the light passes' and the replacer's): copies
// of called functions left by the passes, and `const` turned to `let` but
// where the binding is written again.
TEST(Replacers, MinifyOnThePoolPrintsAsOnOneThread) {
  std::string code =
      "function f(a, b) { return a | b; }\nfunction g(a) { return a + a; }\n"
      "function h() { return 1; }\nfunction k() { return 2; }\n";
  std::size_t n = light_task_parallel_threshold() + 10;
  for (std::size_t i = 0; i < n; ++i) {
    std::string k = std::to_string(i);
    code += "function w" + k + "(x) { const c = x * " + k + "; x.y(c); const d = [c]; " +
            "try { d = 2; } catch (e) {} return [c, d]; }\nlog(w" + k + "(o), g(o()), f(k(), " + k +
            "));\n";
  }
  std::string seq = minify(code, false);
  std::string par = minify(code, true);
  EXPECT_EQ(seq, par);
  EXPECT_NE(par.find("let "), std::string::npos) << par.substr(0, 900);
  EXPECT_NE(par.find("const "), std::string::npos);
  EXPECT_TRUE(std::regex_search(par, std::regex(R"(function\((\w+)\)\{return \1\+\1\}\()")))
      << par.substr(0, 600);
}

}  // namespace
// The filter in front of the table lookups never turns a key away, whatever
// its text or context; most other names it does.
TEST(Replacers, KeyFilterHoldsEveryKey) {
  IdBits bits;
  std::vector<ast::Ident> keys;
  for (uint32_t i = 0; i < 300; ++i)
    keys.push_back(ast::Ident({}, SyntaxContext(i % 7), Atom("k" + std::to_string(i)), false));
  for (const ast::Ident& k : keys) bits.add(ast::to_id(k));
  for (const ast::Ident& k : keys) EXPECT_TRUE(bits.may_hold(k)) << k.sym.str();
  uint32_t passed = 0;
  for (uint32_t i = 0; i < 1000; ++i)
    passed +=
        bits.may_hold(ast::Ident({}, SyntaxContext(i % 7), Atom("o" + std::to_string(i)), false));
  EXPECT_LT(passed, 300u);
}

}  // namespace quarn::minifier::full
