// A long-lived compiler keeps nothing of the files it compiled: each call's
// files live in the call's own source map and leave with it.
#include <malloc.h>
#include <unistd.h>

#include <fstream>

#include "support.h"

namespace quarn::driver {
namespace {

#if defined(__SANITIZE_ADDRESS__)
// The macro is tested first and __has_feature in a nested #if, because a preprocessor without that
// feature test could not parse a line using it.
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// The first two fields of statm are the total and the resident size in pages, so 2,500 resident
// pages of 4,096 bytes give 10,240,000.
size_t resident_bytes() {
  std::ifstream statm("/proc/self/statm");
  size_t pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * static_cast<size_t>(::sysconf(_SC_PAGESIZE));
}

size_t heap_in_use() {
  return mallinfo2().uordblks;
}

TEST(CompilerMemory, ManyCompilationsThroughOneCompilerStayFlat) {
  Compiler compiler(std::make_shared<SourceMap>());
  options::Options opts =
      testing::read_options_or_fail(R"({"quarnrc": false, "sourceMaps": true})");
  // A weak pointer watches the last call's map without keeping it alive.
  std::weak_ptr<SourceMap> last_call_map;
  auto compile_one = [&](int i) {
    Globals globals;
    auto g = GLOBALS.enter(globals);
    auto cm = compiler.new_call_source_map();
    last_call_map = cm;
    // The two remainders vary the text but repeat after 97 * 89 = 8,633 files, so the number of
    // distinct sources stays bounded.
    std::string code = "// file " + std::to_string(i % 97) + "\nexport const value = compute(" +
                       std::to_string(i % 89) + ", other) + 1;\n";
    auto fm = cm->new_source_file(
        std::make_shared<const FileName>(FileName::real("/virtual/src/file.js")), code);
    Handler handler(true, false, nullptr);
    SingleThreadedComments comments;
    auto out = compiler.process_js_with_custom_pass(cm, fm, std::nullopt, handler, opts, comments,
                                                    nullptr, nullptr);
    ASSERT_TRUE(out.is_ok() && out->map) << out.error().to_string();
  };

  const int total = kSanitized ? 10'000 : 100'000;
  // Warms up one-time tables and the allocator, so the baseline below already includes them.
  for (int i = 0; i < 2'000; ++i) compile_one(i);
  size_t heap_before = heap_in_use();
  size_t rss_before = resident_bytes();
  for (int i = 0; i < total; ++i) {
    compile_one(i);
    // A fatal assertion inside the lambda returns from the lambda only; this check ends the test.
    if (::testing::Test::HasFatalFailure()) return;
  }
  size_t heap_after = heap_in_use();
  size_t rss_after = resident_bytes();

  EXPECT_TRUE(compiler.cm()->files().empty());
  EXPECT_TRUE(last_call_map.expired());
  // Under the sanitizer, which brings its own allocator, the figures are not compared. Otherwise 1
  // MiB over 100,000 files allows about 10 bytes each.
  if (!kSanitized) {
    // A retained copy of each file's text and tables alone would be over 10 MiB.
    EXPECT_LT(heap_after, heap_before + (1u << 20))
        << "heap in use grew from " << heap_before << " to " << heap_after;
    EXPECT_LT(rss_after, rss_before + (16u << 20))
        << "resident memory grew from " << rss_before << " to " << rss_after;
  }
}

}  // namespace
}  // namespace quarn::driver
