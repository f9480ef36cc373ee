// Deep input costs linear work in the minifier and in the minified print's
// source map: eight times the depth must cost about what eight runs of the
// small input cost. Work is counted in instructions retired by this thread in
// user space; where the processor has no such counter (virtual machines), in
// this thread's processor time, the least of a few runs. Linear is about 1,
// quadratic 8.
#include <gtest/gtest.h>
#include <linux/perf_event.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "quarn/common/file_name.h"
#include "quarn/common/hygiene.h"
#include "quarn/common/source_map.h"
#include "quarn/css/codegen/codegen.h"
#include "quarn/css/minifier/minifier.h"
#include "quarn/css/parser/parser.h"
#include "quarn/sourcemap/sourcemap.h"

namespace quarn::css {
namespace {

class WorkCounter {
 public:
  WorkCounter() {
    perf_event_attr attr{};
    attr.type = PERF_TYPE_HARDWARE;
    attr.size = sizeof(attr);
    attr.config = PERF_COUNT_HW_INSTRUCTIONS;
    attr.disabled = 1;
    attr.exclude_kernel = 1;
    attr.exclude_hv = 1;
    fd_ = static_cast<int>(syscall(SYS_perf_event_open, &attr, 0, -1, -1, 0));
  }
  ~WorkCounter() {
    if (fd_ >= 0) close(fd_);
  }
  WorkCounter(const WorkCounter&) = delete;
  WorkCounter& operator=(const WorkCounter&) = delete;
  template <class F>
  std::optional<uint64_t> count(F&& f) {
    if (fd_ < 0) {
      uint64_t best = UINT64_MAX;
      for (int i = 0; i < 5; ++i) {
        uint64_t t0 = thread_ns();
        f();
        best = std::min(best, thread_ns() - t0);
      }
      return best;
    }
    ioctl(fd_, PERF_EVENT_IOC_RESET, 0);
    ioctl(fd_, PERF_EVENT_IOC_ENABLE, 0);
    f();
    ioctl(fd_, PERF_EVENT_IOC_DISABLE, 0);
    uint64_t n = 0;
    if (read(fd_, &n, sizeof(n)) != sizeof(n)) return std::nullopt;
    return n;
  }

 private:
  static uint64_t thread_ns() {
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return static_cast<uint64_t>(u.ru_utime.tv_sec) * 1000000000u +
           static_cast<uint64_t>(u.ru_utime.tv_usec) * 1000u;
  }
  int fd_ = -1;
};

std::string repeat(std::string_view s, size_t n) {
  std::string out;
  out.reserve(s.size() * n);
  for (size_t i = 0; i < n; ++i) out += s;
  return out;
}

struct Shape {
  const char* name;
  std::string (*make)(size_t n);
};

const Shape kShapes[] = {
    {"nested calc() sums that fold",
     [](size_t n) { return "a{width:" + repeat("calc(1px + ", n) + "1px" + repeat(")", n) + "}"; }},
    {"nested calc() sums that stay",
     [](size_t n) {
       return "a{width:" + repeat("calc(var(--a) + ", n) + "1px" + repeat(")", n) + "}";
     }},
    {"nested subtractions",
     [](size_t n) {
       return "a{width:calc(" + repeat("1px - (var(--a) * 2 + ", n) + "1px" + repeat(")", n) + ")}";
     }},
    {"nested products",
     [](size_t n) {
       return "a{width:" + repeat("calc(var(--a) * ", n) + "1px" + repeat(")", n) + "}";
     }},
    // Each block's closing brace maps back to a column far from the last one.
    {"nested @supports blocks",
     [](size_t n) { return repeat("@supports (a:b){", n) + "a{b:c}" + repeat("}", n); }},
};

// Parses, minifies and prints the text with its source map, as minifyCss does.
void minify_with_map(const std::string& text) {
  Globals globals;
  auto g = GLOBALS.enter(globals);
  SourceMap cm;
  auto file = cm.new_source_file(std::make_shared<const FileName>(FileName::real("in.css")), text);
  Arena arena;
  ArenaScope scope(arena);
  std::vector<Error> errors;
  auto sheet = parse_stylesheet_text(file->text(), file->start_pos(),
                                     ParserConfig{true, false, true, false}, errors);
  ASSERT_TRUE(sheet);
  minify(*sheet);
  std::vector<SourcePosition> positions;
  std::string out = print_stylesheet(*sheet, true, &positions);
  auto map = build_css_source_map(*file, positions, "in.css", false);
  EXPECT_FALSE(out.empty());
  EXPECT_FALSE(map.tokens.empty());
}

TEST(CssMinifierGrowth, DeepInputIsLinear) {
  WorkCounter counter;
  for (const Shape& s : kShapes) {
    SCOPED_TRACE(s.name);
    std::string small = s.make(1000), large = s.make(8000);
    minify_with_map(small);  // warm caches and interned atoms
    // A loaded machine can make a linear shape come out high once; a
    // quadratic one comes out near 8 every time: the least of three decides.
    double ratio = 0;
    uint64_t a = 0, b = 0;
    for (int attempt = 0; attempt < 3 && (attempt == 0 || ratio >= 4.0); ++attempt) {
      auto small_work = counter.count([&] {
        for (int i = 0; i < 8; ++i) minify_with_map(small);
      });
      auto large_work = counter.count([&] { minify_with_map(large); });
      ASSERT_TRUE(small_work && large_work && *small_work > 0);
      double r = static_cast<double>(*large_work) / static_cast<double>(*small_work);
      if (attempt == 0 || r < ratio) ratio = r, a = *small_work, b = *large_work;
    }
    EXPECT_LT(ratio, 4.0) << a << " then " << b;
  }
}

}  // namespace
}  // namespace quarn::css
