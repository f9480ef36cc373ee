// The text report of a file with thousands of errors on one line grows no
// faster than the input: each excerpt shows a window of the line, and past the
// limit reports are only counted.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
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
#include "robust_support.h"

namespace quarn::robustness {
namespace {

struct Report {
  size_t errors = 0;
  std::string text;
};

// Parses the text as a module and renders its errors as a compilation would.
Report report_of(const std::string& text, size_t max_reports) {
  auto cm = std::make_shared<SourceMap>();
  auto file = cm->new_source_file(std::make_shared<const FileName>(FileName::real("in.js")), text);
  auto buffer = std::make_shared<SharedTextBuffer>();
  Handler handler(true, false,
                  std::make_unique<TextReportEmitter>(make_graphical_reporter(ColourMode::Never),
                                                      cm, buffer, false, max_reports));
  ast::Arena arena;
  ast::ArenaScope scope(arena);
  std::vector<ecma::ParseError> errors;
  auto r =
      ecma::parse_file_as_module(*file, Syntax::make_es({}), EsVersion::EsNext, nullptr, errors);
  if (!r) errors.push_back(std::move(r).error());
  Report out;
  out.errors = errors.size();
  for (ecma::ParseError& e : errors) ecma::error_into_diagnostic(std::move(e), handler).emit();
  out.text = buffer->take();
  handler.finish();
  return out;
}

// One legacy octal escape per array element: an error each in a module.
std::string octal_escapes(size_t n) {
  return "x=[" + testing::repeat("'\\01',", n) + "];";
}

TEST(DiagnosticsGrowth, ManyErrorsOnOneLineGiveABoundedReport) {
  Report small = report_of(octal_escapes(2000), kMaxRenderedReports);
  Report large = report_of(octal_escapes(16000), kMaxRenderedReports);
  EXPECT_EQ(small.errors, 2000u);
  EXPECT_EQ(large.errors, 16000u);
  EXPECT_TRUE(large.text.ends_with("\nand 15900 more errors\n"));
  // Only the count's digits differ.
  EXPECT_LE(large.text.size(), small.text.size() + 2);
  EXPECT_LT(large.text.size(), 100u * 1024);
}

TEST(DiagnosticsGrowth, EachReportOfALongLineHasABoundedSize) {
  constexpr size_t kAll = std::numeric_limits<size_t>::max();
  Report small = report_of(octal_escapes(1000), kAll);
  Report large = report_of(octal_escapes(4000), kAll);
  ASSERT_EQ(large.errors, 4 * small.errors);
  // Four times the errors, four times the text (whole lines would make it 16).
  EXPECT_LT(static_cast<double>(large.text.size()) / static_cast<double>(small.text.size()), 4.4);
  EXPECT_LT(large.text.size() / large.errors, 1024u);
}

}  // namespace
}  // namespace quarn::robustness
