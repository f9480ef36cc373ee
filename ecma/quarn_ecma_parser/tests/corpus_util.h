#pragma once
// Access to the npm packages the corpus tests read (installed by scripts/setup).

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace quarn::ecma::testing {

inline std::filesystem::path node_modules() {
  const char* root = std::getenv("QUARN_SOURCE_DIR");
  return std::filesystem::path(root ? root : ".") / "node_modules";
}

inline std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace quarn::ecma::testing
