// Parse and print time on adversarial shapes at 1x, 10x and 100x the size:
// bytes per second that stay flat across the sizes mean linear time.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "quarn/common/file_name.h"
#include "quarn/common/source_map.h"
#include "quarn/ecma/ast/arena.h"
#include "quarn/ecma/codegen/codegen.h"
#include "quarn/ecma/parser/parser.h"

using namespace quarn;

namespace {

std::string repeat(std::string_view s, int64_t n) {
  std::string out;
  out.reserve(s.size() * static_cast<size_t>(n));
  for (int64_t i = 0; i < n; ++i) out += s;
  return out;
}

std::string nested_labels(int64_t n) {
  std::string out;
  for (int64_t i = 0; i < n; ++i) out += "l" + std::to_string(i) + ":";
  return out + ";";
}

struct Shape {
  const char* name;
  bool ts;
  bool jsx;
  std::string (*make)(int64_t n);
};

const Shape kShapes[] = {
    // Each "(" may open an arrow's parameters; none does.
    {"paren_arrow_candidates", false, false,
     [](int64_t n) { return repeat("(", n) + "a" + repeat(")", n) + ";"; }},
    // Unclosed: every candidate fails at the end of input.
    {"unclosed_parens", false, false, [](int64_t n) { return repeat("((", n) + "a"; }},
    {"comma_arrow_candidates", false, false,
     [](int64_t n) { return repeat("(a, ", n) + "a" + repeat(")", n) + ";"; }},
    {"nested_arrows", false, false, [](int64_t n) { return repeat("(a) => ", n) + "a;"; }},
    {"async_call_candidates", false, false,
     [](int64_t n) { return repeat("async(", n) + repeat(")", n) + ";"; }},
    {"arrays_as_patterns", false, false,
     [](int64_t n) { return repeat("[", n) + repeat("]", n) + " = a;"; }},
    {"objects", false, false,
     [](int64_t n) { return "x = " + repeat("{a:", n) + "1" + repeat("}", n) + ";"; }},
    {"less_than_chain_js", false, false, [](int64_t n) { return "a" + repeat(" < b", n) + ";"; }},
    // In TypeScript every "<" may open type arguments of a call.
    {"less_than_chain_ts", true, false, [](int64_t n) { return "a" + repeat(" < b", n) + ";"; }},
    {"generic_call_candidates_ts", true, false,
     [](int64_t n) { return "f" + repeat("<a", n) + repeat(">", n) + "();"; }},
    {"arrow_generics_ts", true, false,
     [](int64_t n) { return repeat("(a: <T>(", n) + repeat(") => T) => a", n) + ";"; }},
    // In TSX each level may be a generic arrow, an element or neither; the
    // file ends inside all of them.
    {"unclosed_arrow_or_element_tsx", true, true,
     [](int64_t n) { return "x = " + repeat("(<T>(x: any= ", n); }},
    // Attempts that fail only at the end of input, nested in each other.
    {"unclosed_generic_arrows_ts", true, false,
     [](int64_t n) { return "x = " + repeat("<T>(x = ", n); }},
    {"type_args_before_long_tail_ts", true, false,
     [](int64_t n) { return repeat("i<({[", n / 10) + repeat("[", n); }},
    {"jsx_elements", false, true,
     [](int64_t n) { return "x = " + repeat("<a>", n) + repeat("</a>", n) + ";"; }},
    {"template_substitutions", false, false,
     [](int64_t n) { return repeat("`${", n) + "a" + repeat("}`", n) + ";"; }},
    // Speculative parses after many literals with trailing commas: a
    // checkpoint must not copy what the literals recorded.
    {"trailing_commas_then_type_args_ts", true, false,
     [](int64_t n) { return repeat("export const x = make<number>({a: 1, b: [1, 2,],});\n", n); }},
    {"trailing_commas_then_less_than_ts", true, false,
     [](int64_t n) { return repeat("[a,]; y < z;\n", n); }},
    // Declarations named by a contextual word are read under a checkpoint,
    // nested here.
    {"nested_enums_ts", true, false,
     [](int64_t n) {
       return "enum E{A=" + repeat("(function(){enum E{A=", n) + "1" + repeat("}})()", n) + "}";
     }},
    {"nested_abstract_classes_ts", true, false,
     [](int64_t n) { return repeat("abstract class A{m(){", n) + repeat("}}", n); }},
    // Every label is checked against the labels it is nested in.
    {"nested_distinct_labels", false, false, nested_labels},
    {"nested_distinct_labels_ts", true, false, nested_labels},
};

void run_shape(benchmark::State& state, const Shape& shape) {
  std::string text = shape.make(state.range(0));
  SourceMap cm;
  auto file = cm.new_source_file(std::make_shared<const FileName>(FileName::real("bench")), text);
  Syntax syntax;
  if (shape.ts) {
    TsSyntax s;
    s.tsx = shape.jsx;
    syntax = Syntax::make_ts(s);
  } else {
    EsSyntax s;
    s.jsx = shape.jsx;
    syntax = Syntax::make_es(s);
  }
  codegen::CodegenConfig cfg;
  cfg.minify = true;
  bool parsed = false;
  for (auto _ : state) {
    ast::Arena arena;
    ast::ArenaScope scope(arena);
    std::vector<ecma::ParseError> errors;
    auto program = ecma::parse_file_as_program(*file, syntax, EsVersion::EsNext, nullptr, errors);
    parsed = program.is_ok();
    if (parsed) {
      std::string out;
      auto printed = codegen::print_program(cfg, &cm, nullptr, program.value(), out);
      benchmark::DoNotOptimize(printed);
      benchmark::DoNotOptimize(out.data());
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
  state.SetLabel(parsed ? "parsed and printed" : "parse error");
}

[[maybe_unused]] const bool kRegistered = [] {
  for (const Shape& s : kShapes)
    benchmark::RegisterBenchmark(s.name, [&s](benchmark::State& st) { run_shape(st, s); })
        ->Arg(1000)
        ->Arg(10000)
        ->Arg(100000)
        ->Unit(benchmark::kMillisecond);
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
