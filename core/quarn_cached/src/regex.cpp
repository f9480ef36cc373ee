// Compiles and matches regular expressions through PCRE2 and keeps the compiled ones in a sharded,
// process-wide cache. Lookups go to the cache, which calls Regex::compile on a miss. The matching
// methods all go through Regex::run, which makes new match data for each call, so threads sharing
// a Regex only read it. A Captures refers to its Regex and to the subject's bytes without owning
// them, so both must outlive it. The width macro has to come before pcre2.h, where it selects the
// 8-bit functions behind the plain names.
#define PCRE2_CODE_UNIT_WIDTH 8
#include "quarn/cached/regex.h"

#include <pcre2.h>

#include <bit>
#include <mutex>
#include <shared_mutex>
#include <thread>

#include <absl/container/flat_hash_map.h>
#include <absl/hash/hash.h>

#include "quarn/common/internal_error.h"

namespace quarn {

namespace {

constexpr size_t kUnset = static_cast<size_t>(-1);

// Owns the result block of one match. It is sized from the pattern, so there is an offset pair for
// each group.
struct MatchData {
  pcre2_match_data* data;
  explicit MatchData(const pcre2_code* code)
      : data(pcre2_match_data_create_from_pattern(code, nullptr)) {
    if (data == nullptr) internal_error("out of memory for regex match data");
  }
  ~MatchData() { pcre2_match_data_free(data); }
};

std::string engine_message(int code) {
  PCRE2_UCHAR buf[256];
  int n = pcre2_get_error_message(code, buf, sizeof buf);
  return n < 0 ? "unknown regex engine error " + std::to_string(code)
               : std::string(reinterpret_cast<const char*>(buf), static_cast<size_t>(n));
}

}  // namespace

// A group that matched the empty string still has a range, with equal ends; only an unset or
// out-of-range group gives none.
std::optional<std::pair<size_t, size_t>> Captures::range(size_t index) const {
  if (index >= ranges_.size() || ranges_[index].first == kUnset) return std::nullopt;
  return ranges_[index];
}

std::optional<std::string_view> Captures::get(size_t index) const {
  auto r = range(index);
  if (!r) return std::nullopt;
  return subject_.substr(r->first, r->second - r->first);
}

std::optional<std::string_view> Captures::name(std::string_view group) const {
  auto index = regex_->group_index(group);
  if (!index) return std::nullopt;
  return get(*index);
}

Regex::Regex(std::string pattern, pcre2_real_code_8* code)
    : pattern_(std::move(pattern)), code_(code) {
  uint32_t n = 0;
  pcre2_pattern_info(code_, PCRE2_INFO_CAPTURECOUNT, &n);
  // PCRE2's count leaves out the whole match, hence the one added: three groups in the pattern
  // give 4.
  group_count_ = n + 1;
}

Regex::~Regex() {
  pcre2_code_free(code_);
}

Result<std::shared_ptr<const Regex>, Error> Regex::compile(std::string_view pattern) {
  int error = 0;
  PCRE2_SIZE offset = 0;
  // PCRE2_MATCH_INVALID_UTF lets a subject with broken bytes be searched around them instead of
  // failing the call. The offset reported on failure counts bytes into the pattern.
  pcre2_code* code =
      pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                    PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF, &error, &offset, nullptr);
  if (code == nullptr) {
    return Err{Error("failed to parse `" + std::string(pattern) + "` as regex",
                     Error(engine_message(error) + " at offset " + std::to_string(offset)))};
  }
  // Without JIT support the interpreter still matches correctly.
  pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
  // The constructor is private, so make_shared cannot reach it. The Regex takes over the code and
  // frees it in its destructor. JIT compilation comes before this point, while no other thread can
  // hold the code.
  return std::shared_ptr<const Regex>(new Regex(std::string(pattern), code));
}

std::optional<size_t> Regex::group_index(std::string_view name) const {
  // The lookup needs a NUL-terminated name, which a string_view does not promise.
  std::string n(name);
  int index = pcre2_substring_number_from_name(code_, reinterpret_cast<PCRE2_SPTR>(n.c_str()));
  // Negative for an unknown name, and also for one that several groups share.
  if (index < 0) return std::nullopt;
  return static_cast<size_t>(index);
}

