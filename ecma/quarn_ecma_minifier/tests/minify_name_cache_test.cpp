// The shared name cache: read once before the mangler names, updated once
// after with the names it gave.
// Covers: src/minifier.cpp
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "quarn/common/file_name.h"
#include "quarn/common/hygiene.h"
#include "quarn/common/source_map.h"
#include "quarn/ecma/ast/arena.h"
#include "quarn/ecma/codegen/codegen.h"
#include "quarn/ecma/minifier/minifier.h"
#include "quarn/ecma/minifier/options.h"
#include "quarn/ecma/parser/parser.h"
#include "quarn/ecma/testing/compile_scope.h"
#include "quarn/ecma/transforms/base/fixer.h"
#include "quarn/ecma/transforms/base/resolver.h"

namespace quarn::minifier {
namespace {

class CountingCache final : public NameCache {
 public:
  int reads = 0;
  int updates = 0;
  transforms::RenameMap stored;
  void read_var_names(const std::function<void(const transforms::RenameMap&)>& f) const override {
    ++const_cast<CountingCache*>(this)->reads;
    f(stored);
  }
  void update_var_names(const transforms::RenameMap& names) override {
    ++updates;
    stored = names;
  }
};

struct Mangled {
  std::string printed;
  std::vector<std::string> stored;  // "old=new", sorted
};

// Each call has globals of its own, as each minify call does.
Mangled mangle(const std::string& code, const MangleNameCache& cache) {
  ast::testing::CompileScope unit;
  ast::Program program = unit.program(code);
  Mark unresolved = unit.unresolved, top = unit.top;
  MangleOptions mangle;
  mangle.top_level = true;
  MinifyOptions options{std::nullopt, mangle};
  ExtraOptions extra{cache, unresolved, top};
  program = minify_program(std::move(program), unit.cm, nullptr, nullptr, options, extra);
  Mangled run;
  codegen::CodegenConfig cfg;
  cfg.minify = true;
  EXPECT_TRUE(codegen::print_program(cfg, nullptr, nullptr, program, run.printed).is_ok());
  if (auto* c = dynamic_cast<CountingCache*>(cache.get()))
    for (const auto& [id, name] : c->stored)
      run.stored.push_back(id.sym.to_string() + "=" + name.to_string());
  std::sort(run.stored.begin(), run.stored.end());
  return run;
}

TEST(MinifyNameCache, ReadOnceBeforeAndUpdatedOnceAfter) {
  const std::string code =
      "function outer(alpha) { var beta = alpha * 2; return function (gamma) { return beta + "
      "gamma; }; } log(outer(1)(2));";
  Mangled plain = mangle(code, nullptr);
  auto cache = std::make_shared<CountingCache>();
  Mangled first = mangle(code, cache);
  // A cache that starts empty changes nothing, and gets every name given.
  EXPECT_EQ(first.printed, plain.printed);
  EXPECT_EQ(cache->reads, 1);
  EXPECT_EQ(cache->updates, 1);
  ASSERT_EQ(first.stored.size(), 4u) << first.printed;
  for (const std::string& entry : first.stored)
    EXPECT_NE(first.printed.find(entry.substr(entry.find('=') + 1)), std::string::npos) << entry;
  // The second call reads what the first stored (the same keys, since each
  // call's marks start alike): the top-level name it holds is not named
  // again, and the cache then holds the second call's names.
  Mangled second = mangle(code, cache);
  EXPECT_EQ(cache->reads, 2);
  EXPECT_EQ(cache->updates, 2);
  EXPECT_NE(second.printed.find("function outer("), std::string::npos) << second.printed;
  for (const std::string& entry : second.stored) EXPECT_NE(entry.rfind("outer=", 0), 0u) << entry;
}

}  // namespace
}  // namespace quarn::minifier
