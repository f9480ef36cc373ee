// A long-running host (a build tool's watch mode) compiles fresh texts for
// days: every text a call is the first to intern is freed with the call, so
// neither the process-wide atom table nor the sessions grow.
#include <gtest/gtest.h>

#include <string>

#include "quarn/common/atom.h"
#include "quarn/plugins_core/registry.h"
#include "quarn/plugins_core/transform.h"

namespace quarn::plugins {
namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int kScale = 10;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr int kScale = 10;
#else
constexpr int kScale = 1;
#endif
#else
constexpr int kScale = 1;
#endif

uint32_t make_compiler(std::string_view json = "{}") {
  auto options = options::read_options(json);
  EXPECT_TRUE(options.is_ok());
  uint32_t id = take_compiler_id();
  register_compiler(id, std::move(options).value(), ExtensionOptions{});
  return id;
}

// About 100 KB that no earlier call had: names, strings, templates, numbers,
// regular expressions, comments, JSX text and attributes.
std::string fresh_file(int k) {
  std::string out;
  for (int i = 0; out.size() < 100 * 1024; ++i) {
    std::string t = std::to_string(k) + "_" + std::to_string(i);
    out += "export const n_" + t + " = \"s_" + t + "\" + `t_" + t + "` + " + std::to_string(k) +
           "." + std::to_string(i) + "1 + /r_" + t + "/g.source; // c_" + t + "\n/* b_" + t +
           " */ export const j_" + t + " = <div title=\"a_" + t + "\">x_" + t + "</div>;\n";
  }
  return out;
}

std::string fresh_names(int k) {
  std::string out;
  for (int i = 0; i < 50; ++i) {
    std::string t = std::to_string(k) + "_" + std::to_string(i);
    out += "let v" + t + " = w" + t + ";";
  }
  return out;
}

struct Loop {
  const char* label;
  const char* file;
  std::string (*code)(int);
  int rounds;
} kLoops[] = {
    {"compilations of 100 KB of fresh text", "/src/a.tsx", fresh_file, 100 / kScale},
    {"calls with 50 fresh names", "/src/a.js", fresh_names, 20000 / kScale},
};

TEST(AtomMemory, FreshTextsDoNotStayAfterTheirCall) {
  uint32_t id = make_compiler();
  for (const Loop& loop : kLoops) {
    // One call first, for the texts every call makes (keywords, helpers).
    ASSERT_TRUE(run_transform({loop.code(1 << 30), loop.file, std::nullopt, id}).is_ok());
    std::size_t table = process_atom_count();
    std::size_t live = live_session_atoms();
    for (int k = 0; k < loop.rounds; ++k) {
      auto out = run_transform({loop.code(k), loop.file, std::nullopt, id});
      ASSERT_TRUE(out.is_ok()) << loop.label << ": " << out.error().message;
    }
    // Before, each fresh text stayed: 2,000 such files grew the process by
    // 200 MB, 100,000 such calls by 240 MB.
    EXPECT_EQ(process_atom_count(), table) << loop.label;
    EXPECT_EQ(live_session_atoms(), live) << loop.label;
  }
  release_compiler(id);
}

// The parsed helpers are kept for the process: a second call that lowers
// classes reads the first one's helper statements, whose names must not have
// died with the first call's atoms.
TEST(AtomMemory, HelpersKeptForTheProcessOutliveTheCallThatParsedThem) {
  const std::string code =
      "class A { #x = 1; static s = 2; get x() { return this.#x; } m() { return 1; } }\n"
      "class B extends A { constructor() { super(); this.y = super.m(); } static { B.t = 3; } }\n"
      "export const b = new B();\n";
  for (const char* external : {"false", "true"}) {
    uint32_t id = make_compiler(std::string(R"({"jsc": {"target": "es5", "externalHelpers": )") +
                                external + "}}");
    std::string first;
    for (int round = 0; round < 3; ++round) {
      auto out = run_transform({code, "/src/classes.js", std::nullopt, id});
      ASSERT_TRUE(out.is_ok()) << out.error().message;
      EXPECT_NE(out->code.find("_class_call_check"), std::string::npos) << out->code;
      EXPECT_EQ(out->code.find("class B"), std::string::npos) << out->code;
      if (round == 0) first = out->code;
      EXPECT_EQ(out->code, first) << "external helpers: " << external;
    }
    release_compiler(id);
  }
}

}  // namespace
}  // namespace quarn::plugins