int Regex::run(std::string_view subject, size_t start, Captures* out,
               std::pair<size_t, size_t>* whole) const {
  // A start equal to the size is allowed, so an empty match at the very end can be found.
  if (start > subject.size()) return PCRE2_ERROR_NOMATCH;
  MatchData md(code_);
  // The whole subject is passed with an offset, not a cut-off tail, so \b and lookbehind see the
  // text before the start, ^ does not match at the offset, and results count from the subject's
  // beginning.
  int rc = pcre2_match(code_, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), start,
                       0, md.data, nullptr);
  if (rc < 0) return rc;
  PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md.data);
  if (whole) *whole = {ov[0], ov[1]};
  if (out) {
    out->regex_ = this;
    out->subject_ = subject;
    out->ranges_.assign(group_count_, {kUnset, kUnset});
    uint32_t pairs = pcre2_get_ovector_count(md.data);
    for (size_t i = 0; i < group_count_ && i < pairs; ++i)
      if (ov[2 * i] != PCRE2_UNSET) out->ranges_[i] = {ov[2 * i], ov[2 * i + 1]};
  }
  return rc;
}

bool Regex::is_match(std::string_view subject) const {
  return run(subject, 0, nullptr, nullptr) >= 0;
}

std::optional<std::pair<size_t, size_t>> Regex::find(std::string_view subject, size_t start) const {
  std::pair<size_t, size_t> whole;
  if (run(subject, start, nullptr, &whole) < 0) return std::nullopt;
  return whole;
}

std::optional<Captures> Regex::captures(std::string_view subject, size_t start) const {
  Captures c;
  if (run(subject, start, &c, nullptr) < 0) return std::nullopt;
  return c;
}

namespace {

class RegexCache {
 public:
  RegexCache() {
    size_t cpus = std::thread::hardware_concurrency();
    if (cpus == 0) cpus = 1;
    // A power of two, as the mask in get requires: 6 CPUs give 24, rounded up to 32 shards.
    shard_count_ = std::max<size_t>(2, std::bit_ceil(4 * cpus));
    shards_ = std::make_unique<Shard[]>(shard_count_);
  }

  Result<std::shared_ptr<const Regex>, Error> get(std::string_view pattern) {
    size_t hash = absl::Hash<std::string_view>()(pattern);
    // With 32 shards, a hash of 4736 shifted by 7 is 37, and the mask makes that shard 5.
    Shard& shard = shards_[(hash >> 7) & (shard_count_ - 1)];
    {
      // Hits share the lock. It is released before compiling, so a slow pattern does not hold up
      // its shard and the exclusive lock below can be taken.
      std::shared_lock lock(shard.lock);
      auto it = shard.map.find(absl::string_view(pattern.data(), pattern.size()));
      if (it != shard.map.end()) return it->second;
    }
    auto compiled = Regex::compile(pattern);
    if (!compiled) return compiled;
    std::unique_lock lock(shard.lock);
    // Threads that miss together may each compile the pattern; the last to store wins, and the
    // others' expressions live on through their shared pointers. Entries are not evicted, so the
    // map grows with the number of distinct patterns.
    shard.map.insert_or_assign(std::string(pattern), *compiled);
    return compiled;
  }

 private:
  struct Shard {
    std::shared_mutex lock;
    absl::flat_hash_map<std::string, std::shared_ptr<const Regex>> map;
  };
  size_t shard_count_;
  std::unique_ptr<Shard[]> shards_;
};

RegexCache& cache() {
  // Never deleted, so code running during static destruction can still use it.
  static RegexCache* instance = new RegexCache();  // lives for the process
  return *instance;
}

}  // namespace

Result<std::shared_ptr<const Regex>, Error> get_or_compile_regex(std::string_view pattern) {
  return cache().get(pattern);
}

std::shared_ptr<const Regex> cached_regex(std::string_view pattern) {
  auto r = get_or_compile_regex(pattern);
  if (!r) internal_error(r.error().to_string());
  return *r;
}

}  // namespace quarn
