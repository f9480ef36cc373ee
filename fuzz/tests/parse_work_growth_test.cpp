// Shapes whose parse once took quadratic time: eight times the input must cost
// about what eight parses of the small input cost. Work is counted in
// instructions retired by this thread in user space, nearly the same in every
// run; where the processor has no such counter (virtual machines), in this
// thread's processor time, the least of a few runs. Comparing like amounts of
// work keeps the clock's granularity and the machine's load out of the ratio:
// linear is about 1, quadratic 8.
#include <gtest/gtest.h>
#include <linux/perf_event.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "quarn/common/file_name.h"
#include "quarn/common/source_map.h"
#include "quarn/ecma/ast/arena.h"
#include "quarn/ecma/parser/parser.h"
#include "robust_support.h"

namespace quarn::robustness {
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
  // User time only: page faults of fresh memory are not the parser's work.
  static uint64_t thread_ns() {
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return static_cast<uint64_t>(u.ru_utime.tv_sec) * 1000000000u +
           static_cast<uint64_t>(u.ru_utime.tv_usec) * 1000u;
  }
  int fd_ = -1;
};

enum class Lang { Js, Ts, Tsx };

struct Shape {
  const char* name;
  Lang lang;
  std::string (*make)(size_t n);
  bool has_errors = false;
};

std::string nested_labels(size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) out += "l" + std::to_string(i) + ":";
  return out + ";";
}

const Shape kShapes[] = {
    {"nested distinct labels", Lang::Js, nested_labels},
    {"nested distinct labels (ts)", Lang::Ts, nested_labels},
    // Every level may start a generic arrow, a JSX element or neither, and the
    // file ends inside all of them: each attempt fails once.
    {"unclosed generic arrows or elements (tsx)", Lang::Tsx,
     [](size_t n) { return "x = " + testing::repeat("(<T>(x: any= ", n / 4); }, true},
    // Attempts that fail only at the end, nested: each enclosing attempt would
    // read the rest again.
    {"unclosed generic arrows (ts)", Lang::Ts,
     [](size_t n) { return "x = " + testing::repeat("<T>(x = ", n / 8); }, true},
    {"type arguments before a long tail (ts)", Lang::Ts,
     [](size_t n) { return testing::repeat("i<({[", n / 20) + testing::repeat("[", n / 2); }, true},
};

// Parses the text as a program; the tree is freed with its arena.
void parse(const std::string& text, const Shape& shape) {
  SourceMap cm;
  auto file = cm.new_source_file(std::make_shared<const FileName>(FileName::real("in")), text);
  ast::Arena arena;
  ast::ArenaScope scope(arena);
  std::vector<ecma::ParseError> errors;
  TsSyntax tsx;
  tsx.tsx = true;
  Syntax syntax = shape.lang == Lang::Js   ? Syntax::make_es({})
                  : shape.lang == Lang::Ts ? Syntax::make_ts({})
                                           : Syntax::make_ts(tsx);
  auto r = ecma::parse_file_as_program(*file, syntax, EsVersion::EsNext, nullptr, errors);
  EXPECT_EQ(r.is_ok() && errors.empty(), !shape.has_errors);
}

TEST(ParseGrowth, QuadraticShapesAreLinear) {
  WorkCounter counter;
  for (const Shape& s : kShapes) {
    SCOPED_TRACE(s.name);
    std::string small = s.make(10000), large = s.make(80000);
    parse(small, s);  // warm caches and interned atoms
    // Timed on a loaded machine a linear shape can come out high once; a
    // quadratic one comes out near 8 every time, so the least of three
    // measurements decides.
    double ratio = 0;
    uint64_t a = 0, b = 0;
    for (int attempt = 0; attempt < 3 && (attempt == 0 || ratio >= 4.0); ++attempt) {
      auto small_work = counter.count([&] {
        for (int i = 0; i < 8; ++i) parse(small, s);
      });
      auto large_work = counter.count([&] { parse(large, s); });
      ASSERT_TRUE(small_work && large_work && *small_work > 0);
      double r = static_cast<double>(*large_work) / static_cast<double>(*small_work);
      if (attempt == 0 || r < ratio) ratio = r, a = *small_work, b = *large_work;
    }
    // Linear is about 1 (the longer labels' digits and a larger working set
    // add a little); quadratic would be 8.
    EXPECT_LT(ratio, 4.0) << a << " then " << b;
  }
}

}  // namespace
}  // namespace quarn::robustness
