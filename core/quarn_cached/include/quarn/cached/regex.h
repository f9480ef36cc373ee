#pragma once
// The system's one regular-expression engine: PCRE2 in UTF and UCP mode (so
// \d, \s, \w and \b are Unicode-aware) with JIT compilation, and the
// process-wide cache of compiled expressions keyed by pattern text.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quarn/common/error.h"
#include "quarn/common/result.h"

struct pcre2_real_code_8;

namespace quarn {

class Regex;

// The groups of one match, as byte ranges of the subject.
class Captures {
 public:
  std::optional<std::string_view> get(size_t index) const;
  std::optional<std::string_view> name(std::string_view group) const;
  // Byte range of a group that took part in the match.
  std::optional<std::pair<size_t, size_t>> range(size_t index) const;
  size_t size() const { return ranges_.size(); }

 private:
  friend class Regex;
  const Regex* regex_ = nullptr;
  std::string_view subject_;
  std::vector<std::pair<size_t, size_t>> ranges_;  // npos for a group that did not take part
};

// An immutable compiled expression, shared read-only between threads.
class Regex {
 public:
  static Result<std::shared_ptr<const Regex>, Error> compile(std::string_view pattern);
  ~Regex();
  Regex(const Regex&) = delete;
  Regex& operator=(const Regex&) = delete;

  const std::string& pattern() const { return pattern_; }
  // Number of groups, group 0 (the whole match) included.
  size_t group_count() const { return group_count_; }
  std::optional<size_t> group_index(std::string_view name) const;

  // A subject that is not valid UTF-8 is matched as far as it is valid; an
  // engine failure (a match limit) counts as no match.
  bool is_match(std::string_view subject) const;
  std::optional<std::pair<size_t, size_t>> find(std::string_view subject, size_t start = 0) const;
  std::optional<Captures> captures(std::string_view subject, size_t start = 0) const;

 private:
  Regex(std::string pattern, pcre2_real_code_8* code);
  int run(std::string_view subject, size_t start, Captures* out,
          std::pair<size_t, size_t>* whole) const;

  std::string pattern_;
  pcre2_real_code_8* code_;
  size_t group_count_;
};

// Compiles a pattern once per process; failures are returned and never cached.
Result<std::shared_ptr<const Regex>, Error> get_or_compile_regex(std::string_view pattern);
// For the system's own fixed patterns: a failure is a broken internal assumption.
std::shared_ptr<const Regex> cached_regex(std::string_view pattern);

}  // namespace quarn
