// Real code: hygiene over a program no pass has touched changes nothing (it
// prints as parsed) and leaves every identifier with the empty context.

#include <gtest/gtest.h>

#include "corpus_util.h"
#include "quarn/common/stack_guard.h"
#include "quarn/common/testing/missing_input.h"
#include "quarn/ecma/transforms/base/hygiene.h"
#include "quarn/ecma/visit/visit.h"

namespace quarn::transforms::testing {
namespace {

struct Contexts : ast::Visit {
  size_t idents = 0, marked = 0;
  void visit_ident(const ast::Ident& n) override {
    ++idents;
    if (!n.ctxt.is_empty()) ++marked;
  }
};

// The first line that differs, as it was and as it is.
std::string first_difference(const std::string& a, const std::string& b) {
  size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  auto line = [&](const std::string& s) {
    size_t from = s.rfind('\n', i == 0 ? 0 : i - 1);
    from = from == std::string::npos ? 0 : from + 1;
    size_t to = s.find('\n', i);
    return s.substr(from, std::min(to, from + 200) - from);
  };
  return "\n  was: " + line(a) + "\n  now: " + line(b);
}

TEST(HygieneCorpus, UntouchedProgramsPrintAsParsed) {
  std::vector<CorpusFile> files = corpus_files();
  if (files.empty())
    QUARN_SKIP_WITHOUT_INPUT() << "node_modules is absent: run npm ci in the repository root";
#if defined(QUARN_ADDRESS_SANITIZER)
  const size_t stride = 40;  // sanitizer builds check a sample
#else
  const size_t stride = 1;
#endif
  size_t checked = 0, idents = 0;
  for (size_t i = 0; i < files.size(); i += stride) {
    const CorpusFile& f = files[i];
    std::unique_ptr<CorpusProgram> c = load(f);
    ASSERT_TRUE(c->ok) << f.path;
    auto g = GLOBALS.enter(c->globals);
    ast::ArenaScope scope(c->arena);
    HygienePass pass = hygiene_pass_with_config(RenameConfig{c->top_level_mark, false, false});
    pass.visit_mut_program(c->program);
    std::string printed = print_readable(c->program);
    EXPECT_TRUE(printed == c->parsed_print)
        << f.path << " changed: " << first_difference(c->parsed_print, printed);
    Contexts contexts;
    contexts.visit_program(c->program);
    EXPECT_EQ(contexts.marked, 0u) << f.path;
    idents += contexts.idents;
    ++checked;
  }
  EXPECT_GT(checked, 300u / stride);
  std::printf("hygiene left %zu files (%zu identifiers) unchanged\n", checked, idents);
}

}  // namespace
}  // namespace quarn::transforms::testing
