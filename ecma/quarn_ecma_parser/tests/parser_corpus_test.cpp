// Whole files: the JavaScript of real packages, and deep nesting on a thread
// with a small stack.

#include <gtest/gtest.h>

#include <pthread.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "corpus_util.h"
#include "parse_util.h"
#include "quarn/common/testing/missing_input.h"

namespace quarn::ecma::testing {
namespace {

namespace fs = std::filesystem;

// Each package's files, parsed as programs; every one must parse without errors.
TEST(Corpus, RealPackagesParse) {
  fs::path nm = node_modules();
  if (!fs::exists(nm / "lodash"))
    QUARN_SKIP_WITHOUT_INPUT() << "node_modules is absent: run npm ci in the repository root";
  struct Pkg {
    const char* dir;
    bool module;
  };
  const Pkg pkgs[] = {{"react-dom/cjs", false},
                      {"lodash", false},
                      {"three/build", true},
                      {"d3/dist", false},
                      {"typescript/lib", false}};
  size_t files = 0;
  for (const Pkg& pkg : pkgs) {
    fs::path dir = nm / pkg.dir;
    ASSERT_TRUE(fs::exists(dir)) << dir;
    for (auto& entry : fs::recursive_directory_iterator(dir)) {
      if (!entry.is_regular_file()) continue;
      std::string ext = entry.path().extension().string();
      if (ext != ".js" && ext != ".mjs" && ext != ".cjs") continue;
      std::string text = read_file(entry.path());
      auto p = parse(pkg.module || ext == ".mjs" ? Mode::Module : Mode::Program,
                     Syntax::make_es({}), text);
      EXPECT_TRUE(p->ok && p->errors.empty()) << entry.path() << ": " << p->errors;
      ++files;
    }
  }
  EXPECT_GT(files, 100u);
}

// Runs f on a thread with a 4 MiB stack, like a Node.js worker.
template <class F>
void on_small_stack(F f) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, 4 * 1024 * 1024);
  pthread_t t;
  auto trampoline = [](void* arg) -> void* {
    (*static_cast<F*>(arg))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&t, &attr, trampoline, &f), 0);
  pthread_join(t, nullptr);
  pthread_attr_destroy(&attr);
}

std::string repeat(const std::string& s, int n) {
  std::string out;
  out.reserve(s.size() * n);
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST(Corpus, DeepNestingParsesOnSmallStack) {
  constexpr int kDepth = 100000;
  struct Case {
    const char* name;
    std::string text;
  };
  const Case cases[] = {
      {"blocks", repeat("{", kDepth) + repeat("}", kDepth)},
      {"parens", repeat("(", kDepth) + "a" + repeat(")", kDepth)},
      {"arrays", repeat("[", kDepth) + repeat("]", kDepth)},
      {"objects", "x = " + repeat("{a:", kDepth) + "1" + repeat("}", kDepth)},
      {"calls", repeat("f(", kDepth) + repeat(")", kDepth)},
      {"functions", repeat("function f(){", kDepth) + repeat("}", kDepth)},
      {"if-chain", repeat("if (a) b; else ", kDepth) + "c;"},
      {"nested-if", repeat("if (a) ", kDepth) + "b;"},
      {"unary", repeat("!", kDepth) + "a"},
  };
  for (const Case& c : cases) {
    bool ok = false;
    std::string errors;
    on_small_stack([&] {
      auto p = parse(Mode::Script, Syntax::make_es({}), c.text);
      ok = p->ok;
      errors = p->errors;
    });
    EXPECT_TRUE(ok) << c.name << ": " << errors;
    EXPECT_EQ(errors, "") << c.name;
  }
}

}  // namespace
}  // namespace quarn::ecma::testing
