// Round trips of real packages from node_modules (installed from the root
// package.json): parse, print, parse the print and print again, readable and
// minified. Every file must parse, both prints must agree, the trees must be
// equal ignoring spans, and Node.js must accept every printed JavaScript file.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quarn/common/comments.h"
#include "quarn/common/file_name.h"
#include "quarn/common/hygiene.h"
#include "quarn/common/source_map.h"
#include "quarn/common/testing/corpus.h"
#include "quarn/common/testing/missing_input.h"
#include "quarn/common/testing/sample.h"
#include "quarn/ecma/ast/arena.h"
#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/codegen/codegen.h"
#include "quarn/ecma/parser/parser.h"

namespace quarn::codegen {
namespace {

namespace fs = std::filesystem;

using quarn::testing::files_under;
using quarn::testing::kMaxBytes;
using quarn::testing::kSampleEvery;

struct Input {
  fs::path path;
  Syntax syntax;
};

// A corpus directory that is missing or gives no file (a package that moved
// its sources) fails the test instead of shrinking the corpus.
void expect_found(const fs::path& dir, const std::vector<fs::path>& found) {
  EXPECT_FALSE(found.empty()) << "no inputs under " << dir;
}

std::vector<Input> js_files(const fs::path& modules) {
  std::vector<Input> files;
  auto add = [&](const fs::path& dir, bool deep, std::initializer_list<std::string_view> ends) {
    std::vector<fs::path> found = files_under(dir, deep, ends);
    expect_found(dir, found);
    for (const fs::path& p : found) files.push_back({p, Syntax()});
  };
  for (const char* pkg : {"react-dom", "lodash", "three", "d3"})
    add(modules / pkg, true, {".js", ".mjs", ".cjs"});
  add(modules / "typescript/lib", false, {".js"});
  return files;
}

std::vector<Input> ts_files(const fs::path& modules) {
  std::vector<Input> files;
  for (const char* pkg : {"rxjs/src", "zrender/src"}) {
    std::vector<fs::path> found = files_under(modules / pkg, true, {".ts", ".tsx"});
    expect_found(modules / pkg, found);
    for (const fs::path& p : found) {
      TsSyntax ts;
      ts.tsx = p.extension() == ".tsx";
      ts.dts = p.string().ends_with(".d.ts");
      files.push_back({p, Syntax::make_ts(ts)});
    }
  }
  TsSyntax dts;
  dts.dts = true;
  std::vector<fs::path> found = files_under(modules / "typescript/lib", false, {".d.ts"});
  expect_found(modules / "typescript/lib", found);
  for (const fs::path& p : found) files.push_back({p, Syntax::make_ts(dts)});
  return files;
}

struct Parsed {
  std::optional<ast::Program> program;
  std::string error;
};

Parsed parse(SourceMap& cm, const Syntax& syntax, const std::string& name, std::string text,
             Comments* comments) {
  auto file =
      cm.new_source_file(std::make_shared<const FileName>(FileName::real(name)), std::move(text));
  std::vector<ecma::ParseError> errors;
  auto r = ecma::parse_file_as_program(*file, syntax, EsVersion::EsNext, comments, errors);
  Parsed p;
  if (!r.is_ok())
    p.error = r.error().debug();
  else if (!errors.empty())
    p.error = errors[0].debug();
  else
    p.program.emplace(std::move(r).value());
  return p;
}

std::string print(const SourceMap& cm, const ast::Program& program, bool minify,
                  Comments* comments) {
  CodegenConfig cfg;
  cfg.minify = minify;
  std::string out;
  auto r = print_program(cfg, &cm, comments, program, out);
  EXPECT_TRUE(r.is_ok());
  return out;
}

// The first line where the dumps of two trees differ, with its neighbours.
// Minified output may merge an empty statement into the semicolon held back
// before it (`a;;` prints `a;`), so with `drop_empty` empty statements and
// bare closing braces are left out of the comparison.
std::string without_positions(const std::string& dump, bool drop_empty) {
  std::string out;
  size_t at = 0;
  while (at < dump.size()) {
    size_t end = dump.find('\n', at);
    if (end == std::string::npos) end = dump.size();
    std::string_view line(dump.data() + at, end - at);
    size_t k = line.find_first_not_of(' ');
    std::string_view body = k == std::string_view::npos ? line : line.substr(k);
    if (!body.starts_with("span:") && !body.starts_with("ctxt:") && !body.starts_with("raw:") &&
        !body.starts_with("dot3_token:") && !body.starts_with("spread:") &&
        !(drop_empty && (body == "}" || body.ends_with("Stmt::Empty EmptyStmt {")))) {
      // Minified output drops the empty argument list of a lone `new A()`.
      if (body == "args: []")
        out.append(line.substr(0, k)).append("args: None\n");
      else
        out.append(line).push_back('\n');
    }
    at = end + 1;
  }
  return out;
}

// Where the position-free dumps of two trees first differ.
std::string first_difference(const ast::Program& a, const ast::Program& b, bool minified) {
  std::string da = without_positions(ast::dump(a), minified);
  std::string db = without_positions(ast::dump(b), minified);
  if (da == db) return "";
  size_t i = 0;
  while (i < da.size() && i < db.size() && da[i] == db[i]) ++i;
  size_t from = i > 400 ? i - 400 : 0;
  return "\n--- first:\n" + da.substr(from, 600) + "\n--- second:\n" + db.substr(from, 600);
}

// The comments of a store in source order, as (kind, text).
std::vector<std::pair<CommentKind, Atom>> comments_in_order(SingleThreadedComments& store) {
  std::vector<Comment> all;
  auto [leading, trailing] = store.borrow_all_mut();
  for (const CommentMap* map : {&*leading, &*trailing})
    for (const auto& [pos, list] : *map) all.insert(all.end(), list.begin(), list.end());
  std::sort(all.begin(), all.end(),
            [](const Comment& a, const Comment& b) { return a.span.lo.value < b.span.lo.value; });
  std::vector<std::pair<CommentKind, Atom>> out;
  out.reserve(all.size());
  for (const Comment& c : all) out.emplace_back(c.kind, c.text);
  return out;
}

struct RoundTrips {
  size_t checked = 0;
  // Prints that kept every comment once and in order and printed the same
  // again, and the comments counted in the inputs and in the prints.
  size_t comment_prints_kept = 0;
  size_t comments_in = 0;
  size_t comments_out = 0;
  std::vector<std::string> failures;
  std::vector<fs::path> printed;  // JavaScript prints for Node.js to check
};

// The inputs this build checks: all of them, or a sample under the sanitizers.
std::vector<Input> sampled(const std::vector<Input>& files) {
  std::vector<Input> out;
  for (size_t i = 0; i < files.size(); i += kSampleEvery)
    if (fs::file_size(files[i].path) <= kMaxBytes) out.push_back(files[i]);
  return out;
}

// The JavaScript inputs are checked in shards that CTest runs side by side.
constexpr size_t kShards = 4;

// The sampled inputs of one shard, in corpus order. Shards balance their
// bytes: largest file first, each to the lightest shard.
std::vector<Input> shard(const std::vector<Input>& files, size_t which) {
  std::vector<Input> all = sampled(files);
  std::vector<std::pair<uintmax_t, size_t>> sized;  // bytes, index
  for (size_t i = 0; i < all.size(); ++i) sized.emplace_back(fs::file_size(all[i].path), i);
  std::stable_sort(sized.begin(), sized.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  std::array<uintmax_t, kShards> load{};
  std::vector<size_t> mine;
  for (auto [bytes, i] : sized) {
    size_t lightest =
        static_cast<size_t>(std::min_element(load.begin(), load.end()) - load.begin());
    load[lightest] += bytes;
    if (lightest == which) mine.push_back(i);
  }
  std::sort(mine.begin(), mine.end());
  std::vector<Input> out;
  for (size_t i : mine) out.push_back(all[i]);
  return out;
}

// Every input is published code that parses, so one that does not is a
// parser regression.
RoundTrips round_trip(const std::vector<Input>& files, const fs::path& out_dir) {
  RoundTrips r;
  for (const Input& f : files) {
    std::string name = f.path.string();
    std::ifstream in(f.path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ast::Arena arena;
    ast::ArenaScope scope(arena);
    SourceMap cm;
    SingleThreadedComments input_comments;
    Parsed first = parse(cm, f.syntax, name, text, &input_comments);
    if (!first.program) {
      r.failures.push_back(name + ": does not parse: " + first.error);
      continue;
    }
    bool is_module = first.program->is_module();
    const auto wanted = comments_in_order(input_comments);
    for (bool minify : {false, true}) {
      std::string mode = minify ? " (minified)" : " (readable)";
      // With comments: the print must parse to the same tree. Comments are
      // taken by a print, so each print parses anew.
      SingleThreadedComments with;
      Parsed source = parse(cm, f.syntax, name, text, &with);
      std::string printed = print(cm, *source.program, minify, &with);
      SingleThreadedComments again;
      Parsed reparsed = parse(cm, f.syntax, name + ".out", printed, &again);
      if (!reparsed.program) {
        r.failures.push_back(name + mode + ": the print does not parse: " + reparsed.error);
        continue;
      }
      // Every comment once, in order, counted by lexing the print; and the
      // print of the print, comments included, is the same text.
      const auto got = comments_in_order(again);
      r.comments_in += wanted.size();
      r.comments_out += got.size();
      bool kept = got == wanted;
      if (!kept)
        r.failures.push_back(name + mode + ": the print holds " + std::to_string(got.size()) +
                             " comments of " + std::to_string(wanted.size()) + ", or not in order");
      else if (print(cm, *reparsed.program, minify, &again) != printed)
        r.failures.push_back(name + mode + ": the print with comments is not stable");
      else
        ++r.comment_prints_kept;
      bool equal = IGNORE_CTXT_EQ_FLAG.set(
          kIgnoreCtxtEq, [&] { return ast::eq_ignore_span(*first.program, *reparsed.program); });
      std::string difference;
      if (!equal) difference = first_difference(*first.program, *reparsed.program, minify);
      if (!difference.empty())
        r.failures.push_back(name + mode + ": the trees differ" + difference);
      // Without comments (whose places a print may shift) the print is a
      // fixed point.
      std::string plain = print(cm, *first.program, minify, nullptr);
      if (print(cm, *reparsed.program, minify, nullptr) != plain)
        r.failures.push_back(name + mode + ": the second print differs");
      if (f.syntax.typescript()) continue;
      fs::path out = out_dir / (std::to_string(r.checked) + (minify ? "m" : "r") +
                                (is_module ? ".mjs" : ".cjs"));
      std::ofstream(out, std::ios::binary) << printed;
      r.printed.push_back(out);
    }
    ++r.checked;
  }
  for (const std::string& f : r.failures) ADD_FAILURE() << f;
  std::printf("round-tripped %zu of %zu inputs\n", r.checked, files.size());
  std::printf("comments kept and stable in %zu of %zu prints; %zu comments in, %zu out\n",
              r.comment_prints_kept, 2 * r.checked, r.comments_in, r.comments_out);
  EXPECT_GT(r.checked, 0u);
  return r;
}

fs::path modules_dir() {
  return quarn::testing::node_modules();
}

class RealCodeJs : public ::testing::TestWithParam<size_t> {};

TEST_P(RealCodeJs, RoundTripAndNodeAccepts) {
  fs::path modules = modules_dir();
  std::vector<Input> files = js_files(modules);
  if (files.empty())
    QUARN_SKIP_WITHOUT_INPUT() << "no packages under " << modules
                               << " (run npm ci at the repository root)";
  fs::path out_dir = fs::temp_directory_path() / ("quarn_roundtrip_" + std::to_string(::getpid()) +
                                                  "_" + std::to_string(GetParam()));
  fs::create_directories(out_dir);
  RoundTrips r = round_trip(shard(files, GetParam()), out_dir);
  {
    std::ofstream list(out_dir / "files.txt");
    for (const fs::path& p : r.printed) list << p.string() << '\n';
  }
  // One Node.js process checks every printed file as `node --check` would;
  // a process per file took minutes.
  fs::path checker = modules.parent_path() / "ecma/quarn_ecma_codegen/tests/node_check.mjs";
  std::string cmd = "node --experimental-vm-modules --no-warnings '" + checker.string() + "' '" +
                    (out_dir / "files.txt").string() + "' > '" + (out_dir / "node.log").string() +
                    "' 2>&1";
  int rc = std::system(cmd.c_str());
  std::ifstream log(out_dir / "node.log");
  std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  if (rc != 0) {
    ADD_FAILURE() << "Node.js rejected printed files:\n" << text.substr(0, 4000);
  } else {
    std::printf("%s", text.c_str());
    fs::remove_all(out_dir);
  }
}

INSTANTIATE_TEST_SUITE_P(RealCode, RealCodeJs, ::testing::Range<size_t>(0, kShards));

// TypeScript prints are checked by the round trip alone: Node.js cannot read them.
TEST(RealCode, TypeScriptRoundTrip) {
  fs::path modules = modules_dir();
  std::vector<Input> files = ts_files(modules);
  if (files.empty())
    QUARN_SKIP_WITHOUT_INPUT() << "no TypeScript packages under " << modules
                               << " (run npm ci at the repository root)";
  round_trip(sampled(files), fs::temp_directory_path());
}

}  // namespace
}  // namespace quarn::codegen
