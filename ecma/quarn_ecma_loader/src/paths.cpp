// Lexical path terms and the few file-system questions the resolvers ask;
// every question follows symbolic links.

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "quarn/ecma/loader/resolve.h"

namespace quarn::loader {

// For example "/a//./b/" gives "/", "a", "b". A ".." is kept, since only clean_path resolves it.
std::vector<std::string_view> path_components(std::string_view path) {
  std::vector<std::string_view> out;
  if (!path.empty() && path.front() == '/') out.push_back("/");
  size_t i = 0;
  // The last segment sets i to size + 1, which ends the loop; an empty path makes one pass and
  // adds nothing.
  while (i <= path.size()) {
    size_t j = path.find('/', i);
    if (j == std::string_view::npos) j = path.size();
    std::string_view seg = path.substr(i, j - i);
    i = j + 1;
    if (!seg.empty() && seg != ".") out.push_back(seg);
  }
  return out;
}

// Works on the text alone, so a ".." after a symbolic link removes the link's name and not a
// directory of its target.
std::string clean_path(std::string_view path) {
  if (path.empty()) return ".";
  if (path == "." || path == ".." || path == "/") return std::string(path);
  bool rooted = path.front() == '/';
  std::vector<std::string_view> kept;
  for (std::string_view seg : path_components(path)) {
    if (seg == "/") continue;
    if (seg == "..") {
      // A ".." cancels the name before it but not another "..": "a/../../b" becomes "../b". At the
      // root there is nothing to leave, so "/../a" becomes "/a".
      if (!kept.empty() && kept.back() != "..") {
        kept.pop_back();
        continue;
      }
      if (rooted && kept.empty()) continue;
    }
    kept.push_back(seg);
  }
  std::string out = rooted ? "/" : "";
  for (size_t k = 0; k < kept.size(); ++k) {
    if (k > 0) out += '/';
    out += kept[k];
  }
  // A relative path whose names all cancel, such as "a/..", becomes "." and not an empty string.
  return out.empty() ? "." : out;
}

// Trailing slashes are ignored, so "a/b/" gives "b". The root, an empty path and a final "." or
// ".." have no name.
std::optional<std::string_view> path_final_name(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  if (path.empty() || path == "/") return std::nullopt;
  size_t slash = path.rfind('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  if (name == ".." || name == ".") return std::nullopt;
  return name;
}

// ".env" has no extension, "a.d.ts" has "ts", and "a." has an empty one, which differs from none.
std::optional<std::string_view> path_extension(std::string_view path) {
  std::optional<std::string_view> name = path_final_name(path);
  if (!name) return std::nullopt;
  size_t dot = name->rfind('.');
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  return name->substr(dot + 1);
}

// A single relative name has the parent "", and the root is its own parent, so a loop that climbs
// must stop at both.
std::string path_parent(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return "";
  if (slash == 0) return "/";
  return std::string(path.substr(0, slash));
}

// A rooted `rest` replaces `dir` altogether.
std::string path_join(std::string_view dir, std::string_view rest) {
  if (!rest.empty() && rest.front() == '/') return std::string(rest);
  if (dir.empty()) return std::string(rest);
  std::string out(dir);
  if (out.back() != '/') out += '/';
  out += rest;
  return out;
}

bool is_regular_file(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool is_directory(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Fails unless the whole path exists. The buffer comes from realpath and must be freed once it is
// copied.
Result<std::string, Error> canonical_path(const std::string& path) {
  char* real = ::realpath(path.c_str(), nullptr);
  if (real == nullptr) return Err{Error(path + ": " + std::strerror(errno))};
  std::string out(real);
  ::free(real);
  return out;
}

Result<std::string, Error> current_dir() {
  char buf[PATH_MAX];
  if (::getcwd(buf, sizeof buf) == nullptr)
    return Err{Error(std::string("failed to get current directory: ") + std::strerror(errno))};
  return std::string(buf);
}

}  // namespace quarn::loader
