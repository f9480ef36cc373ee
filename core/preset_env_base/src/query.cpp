// The browser-target query resolver over the embedded release data: the query
// language of browser lists ("> 0.5%", "last 2 versions", "not dead",
// "ie 11", "node >= 14" ...), answered with mobile browsers taken from their
// desktop data and unknown versions giving nothing.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <set>
#include <span>
#include <string>
#include <unordered_map>

#include "quarn/cached/regex.h"
#include "quarn/preset_env_base/lib.h"

namespace quarn::preset_env_base {

namespace {

// A release_date or usage of -1 keeps the version out of the release-date list or the usage list
// that tables() builds, so "since" and "> 0.5%" queries can't pick it up by accident.
struct AgentVersion {
  const char* version;
  int64_t release_date;  // seconds; -1 when none
  double usage;          // -1 when the data has none
  bool released;
};
struct Agent {
  const char* name;
  std::span<const AgentVersion> versions;
};
struct NodeRelease {
  const char* version;
  const char* date;
};
// The start and end texts are read by date_ms() for "maintained node versions", and major goes to
// node_query() as a version prefix.
struct NodeLine {
  const char* major;
  const char* start;
  const char* end;
};
struct ElectronRelease {
  const char* electron;
  const char* chrome;
};

#include "browsers_data.inc"

// One browser as the queries see it. The versions list holds every known version, released is its
// subset without previews, and release_dates holds just those with a recorded date. The query code
// takes a later position in a list to mean a newer version, so the order must be kept.
struct Data {
  std::string name;
  std::vector<std::string> versions;
  std::vector<std::string> released;
  std::vector<std::pair<std::string, int64_t>> release_dates;  // in version order
};

using Answer = std::vector<std::pair<std::string, std::string>>;
using Out = Result<std::vector<std::string>, Error>;

// Lookup form of the embedded arrays, built once by tables() and constant afterwards. Code below
// keeps pointers into agents, so the vector must not change after it is built.
struct Tables {
  std::vector<Data> agents;                           // in the data's order
  std::vector<std::pair<std::string, double>> usage;  // "name version" -> share
  std::vector<std::string> node_versions;
};

const Tables& tables() {
  // A function-local static is initialised once even when threads race to it. The object is never
  // deleted, so pointers into it stay valid until the process ends.
  static const Tables* t = [] {
    auto* out = new Tables();
    for (const Agent& a : kAgents) {
      Data d;
      d.name = a.name;
      for (const AgentVersion& v : a.versions) {
        d.versions.emplace_back(v.version);
        if (v.released) d.released.emplace_back(v.version);
        if (v.release_date >= 0) d.release_dates.emplace_back(v.version, v.release_date);
        if (v.usage >= 0) out->usage.emplace_back(d.name + " " + v.version, v.usage);
      }
      out->agents.push_back(std::move(d));
    }
    for (const NodeRelease& n : kNodeReleases) out->node_versions.emplace_back(n.version);
    return out;
  }();
  return *t;
}

// Exact, case-sensitive search; by_name() lowers the name and resolves aliases first. Gives
// nullptr for a name the data lacks.
const Data* raw_agent(std::string_view name) {
  for (const Data& d : tables().agents)
    if (d.name == name) return &d;
  return nullptr;
}

std::string lower(std::string_view s) {
  std::string out(s);
  // The cast to unsigned char is needed because std::tolower is undefined for negative values,
  // which bytes of non-ASCII text can have where char is signed.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// JavaScript's parseFloat: the longest decimal prefix, NaN when there is none.
double parse_float(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
  std::string num;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) num += s[i++];
  // Just one dot is taken, so "10.0-10.2" reads as 10 and "4.4.3" as 4.4. There is no exponent
  // form.
  bool digits = false, dot = false;
  for (; i < s.size(); ++i) {
    char c = s[i];
    if (std::isdigit(static_cast<unsigned char>(c))) {
      digits = true;
      num += c;
    } else if (c == '.' && !dot) {
      dot = true;
      num += c;
    } else {
      break;
    }
  }
  // Names such as "TP" or "all" end here as NaN. Every ordering comparison with NaN is false, so
  // numeric filters drop such versions without a special case.
  if (!digits) return std::nan("");
  return std::strtod(num.c_str(), nullptr);
}

// JavaScript's parseInt in base 10.
double parse_int(std::string_view s) {
  double f = parse_float(s);
  if (std::isnan(f)) return f;
  // Cutting at the first dot drops the fraction: "12.1" becomes "12" and gives 12. Text that
  // starts with a dot leaves nothing to read and gives NaN.
  size_t dot = 0;
  while (dot < s.size() && s[dot] != '.') ++dot;
  return parse_float(s.substr(0, dot));
}

// A run of decimal digits as JavaScript's parseInt reads it, capped: any
// value above `cap` gives `cap` + 1 (so a count that long takes everything).
int64_t digits_value(std::string_view s, int64_t cap) {
  int64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') break;
    v = v * 10 + (c - '0');
    // Checking after each digit keeps v no larger than cap before the next multiplication, so a
    // very long run of digits can't overflow. With a cap of 31, "99" stops at 99 and gives 32,
    // which the caller then sees as out of range.
    if (v > cap) return cap + 1;
  }
  return v;
}

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
int64_t days_from_civil(int64_t y, int64_t m, int64_t d) {
  // Counting years from March puts the leap day at the end of the year, so month lengths need no
  // leap case. For 1970-01-01 this gives y 1969, era 4, yoe 369, doy 306 and doe 135080; 4 *
  // 146097 + 135080 - 719468 is 0.
  y -= m <= 2;
  int64_t era = (y >= 0 ? y : y - 399) / 400;
  int64_t yoe = y - era * 400;
  int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// The month must be 1 to 12, since it indexes the table; the "since" query checks that before
// calling.
int64_t days_in_month(int64_t y, int64_t m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return m == 2 && leap ? 29 : kDays[m - 1];
}

// One query matched as a whole, case-insensitively. Patterns are written with
// ECMAScript's syntax; \d and \w mean ASCII here, as they do there, and the
// query text is valid UTF-8 (it comes from a JavaScript string).
class Match {
 public:
  struct Group {
    // Empty when the group took no part in the match. The matched flag tells that apart from a
    // group that matched, which str() alone can't, as it gives an empty string for an absent
    // group.
    std::optional<std::string_view> text;
    bool matched = false;
    std::string str() const { return text ? std::string(*text) : std::string(); }
  };

  // Rewrites the pattern piece by piece, then runs it and keeps the captures for operator[]. For
  // example, (\w+) becomes ([A-Za-z0-9_]+), while [\d.] becomes [0-9.] because it already stands
  // inside brackets. Other escapes pass through unchanged. Each call replaces the captures of the
  // one before.
  bool match(const std::string& subject, std::string_view pattern) {
    std::string translated = "(?i)";
    bool in_class = false;
    for (size_t i = 0; i < pattern.size(); ++i) {
      char c = pattern[i];
      if (c == '\\' && i + 1 < pattern.size()) {
        char e = pattern[++i];
        const char* ascii = e == 'd' ? "0-9" : e == 'w' ? "A-Za-z0-9_" : nullptr;
        if (!ascii)
          (translated += '\\') += e;
        else if (in_class)
          translated += ascii;
        else
          ((translated += '[') += ascii) += ']';
      } else if (c == '[' || c == ']') {
        in_class = c == '[';
        translated += c;
      } else if (c == '$' && i + 1 == pattern.size()) {
        translated += "\\z";
      } else {
        translated += c;
      }
    }
    captures_ = cached_regex(translated)->captures(subject);
    return captures_.has_value();
  }

  // Call this only after match() returned true, because it dereferences the stored captures
  // unchecked.
  Group operator[](int i) const {
    auto t = captures_->get(static_cast<size_t>(i));
    return Group{t, t.has_value()};
  }

 private:
  std::optional<Captures> captures_;
};

// Evaluates one query text against the tables. It holds the current time and a cache of derived
// mobile browsers; pointers that by_name() returns may lead into that cache, so they must not
// outlive the resolver.
class Resolver {
 public:
  explicit Resolver(double now_ms) : now_ms_(now_ms) {}

  // Folds the parts from left to right into one list, with no precedence between "and" and "or".
  // Duplicates may remain in the list, and the free resolve() below removes them. It is re-entered
  // by "defaults" and "dead", each call working on a list of its own.
  Out resolve(const std::string& text) {
    std::vector<std::pair<bool, std::string>> parts;  // (and, query)
    split(text, parts);
    std::vector<std::string> result;
    for (size_t index = 0; index < parts.size(); ++index) {
      auto [is_and, selection] = parts[index];
      bool exclude = false;
      // An exclusion needs something to take away from, so it can't come first. "not dead" alone
      // is an error, while "> 1%, not dead" works.
      if (selection.size() >= 4 && lower(selection.substr(0, 4)) == "not ") {
        if (index == 0)
          return Err{Error("Write any browsers query (for instance, `defaults`) before `" +
                           selection + "`")};
        exclude = true;
        selection = selection.substr(4);
      }
      auto picked = select(selection);
      if (!picked.is_ok()) {
        // The message names the query as written.
        if (exclude && picked.error().message.starts_with("Unknown browser query `"))
          return Err{Error("Unknown browser query `not " + selection +
                           "`. Maybe you are using old Browserslist or made typo in query.")};
        return picked;
      }
      std::vector<std::string> array = std::move(picked).value();
      // A version of "0" stands for the first version listed for that browser. The replacement
      // comes before the set is built, so that both sides of a later "and" or "not" compare the
      // same final names.
      for (std::string& j : array) {
        auto sp = j.find(' ');
        if (sp != std::string::npos && j.substr(sp + 1) == "0") {
          if (const Data* d = by_name(j.substr(0, sp)); d && !d->versions.empty())
            j = j.substr(0, sp) + " " + d->versions.front();
        }
      }
      std::set<std::string> in(array.begin(), array.end());
      if (is_and) {
        // The count is 0 or 1, so one comparison serves both cases: "and x" erases items missing
        // from the set (0 == false), and "and not x" erases items found in it (1 == true).
        std::erase_if(result, [&](const std::string& j) { return in.count(j) == exclude; });
      } else if (exclude) {
        std::erase_if(result, [&](const std::string& j) { return in.count(j) != 0; });
      } else {
        result.insert(result.end(), array.begin(), array.end());
      }
    }
    return result;
  }

 private:
  // Splits at "," and " or " (either) and " and " (both), left to right. The
  // engine matches without recursing per character, so a long query is fine.
  static void split(const std::string& text, std::vector<std::pair<bool, std::string>>& parts) {
    // The third group alone marks "and"; the code below tests it to tell the separators apart.
    static const auto sep = cached_regex(R"((?i)(\s*,\s*)|(\s+or\s+)|(\s+and\s+))");
    // A separator describes the part after it, so the flag is carried to the next round. "a, b and
    // not c" gives (false, "a"), (false, "b"), (true, "not c"), and the first part is never an
    // "and".
    bool next_and = false;
    size_t last = 0;
    auto trim = [](std::string_view s) {
      size_t a = 0, b = s.size();
      while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
      while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
      return std::string(s.substr(a, b - a));
    };
    std::string_view all(text);
    for (size_t at = 0; at <= all.size();) {
      auto m = sep->captures(all, at);
      if (!m) break;
      auto [begin, end] = *m->range(0);
      parts.emplace_back(next_and, trim(all.substr(last, begin - last)));
      next_and = m->range(3).has_value();
      last = end;
      // An empty match cannot happen: every alternative takes a character.
      at = end > begin ? end : end + 1;
    }
    // The text after the last separator is always added, even when empty. An empty query therefore
    // yields one empty part, which select() rejects as unknown.
    parts.emplace_back(next_and, trim(all.substr(last)));
  }

  // The data of a browser, mobile browsers answered from their desktop data.
  const Data* by_name(std::string name) {
    name = lower(name);
    static const std::map<std::string, std::string> aliases = {{"fx", "firefox"},
                                                               {"ff", "firefox"},
                                                               {"ios", "ios_saf"},
                                                               {"explorer", "ie"},
                                                               {"blackberry", "bb"},
                                                               {"explorermobile", "ie_mob"},
                                                               {"operamini", "op_mini"},
                                                               {"operamobile", "op_mob"},
                                                               {"chromeandroid", "and_chr"},
                                                               {"firefoxandroid", "and_ff"},
                                                               {"ucandroid", "and_uc"},
                                                               {"qqandroid", "and_qq"}};
    if (auto a = aliases.find(name); a != aliases.end()) name = a->second;
    // The cache is keyed by the name after alias mapping, so "ChromeAndroid" and "and_chr" share
    // one entry.
    if (auto it = desktop_.find(name); it != desktop_.end()) return &it->second;
    static const std::map<std::string, std::string> desktop = {
        {"and_chr", "chrome"}, {"and_ff", "firefox"}, {"ie_mob", "ie"}, {"android", "chrome"}};
    auto d = desktop.find(name);
    if (d == desktop.end()) return raw_agent(name);
    // The tables must contain android and the desktop browsers named in the map, as the results
    // are dereferenced here without a test.
    const Data* from = raw_agent(d->second);
    Data cloned;
    // Android is a blend: its own versions from 2.x to 4.x, followed by Chrome's from 37 up to the
    // last one listed. Android's own entries come first, so the joined list still runs from old to
    // new for the "last n" queries.
    if (name == "android") {
      cloned = *raw_agent("android");
      // Accepts "2.3", "4.4" or a bare "3" or "4". The end anchor on the bare form keeps a version
      // such as "37" from matching through its first digit.
      static const auto old_android = cached_regex(R"(^(?:[2-4]\.|[34]\z))");
      auto normalize = [&](const std::vector<std::string>& own,
                           const std::vector<std::string>& chrome) {
        std::vector<std::string> out;
        for (const std::string& v : own)
          if (old_android->is_match(v)) out.push_back(v);
        double last = parse_float(chrome.back());
        for (const std::string& v : chrome)
          if (parse_float(v) >= 37 && parse_float(v) <= last) out.push_back(v);
        return out;
      };
      cloned.released = normalize(cloned.released, from->released);
      cloned.versions = normalize(cloned.versions, from->versions);
      for (const auto& rd : from->release_dates)
        if (parse_float(rd.first) >= 37) cloned.release_dates.push_back(rd);
    } else {
      cloned = *from;
    }
    // The clone carries the desktop browser's name until this line. Without it, an and_chr query
    // would answer with "chrome" entries.
    cloned.name = name;
    // An unordered_map doesn't move its elements when it grows, so pointers handed out earlier
    // stay valid when more browsers are added.
    return &desktop_.emplace(name, std::move(cloned)).first->second;
  }

  Result<const Data*, Error> check_name(const std::string& name) {
    const Data* d = by_name(name);
    if (!d) return Err{Error("Unknown browser " + name)};
    return d;
  }

  // A version the data knows, or the range that holds it.
  static std::optional<std::string> resolve_version(const Data& d, const std::string& version) {
    for (const std::string& v : d.versions)
      if (v == version) return v;
    for (const std::string& v : d.versions) {
      auto dash = v.find('-');
      if (dash == std::string::npos) continue;
      if (v.substr(0, dash) == version || v.substr(dash + 1) == version) return v;
    }
    return std::nullopt;
  }
  // A browser with a single listed version answers with it whatever version was asked for.
  // Otherwise an unknown version gives nothing, and the callers choose their own fallback.
  static std::optional<std::string> normalize_version(const Data& d, const std::string& version) {
    if (auto r = resolve_version(d, version)) return r;
    if (d.versions.size() == 1) return d.versions.front();
    return std::nullopt;
  }

  static std::vector<std::string> named(const Data& d, const std::vector<std::string>& list) {
    std::vector<std::string> out;
    for (const std::string& v : list) out.push_back(d.name + " " + v);
    return out;
  }

  static std::vector<std::string> last_n(const std::vector<std::string>& list, size_t n) {
    // Besides returning early, this keeps the iterator below from moving before the start of the
    // list, since counts may be as large as 1,000,000,001.
    if (n >= list.size()) return list;
    return {list.end() - static_cast<ptrdiff_t>(n), list.end()};
  }

  // Without a dot, find gives npos and the whole text is the major, so "TP" counts as a major of
  // its own.
  static std::string major_of(const std::string& v) { return v.substr(0, v.find('.')); }

  // The versions of the last `n` distinct majors.
  static std::vector<std::string> last_majors(const std::vector<std::string>& released, size_t n) {
    // Majors are collected in order of first appearance and only the last n are kept. For 9.0,
    // 9.1, 10.0, 11.0 and n = 2 the majors left are 10 and 11, giving 10.0 and 11.0. With n = 0
    // nothing is left.
    std::vector<std::string> majors;
    for (const std::string& v : released) {
      std::string m = major_of(v);
      if (std::find(majors.begin(), majors.end(), m) == majors.end()) majors.push_back(m);
    }
    if (majors.size() > n) majors.erase(majors.begin(), majors.end() - static_cast<ptrdiff_t>(n));
    std::vector<std::string> out;
    for (const std::string& v : released)
      if (std::find(majors.begin(), majors.end(), major_of(v)) != majors.end()) out.push_back(v);
    return out;
  }

  // Opera Mobile jumped from 12.1 to the Blink releases: the old ones count as
  // one step per Blink major in between.
  static std::vector<std::string> filter_jumps(const Data& d, std::vector<std::string> list,
                                               size_t n) {
    if (d.name != "op_mob" || d.released.empty()) return list;
    constexpr double kBlinkFirst = 14;
    // If the latest release is 80, jump is 80 - 14 + 1 = 67. Any n up to 67 then gives just the
    // newest version, and n = 68 keeps 68 + 1 - 67 = 2, reaching one version further back.
    double jump = parse_int(d.released.back()) - kBlinkFirst + 1;
    if (static_cast<double>(n) <= jump) return last_n(list, 1);
    auto keep = static_cast<size_t>(static_cast<double>(n) + 1 - jump);
    return last_n(list, keep);
  }

  double now() const {
    // A negative time means the caller gave none, and the system clock is read instead.
    if (now_ms_ >= 0) return now_ms_;
    return static_cast<double>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::system_clock::now().time_since_epoch())
                                   .count());
  }

