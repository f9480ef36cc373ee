#pragma once
// Small path and file helpers of the driver (paths are byte strings, "/"-separated).

#include <optional>
#include <string>
#include <string_view>

#include "quarn/common/error.h"
#include "quarn/common/result.h"

namespace quarn::driver {

// The path without its last component, read from the text alone (no file
// system; trailing separators and "." components do not count): "a/b" -> "a",
// "a" and "." -> "", "/a" -> "/", "/" and "" -> none, so a walk up a relative
// path ends at "".
std::optional<std::string> parent_dir(std::string_view path);
// The same, as a prefix of `path` (or an empty view), so that walking up a
// long path copies nothing.
std::optional<std::string_view> parent_dir_view(std::string_view path);
// `base` joined with `rel`; an absolute `rel` replaces `base`.
std::string join_path(std::string_view base, std::string_view rel);
// The last component, empty for "/" and "".
std::string_view file_name_of(std::string_view path);
// The text after the last "." of the last component, when the component has
// one that is not its first character.
std::optional<std::string_view> extension_of(std::string_view path);
bool is_absolute(std::string_view path);

// Whether a directory entry of that name exists (any kind; not followed).
bool entry_exists(const std::string& path);
// Whether the path names something (symbolic links followed).
bool path_exists(const std::string& path);
// path_exists(path + suffix), the name made on the stack when it fits.
bool path_exists_with_suffix(std::string_view path, std::string_view suffix);
// All symbolic links resolved, absolute; errno's message on failure.
Result<std::string, Error> canonicalize(const std::string& path);

struct ReadFailure {
  int code = 0;  // errno
  Error error;
};
// Reads a regular file (links followed) of at most `max_size` bytes. Anything
// else (a FIFO, a device, a directory) is refused without being read, and
// opening never waits for a writer.
Result<std::string, ReadFailure> read_file(const std::string& path, size_t max_size);

}  // namespace quarn::driver
