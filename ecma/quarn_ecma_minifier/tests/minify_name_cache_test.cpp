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
  Globals globals;
  auto guard = GLOBALS.enter(globals);
  ast::Arena arena;
  ast::ArenaScope scope(arena);
  SourceMap cm;
  SourceFilePtr fm = cm.new_source_file_named(FileName::anon(), code);
  std::vector<ecma::ParseError> errors;
  auto parsed =
      ecma::parse_file_as_program(*fm, Syntax::make_es({}), EsVersion::EsNext, nullptr, errors);
  EXPECT_TRUE(parsed.is_ok());
  ast::Program program = std::move(parsed).value();
  transforms::fix_program(program, nullptr, true, false);
  Mark unresolved = Mark::make(), top = Mark::make();
  transforms::resolver(unresolved, top, false).visit_mut_program(program);
  MangleOptions mangle;
  mangle.top_level = true;
  MinifyOptions options{std::nullopt, mangle};
  ExtraOptions extra{cache, unresolved, top};
  program = minify_program(std::move(program), cm, nullptr, nullptr, options, extra);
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
