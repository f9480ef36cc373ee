#pragma once
// The real code the tests read: the repository's npm packages (installed by
// scripts/setup), the real-code package table the parser, resolver and
// hygiene tests share, and the fuzz drivers' inputs. Listings are sorted so
// runs are reproducible. Test sources only.

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace quarn::testing {

// The repository root (QUARN_SOURCE_DIR, which CTest sets), else ".".
inline std::filesystem::path source_root() {
  const char* root = std::getenv("QUARN_SOURCE_DIR");
  return std::filesystem::path(root && *root ? root : ".");
}

inline std::filesystem::path node_modules() {
  return source_root() / "node_modules";
}

inline std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Files under `dir` (every level when `deep`) whose names end in one of
// `ends` (every file when `ends` is empty); none when `dir` is missing.
inline std::vector<std::filesystem::path> files_under(
    const std::filesystem::path& dir, bool deep, std::initializer_list<std::string_view> ends) {
  namespace fs = std::filesystem;
  std::vector<fs::path> found;
  if (!fs::is_directory(dir)) return found;
  auto take = [&](const fs::directory_entry& e) {
    if (!e.is_regular_file()) return;
    std::string name = e.path().filename().string();
    bool wanted = ends.size() == 0;
    for (std::string_view end : ends) wanted = wanted || name.ends_with(end);
    if (wanted) found.push_back(e.path());
  };
  if (deep)
    for (const auto& e : fs::recursive_directory_iterator(dir)) take(e);
  else
    for (const auto& e : fs::directory_iterator(dir)) take(e);
  std::sort(found.begin(), found.end());
  return found;
}

// One package directory of the real-code corpus.
struct CorpusPackage {
  const char* dir;  // under node_modules
  bool module;      // its JavaScript is module code (.mjs files always are)
  bool typescript;
  bool dts;  // the declaration files directly in dir, else every other .ts below it
};

// JavaScript packages first, then TypeScript.
inline constexpr CorpusPackage kCorpusPackages[] = {
    {"react-dom/cjs", false, false, false},  {"lodash", false, false, false},
    {"three/build", true, false, false},     {"d3/dist", false, false, false},
    {"typescript/lib", false, false, false}, {"typescript/lib", true, true, true},
    {"rxjs/src", true, true, false},         {"zrender/src", true, true, false}};

// The package's JavaScript files (.js, .mjs, .cjs at every level) or
// TypeScript files; none when it is not installed.
inline std::vector<std::filesystem::path> package_files(const CorpusPackage& pkg) {
  std::filesystem::path dir = node_modules() / pkg.dir;
  if (!pkg.typescript) return files_under(dir, true, {".js", ".mjs", ".cjs"});
  if (pkg.dts) return files_under(dir, false, {".d.ts"});
  std::vector<std::filesystem::path> files = files_under(dir, true, {".ts"});
  std::erase_if(files, [](const std::filesystem::path& f) {
    return f.filename().string().ends_with(".d.ts");
  });
  return files;
}

// The inputs the fuzz targets start from and the ones they once failed on.
inline std::vector<std::filesystem::path> fuzz_inputs() {
  std::vector<std::filesystem::path> out;
  for (const char* sub : {"fuzz/corpus", "fuzz/regressions"}) {
    std::vector<std::filesystem::path> files = files_under(source_root() / sub, true, {});
    out.insert(out.end(), files.begin(), files.end());
  }
  return out;
}

}  // namespace quarn::testing