  // Selects the dated versions released at or after the given moment, in seconds since 1970.
  // Versions without a date can never appear, and browsers derived from desktop data use the
  // desktop dates.
  std::vector<std::string> since(double seconds) {
    std::vector<std::string> out;
    for (const Data& raw : tables().agents) {
      const Data* d = by_name(raw.name);
      for (const auto& [v, date] : d->release_dates)
        if (static_cast<double>(date) >= seconds) out.push_back(d->name + " " + v);
    }
    return out;
  }

  // Here version is the bound from the query and v the candidate. The last line serves "<=", the
  // one sign left that the query patterns let through.
  static bool filter(const std::string& sign, double version, double v) {
    if (sign == ">") return v > version;
    if (sign == ">=") return v >= version;
    if (sign == "<") return v < version;
    return v <= version;
  }

  // Splits into numbers at the dots and pads to three, so "14" becomes 14, 0, 0. Parts that aren't
  // numeric count as 0, which keeps NaN out of compare_semver().
  static std::vector<double> semver(const std::string& v) {
    std::vector<double> out;
    size_t start = 0;
    while (true) {
      size_t dot = v.find('.', start);
      // When no dot is left, dot is npos and the length is larger than the text, so substr takes
      // everything that remains.
      out.push_back(parse_int(v.substr(start, dot - start)));
      if (dot == std::string::npos) break;
      start = dot + 1;
    }
    while (out.size() < 3) out.push_back(0);
    for (double& x : out)
      if (std::isnan(x)) x = 0;
    return out;
  }
  static int compare_semver(const std::vector<double>& a, const std::vector<double>& b) {
    for (size_t i = 0; i < 3; ++i) {
      if (a[i] > b[i]) return 1;
      if (a[i] < b[i]) return -1;
    }
    return 0;
  }
  // A short bound is padded, not treated as a prefix: "node <= 14" accepts 14.0.0 but not 14.17.0.
  static bool semver_filter(const std::string& sign, const std::string& version,
                            const std::string& v) {
    int c = compare_semver(semver(v), semver(version));
    if (sign == ">") return c > 0;
    if (sign == ">=") return c >= 0;
    if (sign == "<") return c < 0;
    return c <= 0;
  }

