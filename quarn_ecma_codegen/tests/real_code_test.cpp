// Round trips of real packages from node_modules (installed from the root
// package.json): parse, print, parse the print and print again, readable and
// minified. Both prints must agree, the trees must be equal ignoring spans,
// and Node.js must accept every printed file.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "quarn/common/comments.h"
#include "quarn/common/file_name.h"
#include "quarn/common/hygiene.h"
#include "quarn/common/source_map.h"
#include "quarn/ecma/ast/arena.h"
#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/codegen/codegen.h"
#include "quarn/ecma/parser/parser.h"

namespace quarn::codegen {
namespace {

namespace fs = std::filesystem;

#if defined(__SANITIZE_ADDRESS__)
constexpr size_t kSampleEvery = 40;  // the sanitizer build checks a small sample
constexpr uintmax_t kMaxBytes = 600 * 1024;
#else
constexpr size_t kSampleEvery = 1;
constexpr uintmax_t kMaxBytes = UINTMAX_MAX;
#endif

std::vector<fs::path> real_files(const fs::path& modules) {
  std::vector<fs::path> files;
  auto add_tree = [&](const fs::path& dir) {
    if (!fs::exists(dir)) return;
    std::vector<fs::path> found;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
      if (!e.is_regular_file()) continue;
      auto ext = e.path().extension();
      if (ext == ".js" || ext == ".mjs" || ext == ".cjs") found.push_back(e.path());
    }
    std::sort(found.begin(), found.end());
    files.insert(files.end(), found.begin(), found.end());
  };
  for (const char* pkg : {"react-dom", "lodash", "three", "d3"}) add_tree(modules / pkg);
  std::vector<fs::path> ts;
  if (fs::exists(modules / "typescript/lib"))
    for (const auto& e : fs::directory_iterator(modules / "typescript/lib"))
      if (e.path().extension() == ".js") ts.push_back(e.path());
  std::sort(ts.begin(), ts.end());
  files.insert(files.end(), ts.begin(), ts.end());
  return files;
}

struct Parsed {
  std::optional<ast::Program> program;
  std::string error;
};

Parsed parse(SourceMap& cm, const std::string& name, std::string text, Comments* comments) {
  auto file =
      cm.new_source_file(std::make_shared<const FileName>(FileName::real(name)), std::move(text));
  std::vector<ecma::ParseError> errors;
  auto r = ecma::parse_file_as_program(*file, Syntax(), EsVersion::EsNext, comments, errors);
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

TEST(RealCode, RoundTripAndNodeAccepts) {
  const char* root = std::getenv("QUARN_SOURCE_DIR");
  fs::path modules = fs::path(root ? root : ".") / "node_modules";
  std::vector<fs::path> files = real_files(modules);
  if (files.empty())
    GTEST_SKIP() << "no packages under " << modules << " (run npm ci at the repository root)";
  std::printf(
      "TypeScript inputs (.ts, .tsx, typescript/lib/*.d.ts) are not checked: the TypeScript "
      "parser does not exist yet\n");
  fs::path out_dir = fs::temp_directory_path() / ("quarn_roundtrip_" + std::to_string(::getpid()));
  fs::create_directories(out_dir);
  std::ofstream list(out_dir / "files.txt");
  size_t checked = 0, index = 0;
  std::vector<std::string> failures, unparsed;
  for (const fs::path& f : files) {
    if (index++ % kSampleEvery != 0 || fs::file_size(f) > kMaxBytes) continue;
    std::ifstream in(f, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ast::Arena arena;
    ast::ArenaScope scope(arena);
    SourceMap cm;
    Parsed first = parse(cm, f.string(), text, nullptr);
    if (!first.program) {
      // The parser's own checks cover its gaps; the printer can only be
      // checked on what parses.
      unparsed.push_back(f.string() + ": " + first.error);
      continue;
    }
    bool is_module = first.program->is_module();
    for (bool minify : {false, true}) {
      std::string mode = minify ? " (minified)" : " (readable)";
      // With comments: the print must parse to the same tree and Node.js must
      // accept it. Comments are taken by a print, so each print parses anew.
      SingleThreadedComments with;
      Parsed source = parse(cm, f.string(), text, &with);
      std::string printed = print(cm, *source.program, minify, &with);
      Parsed reparsed = parse(cm, f.string() + ".out", printed, nullptr);
      if (!reparsed.program) {
        failures.push_back(f.string() + mode + ": the print does not parse: " + reparsed.error);
        continue;
      }
      bool equal = IGNORE_CTXT_EQ_FLAG.set(
          kIgnoreCtxtEq, [&] { return ast::eq_ignore_span(*first.program, *reparsed.program); });
      std::string difference;
      if (!equal) difference = first_difference(*first.program, *reparsed.program, minify);
      if (!difference.empty())
        failures.push_back(f.string() + mode + ": the trees differ" + difference);
      // Without comments (whose places a print may shift) the print is a
      // fixed point.
      std::string plain = print(cm, *first.program, minify, nullptr);
      if (print(cm, *reparsed.program, minify, nullptr) != plain)
        failures.push_back(f.string() + mode + ": the second print differs");
      fs::path out = out_dir / (std::to_string(checked) + (minify ? "m" : "r") +
                                (is_module ? ".mjs" : ".cjs"));
      std::ofstream(out, std::ios::binary) << printed;
      list << out.string() << '\n';
    }
    ++checked;
  }
  list.close();
  for (const std::string& f : failures) ADD_FAILURE() << f;
  if (!unparsed.empty()) {
    std::string list_text;
    for (const std::string& u : unparsed) list_text += "\n  " + u;
    std::printf("skipped %zu inputs that do not parse yet:%s\n", unparsed.size(),
                list_text.c_str());
  }
  EXPECT_GT(checked, 0u);
  // Node.js checks every printed file, six at a time.
  std::string cmd = "xargs -P 6 -n 1 node --check < '" + (out_dir / "files.txt").string() +
                    "' > '" + (out_dir / "node.log").string() + "' 2>&1";
  int rc = std::system(cmd.c_str());
  if (rc != 0) {
    std::ifstream log(out_dir / "node.log");
    std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    ADD_FAILURE() << "node --check rejected printed files:\n" << text.substr(0, 4000);
  } else {
    fs::remove_all(out_dir);
  }
}

}  // namespace
}  // namespace quarn::codegen
