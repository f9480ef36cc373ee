/*
 * Takes "/"-separated paths apart by their text alone, and goes to the system only where a file
 * must be looked at. Several text functions return views into the caller's bytes, so such a result
 * must not outlive them. entry_exists, path_exists and canonicalize read an empty path as ".",
 * which fits the "" that parent_dir_view gives for a bare name; read_file passes its path on
 * unchanged.
 */
#include "fs_util.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quarn::driver {

namespace {

// The offset of the last '/', found by the C library's wide scan (a path's
// last component is read on every call).
size_t last_slash(std::string_view path) {
  // An empty view may hold a null pointer, which memrchr must not be given.
  const void* at = path.empty() ? nullptr : ::memrchr(path.data(), '/', path.size());
  return at ? static_cast<size_t>(static_cast<const char*>(at) - path.data())
            : std::string_view::npos;
}

}  // namespace

std::optional<std::string> parent_dir(std::string_view path) {
  std::optional<std::string_view> parent = parent_dir_view(path);
  if (!parent) return std::nullopt;
  return std::string(*parent);
}

std::optional<std::string_view> parent_dir_view(std::string_view path) {
  // Trailing separators and "." components do not count as components.
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  while (path.size() >= 2 && path.substr(path.size() - 2) == "/.") path.remove_suffix(2);
  if (path == ".") return std::string_view();
  // "/." arrives here already cut down to "", so it has no parent, just like "/".
  if (path.empty() || path == "/") return std::nullopt;
  size_t slash = last_slash(path);
  if (slash == std::string_view::npos) return std::string_view();
  std::string_view parent = path.substr(0, slash);
  while (parent.size() > 1 && parent.back() == '/') parent.remove_suffix(1);
  // For "/a" the slash is at 0 and the cut leaves nothing; the root is taken from `path` itself,
  // so the result still points into the caller's text.
  if (parent.empty()) return path.substr(0, 1);
  return parent;
}

std::string join_path(std::string_view base, std::string_view rel) {
  // An empty base has to leave here, since back() on an empty string is undefined.
  if (is_absolute(rel) || base.empty()) return std::string(rel);
  std::string out(base);
  if (out.back() != '/') out += '/';
  out += rel;
  return out;
}

std::string_view file_name_of(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  if (path == "/") return {};
  size_t slash = last_slash(path);
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::optional<std::string_view> extension_of(std::string_view path) {
  std::string_view name = file_name_of(path);
  // Without this, the second dot of ".." would count as the start of an empty extension.
  if (name == "..") return std::nullopt;
  size_t dot = name.rfind('.');
  // ".profile" has no extension, "a.tar.gz" has "gz", and "a." has one that is empty.
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  return name.substr(dot + 1);
}

bool is_absolute(std::string_view path) {
  return !path.empty() && path[0] == '/';
}

bool entry_exists(const std::string& path) {
  struct stat st;
  // lstat looks at the link itself, so a dangling link counts here but not in path_exists.
  return ::lstat(path.empty() ? "." : path.c_str(), &st) == 0;
}

bool path_exists(const std::string& path) {
  struct stat st;
  return ::stat(path.empty() ? "." : path.c_str(), &st) == 0;
}

bool path_exists_with_suffix(std::string_view path, std::string_view suffix) {
  char local[512];
  // One byte is kept for the terminator: 511 bytes fit, 512 take the allocating way.
  if (path.size() + suffix.size() >= sizeof local)
    return path_exists(std::string(path) + std::string(suffix));
  std::memcpy(local, path.data(), path.size());
  std::memcpy(local + path.size(), suffix.data(), suffix.size());
  local[path.size() + suffix.size()] = '\0';
  struct stat st;
  return ::stat(local, &st) == 0;
}

Result<std::string, Error> canonicalize(const std::string& path) {
  // Given a null buffer, realpath allocates the result, which has to be freed here.
  char* resolved = ::realpath(path.empty() ? "." : path.c_str(), nullptr);
  if (!resolved) return Err{Error(std::strerror(errno))};
  std::string out(resolved);
  std::free(resolved);
  return out;
}

Result<std::string, ReadFailure> read_file(const std::string& path, size_t max_size) {
  auto failure = [](int code, std::string message) {
    return Err{ReadFailure{code, Error(std::move(message))}};
  };
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    int code = errno;
    return failure(code, std::strerror(code));
  }
  struct stat st;
  // Asked of the open descriptor, so the answer holds even if the path is replaced meanwhile.
  if (::fstat(fd, &st) != 0) {
    // Saved before close, which may overwrite errno.
    int code = errno;
    ::close(fd);
    return failure(code, std::strerror(code));
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return failure(EINVAL, "not a regular file");
  }
  std::string too_large = "file is larger than " + std::to_string(max_size) + " bytes";
  if (static_cast<unsigned long long>(st.st_size) > max_size) {
    ::close(fd);
    return failure(EFBIG, too_large);
  }
  std::string out;
  out.reserve(static_cast<size_t>(st.st_size));
  char buf[8192];
  // `out` never exceeds max_size, so the subtraction below cannot wrap: with a limit of 10000 and
  // 8192 bytes held, a chunk of 1809 is refused.
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      int code = errno;
      ::close(fd);
      return failure(code, std::strerror(code));
    }
    // The file may grow while it is read.
    if (static_cast<size_t>(n) > max_size - out.size()) {
      ::close(fd);
      return failure(EFBIG, too_large);
    }
    out.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return out;
}

}  // namespace quarn::driver