  // Prefix test on whole components. The added dots make "14" match "14.2.0" but stop "1" from
  // matching it.
  static bool versions_match(const std::string& a, const std::string& b) {
    return (a + ".").rfind(b + ".", 0) == 0;
  }

  Out node_query(const std::string& version) {
    std::string matched;
    // Later matches overwrite earlier ones, so a partial version such as "14" picks the last
    // matching release in the table. No match is an empty answer, not an error.
    for (const std::string& v : tables().node_versions)
      if (versions_match(v, version)) matched = v;
    if (matched.empty()) return std::vector<std::string>{};
    return std::vector<std::string>{"node " + matched};
  }

  // Applies pick to each browser in the data's order, going through by_name() so that mobile
  // browsers use their derived lists.
  Out all_agents(const std::function<std::vector<std::string>(const Data&)>& pick) {
    std::vector<std::string> out;
    for (const Data& raw : tables().agents) {
      const Data* d = by_name(raw.name);
      auto list = named(*d, pick(*d));
      out.insert(out.end(), list.begin(), list.end());
    }
    return out;
  }

  // Tries the query forms in turn; the first that matches answers. The order matters because \w+
  // in the generic forms also matches special words: "last 2 major versions" would otherwise look
  // for a browser called "major", and "node >= 14" for one called "node". Put a new special form
  // before the generic one that could swallow it.
  Out select(const std::string& q) {
    // Shared by all the tests below. Once one succeeds, its branch returns before another match
    // can replace the captures it reads.
    Match m;
    auto is = [&](const char* pattern) { return m.match(q, pattern); };
    // Counts past any list's length select the whole list.
    auto num = [&](int i) { return static_cast<size_t>(digits_value(m[i].str(), 1'000'000'000)); };
    if (is(R"(^last\s+(\d+)\s+major\s+versions?$)")) {
      size_t n = num(1);
      return all_agents(
          [&](const Data& d) { return filter_jumps(d, last_majors(d.released, n), n); });
    }
    if (is(R"(^last\s+(\d+)\s+versions?$)")) {
      size_t n = num(1);
      return all_agents([&](const Data& d) { return filter_jumps(d, last_n(d.released, n), n); });
    }
    // Electron queries answer with the Chrome version each release carries, so several releases
    // may give the same entry.
    if (is(R"(^last\s+(\d+)\s+electron\s+major\s+versions?$)")) {
      std::vector<std::string> keys;
      for (const ElectronRelease& e : kElectron) keys.emplace_back(e.electron);
      std::vector<std::string> out;
      for (const std::string& v : last_majors(keys, num(1)))
        out.push_back("chrome " + chrome_of(v));
      return out;
    }
    if (is(R"(^last\s+(\d+)\s+node\s+major\s+versions?$)")) {
      std::vector<std::string> out;
      for (const std::string& v : last_majors(tables().node_versions, num(1)))
        out.push_back("node " + v);
      return out;
    }
    if (is(R"(^last\s+(\d+)\s+(\w+)\s+major\s+versions?$)")) {
      auto d = check_name(m[2].str());
      if (!d.is_ok()) return Err{std::move(d).error()};
      return named(*d.value(),
                   filter_jumps(*d.value(), last_majors(d.value()->released, num(1)), num(1)));
    }
    if (is(R"(^last\s+(\d+)\s+electron\s+versions?$)")) {
      std::vector<std::string> keys;
      for (const ElectronRelease& e : kElectron) keys.emplace_back(e.electron);
      std::vector<std::string> out;
      for (const std::string& v : last_n(keys, num(1))) out.push_back("chrome " + chrome_of(v));
      return out;
    }
    if (is(R"(^last\s+(\d+)\s+node\s+versions?$)")) {
      std::vector<std::string> out;
      for (const std::string& v : last_n(tables().node_versions, num(1)))
        out.push_back("node " + v);
      return out;
    }
    if (is(R"(^last\s+(\d+)\s+(\w+)\s+versions?$)")) {
      auto d = check_name(m[2].str());
      if (!d.is_ok()) return Err{std::move(d).error()};
      return named(*d.value(),
                   filter_jumps(*d.value(), last_n(d.value()->released, num(1)), num(1)));
    }
    if (is(R"(^unreleased\s+versions$)")) {
      return all_agents([&](const Data& d) { return unreleased(d); });
    }
    // Comes before the generic form, which would take "electron" as a browser name. The answer is
    // always empty.
    if (is(R"(^unreleased\s+electron\s+versions?$)")) return std::vector<std::string>{};
    if (is(R"(^unreleased\s+(\w+)\s+versions?$)")) {
      auto d = check_name(m[1].str());
      if (!d.is_ok()) return Err{std::move(d).error()};
      return named(*d.value(), unreleased(*d.value()));
    }
    if (is(R"(^last\s+((?:\d+\.)?\d+)\s+years?$)")) {
      constexpr double kYear = 365.259641 * 24 * 60 * 60 * 1000;
      // The clock is in milliseconds and since() wants seconds, hence the division. "last 1.5
      // years" goes back about 547.9 days.
      return since((now() - parse_float(m[1].str()) * kYear) / 1000);
    }
    if (is(R"(^since (\d+)(?:-(\d+))?(?:-(\d+))?$)")) {
      // As a date of JavaScript: years 0 to 99 are 1900 to 1999, and a date
      // must exist and lie within 100,000,000 days of 1970.
      int64_t year = digits_value(m[1].str(), 1'000'000);
      // A missing month or day means 1, so "since 2015-03" starts at 2015-03-01. The caps turn an
      // oversized number into 13 or 32, which the range test below refuses.
      int64_t month = m[2].matched ? digits_value(m[2].str(), 12) : 1;
      int64_t day = m[3].matched ? digits_value(m[3].str(), 31) : 1;
      if (year <= 99) year += 1900;
      // The month test must come before days_in_month(), which indexes by it. An impossible date
      // such as February 30 becomes INT64_MAX and so fails the same limit check as a date too far
      // away.
      int64_t days = month >= 1 && month <= 12 && day >= 1 && day <= days_in_month(year, month)
                         ? days_from_civil(year, month, day)
                         : INT64_MAX;
      if (days > 100'000'000 || days < -100'000'000)
        return Err{Error("Invalid date in Browserslist query `" + q + "`")};
      return since(static_cast<double>(days) * 86400);
    }
    if (is(R"(^(>=?|<=?)\s*(\d+|\d+\.\d+|\.\d+)%$)")) {
      std::string sign = m[1].str();
      double popularity = parse_float(m[2].str());
      std::vector<std::string> out;
      // Only versions with a recorded share are in this list, and its keys use the browser names
      // and versions as the data gives them, not the derived mobile lists.
      for (const auto& [key, share] : tables().usage)
        if (filter(sign, popularity, share)) out.push_back(key);
      return out;
    }
    if (is(R"(^cover\s+(\d+|\d+\.\d+|\.\d+)%$)")) {
      double coverage = parse_float(m[1].str());
      std::vector<std::pair<std::string, double>> sorted = tables().usage;
      // A stable sort leaves equal shares in the data's order, so the answer doesn't vary between
      // runs.
      std::stable_sort(sorted.begin(), sorted.end(),
                       [](const auto& a, const auto& b) { return a.second > b.second; });
      double covered = 0;
      std::vector<std::string> out;
      for (const auto& [key, share] : sorted) {
        if (share == 0) break;
        covered += share;
        out.push_back(key);
        // The entry that reaches the goal is included. With shares 40, 30 and 20, "cover 60%"
        // takes 40 and 30, for a total of 70. "cover 0%" still takes the largest entry, if its
        // share isn't zero.
        if (covered >= coverage) break;
      }
      return out;
    }
    if (is(R"(^electron\s+([\d.]+)\s*-\s*([\d.]+)$)")) {
      double from = parse_float(m[1].str()), to = parse_float(m[2].str());
      // Both ends must be known Electron releases, and the first unknown one is reported.
      if (auto e = electron_known(m[1].str()); !e.is_ok()) return Err{std::move(e).error()};
      if (auto e = electron_known(m[2].str()); !e.is_ok()) return Err{std::move(e).error()};
      std::vector<std::string> out;
      for (const ElectronRelease& e : kElectron) {
        double v = parse_float(e.electron);
        if (v >= from && v <= to) out.push_back(std::string("chrome ") + e.chrome);
      }
      return out;
    }
    if (is(R"(^node\s+([\d.]+)\s*-\s*([\d.]+)$)")) {
      std::vector<std::string> out;
      for (const std::string& v : tables().node_versions)
        if (semver_filter(">=", m[1].str(), v) && semver_filter("<=", m[2].str(), v))
          out.push_back("node " + v);
      return out;
    }
    if (is(R"(^(\w+)\s+([\d.]+)\s*-\s*([\d.]+)$)")) {
      auto d = check_name(m[1].str());
      if (!d.is_ok()) return Err{std::move(d).error()};
      const Data& data = *d.value();
      // An end that falls in a joined range is replaced by that range: with "10.0-10.2" in the
      // data, a start of 10.2 becomes 10, so the range itself is kept. An unknown version is used
      // as typed. Unlike the comparison form below, this one also looks at unreleased versions.
      double from = parse_float(normalize_version(data, m[2].str()).value_or(m[2].str()));
      double to = parse_float(normalize_version(data, m[3].str()).value_or(m[3].str()));
      std::vector<std::string> list;
      for (const std::string& v : data.versions) {
        double p = parse_float(v);
        if (p >= from && p <= to) list.push_back(v);
      }
      return named(data, list);
    }
    if (is(R"(^electron\s*(>=?|<=?)\s*([\d.]+)$)")) {
      std::vector<std::string> out;
      double version = parse_float(m[2].str());
      for (const ElectronRelease& e : kElectron)
        if (filter(m[1].str(), version, parse_float(e.electron)))
          out.push_back(std::string("chrome ") + e.chrome);
      return out;
    }
    if (is(R"(^node\s*(>=?|<=?)\s*([\d.]+)$)")) {
      std::vector<std::string> out;
      for (const std::string& v : tables().node_versions)
        if (semver_filter(m[1].str(), m[2].str(), v)) out.push_back("node " + v);
      return out;
    }
    if (is(R"(^(\w+)\s*(>=?|<=?)\s*([\d.]+)$)")) {
      auto d = check_name(m[1].str());
      if (!d.is_ok()) return Err{std::move(d).error()};
      const Data& data = *d.value();
      std::string version = m[3].str();
      // Swaps the bound for the joined range it begins or ends, because candidates are compared by
      // the number they start with. With "10.0-10.2" in the data, "> 10.2" becomes "> 10" and
      // correctly leaves that range out.
      for (const std::string& v : data.versions) {
        auto dash = v.find('-');
        if (dash != std::string::npos &&
            (v.substr(0, dash) == version || v.substr(dash + 1) == version))
          version = v;
      }
      double parsed = parse_float(version);
      std::vector<std::string> list;
      for (const std::string& v : data.released)
        if (filter(m[2].str(), parsed, parse_float(v))) list.push_back(v);
      return named(data, list);
    }
    // A fixed answer that isn't read from the tables, so it doesn't change when the release data
    // does.
    if (is(R"(^(firefox|ff|fx)\s+esr$)")) return std::vector<std::string>{"firefox 153"};
    if (is(R"(^(operamini|op_mini)\s+all$)")) return std::vector<std::string>{"op_mini all"};
    if (is(R"(^electron\s+([\d.]+)$)")) {
      auto c = electron_known(m[1].str());
      if (!c.is_ok()) return Err{std::move(c).error()};
      return std::vector<std::string>{"chrome " + c.value()};
    }
    if (is(R"(^node\s+(\d+(\.\d+)?(\.\d+)?)$)")) return node_query(m[1].str());
    if (is(R"(^maintained\s+node\s+versions$)")) {
      std::vector<std::string> out;
      double t = now();
      for (const NodeLine& line : kNodeSchedule) {
        // Both limits are exclusive, and each line inside its window contributes one release
        // through node_query().
        if (!(t < date_ms(line.end) && t > date_ms(line.start))) continue;
        auto r = node_query(line.major);
        if (!r.is_ok()) return r;
        out.insert(out.end(), r.value().begin(), r.value().end());
      }
      return out;
    }
    if (is(R"(^phantomjs\s+1.9$)")) return std::vector<std::string>{"safari 5"};
    if (is(R"(^phantomjs\s+2.1$)")) return std::vector<std::string>{"safari 6"};
    if (is(R"(^(\w+)\s+(tp|[\d.]+)$)")) {
      std::string version = m[2].str();
      // Version names are compared case-sensitively, while the pattern accepts any case, so "tp"
      // has to be put in capitals first.
      if (lower(version) == "tp") version = "TP";
      auto d = check_name(m[1].str());
      if (!d.is_ok()) return Err{std::move(d).error()};
      const Data& data = *d.value();
      if (auto alias = normalize_version(data, version)) {
        version = *alias;
      } else {
        // A second try with the other spelling: "14" becomes "14.0", and "14.0" becomes "14". The
        // size test keeps ".0" from turning into an empty version. If this fails too, the known
        // browser gives an empty answer, whereas an unknown browser is an error.
        std::string retry = version.find('.') == std::string::npos
                                ? version + ".0"
                                : (version.size() > 2 && version.ends_with(".0")
                                       ? version.substr(0, version.size() - 2)
                                       : version);
        auto again = normalize_version(data, retry);
        if (!again) return std::vector<std::string>{};
        version = *again;
      }
      return std::vector<std::string>{data.name + " " + version};
    }
    // Runs as a complete query, so the "not dead" inside it removes entries from this list alone
    // and not from what the outer query has gathered.
    if (is(R"(^defaults$)")) return resolve("> 0.5%, last 2 versions, Firefox ESR, not dead");
    if (is(R"(^dead$)"))
      return resolve("Baidu >= 0, ie <= 11, ie_mob <= 11, bb <= 10, op_mob <= 12.1, samsung 4");
    return Err{Error("Unknown browser query `" + q +
                     "`. Maybe you are using old Browserslist or made typo in query.")};
  }

  static std::vector<std::string> unreleased(const Data& d) {
    std::vector<std::string> out;
    for (const std::string& v : d.versions)
      if (std::find(d.released.begin(), d.released.end(), v) == d.released.end()) out.push_back(v);
    return out;
  }

  // An empty string means the release is unknown; electron_known() relies on that. The text must
  // equal the table's key exactly.
  static std::string chrome_of(const std::string& electron) {
    for (const ElectronRelease& e : kElectron)
      if (e.electron == electron) return e.chrome;
    return {};
  }

  // Gives the Chrome version of an Electron release or an error naming the version as typed. "12"
  // is looked up as "12.0", and "12.0.5" loses its last part and becomes "12.0".
  static Result<std::string, Error> electron_known(const std::string& version) {
    std::string key = version;
    // Electron releases are keyed by major and minor.
    auto dots = std::count(key.begin(), key.end(), '.');
    if (dots == 0) key += ".0";
    if (dots == 2) key = key.substr(0, key.rfind('.'));
    std::string c = chrome_of(key);
    if (c.empty()) return Err{Error("Unknown version " + version + " of electron")};
    return c;
  }

  static double date_ms(const char* text) {
    int y = 0;
    // Month and day start at 1 because sscanf leaves them untouched when the text is shorter, so a
    // bare year means its first of January. The result is midnight UTC in milliseconds, the unit
    // of now().
    unsigned mo = 1, d = 1;
    std::sscanf(text, "%d-%u-%u", &y, &mo, &d);
    auto days =
        std::chrono::sys_days(std::chrono::year(y) / std::chrono::month(mo) / std::chrono::day(d));
    return static_cast<double>(days.time_since_epoch().count()) * 86400000.0;
  }

  double now_ms_;
  // Derived mobile browsers by data name, filled on first use by by_name().
  std::unordered_map<std::string, Data> desktop_;
};

}  // namespace

// Joins the queries with commas, so each entry adds to those before it and a "not" entry takes
// away from them. Any error ends the whole call without a partial answer.
Result<std::vector<std::pair<std::string, std::string>>, Error> resolve(
    const std::vector<std::string>& queries, double now_ms) {
  std::string joined;
  for (size_t i = 0; i < queries.size(); ++i) joined += (i ? ", " : "") + queries[i];
  Resolver r(now_ms);
  auto out = r.resolve(joined);
  if (!out.is_ok()) return Err{std::move(out).error()};
  std::set<std::string> seen;
  Answer answer;
  for (const std::string& item : out.value()) {
    // Keeps the first occurrence of each entry, so the answer follows the order in which the
    // queries found them.
    if (!seen.insert(item).second) continue;
    auto sp = item.find(' ');
    // Splits at the first space into browser and version.
    answer.emplace_back(item.substr(0, sp), sp == std::string::npos ? "" : item.substr(sp + 1));
  }
  return answer;
}

}  // namespace quarn::preset_env_base
