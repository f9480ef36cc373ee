#pragma once
// The lint rules run as the chain's member through the pass-test harness;
// each diagnostic they report becomes one line: the primary span as byte
// offsets into the input, the message, then the labels, notes and
// suggestions in their order.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "quarn/common/diagnostic.h"
#include "quarn/common/handler.h"
#include "quarn/common/source_map.h"
#include "quarn/driver/main_chain.h"
#include "quarn/ecma/lints/rule.h"
#include "quarn/ecma/testing/harness.h"

namespace quarn::lints::testing {

inline std::string offsets(const SourceMap& cm, Span span) {
  CharLocation at = cm.lookup_char_pos(span.lo);
  uint32_t start = at.file ? at.file->start_pos().value : 0;
  return std::to_string(span.lo.value - start) + "-" + std::to_string(span.hi.value - start);
}

inline std::string render(const SourceMap& cm, const Diagnostic& d) {
  std::string out;
  if (d.level != Level::Error) out += "(not an error) ";
  if (d.code) out += "(with a code) ";
  auto primary = d.span.first_primary_span();
  out += (primary ? offsets(cm, *primary) : std::string("-")) + " " + std::string(d.message_text());
  for (const PrimarySpanLabel& l : d.span.span_labels)
    out += " | " + offsets(cm, l.span) + " " + l.label;
  for (const SubDiagnostic& c : d.children)
    out += std::string(" | ") + std::string(level_name(c.level)) + " " +
           (c.message.empty() ? std::string() : c.message.front().text);
  for (const CodeSuggestion& s : d.suggestions)
    for (const Substitution& sub : s.substitutions)
      for (const SubstitutionPart& part : sub.parts)
        out += " | fix " + offsets(cm, part.span) + " `" + part.snippet + "` " + s.msg;
  return out;
}

class Recorder final : public DiagnosticEmitter {
 public:
  Recorder(std::shared_ptr<SourceMap> cm, std::vector<std::string>& out)
      : cm_(std::move(cm)), out_(out) {}
  void emit(const DiagnosticBuilder& b) override { out_.push_back(render(*cm_, b.diagnostic())); }

 private:
  std::shared_ptr<SourceMap> cm_;
  std::vector<std::string>& out_;
};

inline ast::BoxedPass lint_pass() {
  return ast::BoxedPass::make(
      ast::testing::RunAsFold<driver::LintMember>(driver::LintMember{build_lint_rules({})}));
}

struct Lint {
  bool module = true;
  bool typescript = false;
};

// The lines of what the rules report for `input`; a failure of the row (the
// input does not parse) is a line of its own.
inline std::vector<std::string> lint(std::string_view input, Lint how = {}) {
  ast::testing::Harness h;
  h.module = how.module;
  if (how.typescript) h.syntax = Syntax::make_ts(TsSyntax{});
  h.read_back = false;
  std::vector<std::string> found;
  ast::testing::RowRun r = ast::testing::run_row(
      h, lint_pass, input, false,
      [&](const std::shared_ptr<SourceMap>& cm) { return std::make_unique<Recorder>(cm, found); });
  if (!r.failure.empty()) found.push_back("row failed: " + r.failure);
  return found;
}

struct Case {
  std::string_view input;
  std::vector<std::string> expected;
  Lint how{};
};

inline void check_cases(const std::vector<Case>& cases) {
  for (const Case& c : cases) EXPECT_EQ(lint(c.input, c.how), c.expected) << c.input;
}

}  // namespace quarn::lints::testing
