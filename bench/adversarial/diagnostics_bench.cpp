// Rendering the errors of an input with one error per element of a long line
// ("x=['\01','\01',...]" as a module), at 1x, 10x and 100x the size: bytes
// per second that stay flat mean linear time; the report's size is counted.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "quarn/common/file_name.h"
#include "quarn/common/handler.h"
#include "quarn/common/source_map.h"
#include "quarn/ecma/ast/arena.h"
#include "quarn/ecma/parser/error_diagnostic.h"
#include "quarn/ecma/parser/parser.h"
#include "quarn/error_reporters/text_report.h"

using namespace quarn;

namespace {

std::string octal_escapes(int64_t n) {
  std::string out = "x=[";
  for (int64_t i = 0; i < n; ++i) out += "'\\01',";
  return out + "];";
}

void errors_on_one_line(benchmark::State& state) {
  std::string text = octal_escapes(state.range(0));
  auto cm = std::make_shared<SourceMap>();
  auto file = cm->new_source_file(std::make_shared<const FileName>(FileName::real("bench")), text);
  size_t report_bytes = 0, errors = 0;
  for (auto _ : state) {
    auto buffer = std::make_shared<SharedTextBuffer>();
    Handler handler(true, false,
                    std::make_unique<TextReportEmitter>(make_graphical_reporter(ColourMode::Never),
                                                        cm, buffer, false));
    ast::Arena arena;
    ast::ArenaScope scope(arena);
    std::vector<ecma::ParseError> found;
    auto r =
        ecma::parse_file_as_module(*file, Syntax::make_es({}), EsVersion::EsNext, nullptr, found);
    if (!r) found.push_back(std::move(r).error());
    errors = found.size();
    for (ecma::ParseError& e : found) ecma::error_into_diagnostic(std::move(e), handler).emit();
    report_bytes = buffer->take().size();
    handler.finish();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
  state.counters["errors"] = static_cast<double>(errors);
  state.counters["report_bytes"] = static_cast<double>(report_bytes);
}

BENCHMARK(errors_on_one_line)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
