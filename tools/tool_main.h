#pragma once
// What the command-line tools share: reading the one input file, reporting a
// failed parse, and the exit codes (1 for errors in the input, 2 for input
// that cannot be read, 3 for an internal error).

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <system_error>

#include "quarn/common/source_file.h"

namespace quarn::tools {

// The whole of `in` appended to `text`, read in large blocks (a stream
// iterator costs a call per byte), the first of `first` bytes. False on a
// read error.
inline bool read_all(std::FILE* in, std::string& text, size_t first = 64 * 1024) {
  size_t size = text.size();
  for (size_t block = first;;) {
    text.resize(size + block);
    size_t got = std::fread(text.data() + size, 1, block, in);
    size += got;
    if (got < block) break;
    if (block < 16 * 1024 * 1024) block *= 2;
  }
  text.resize(size);
  return !std::ferror(in);
}

// Reads `file` ("-" for standard input) as UTF-8 text. On failure says why on
// stderr, prefixed by the tool's name, and returns false (exit code 2).
inline bool read_input(const char* tool, const std::string& file, std::string& text) {
  if (file == "-") {
    if (!read_all(stdin, text)) {
      std::fprintf(stderr, "%s: cannot read '%s'\n", tool, file.c_str());
      return false;
    }
  } else {
    std::error_code ec;
    if (std::filesystem::is_directory(file, ec)) {
      std::fprintf(stderr, "%s: cannot read '%s': it is a directory\n", tool, file.c_str());
      return false;
    }
    std::FILE* in = std::fopen(file.c_str(), "rb");
    if (!in) {
      std::fprintf(stderr, "%s: cannot read '%s': %s\n", tool, file.c_str(), std::strerror(errno));
      return false;
    }
    // A regular file in one block of its size (and one byte, to meet the
    // end); a file that tells no size (a pipe, /proc) in growing blocks.
    std::error_code size_ec;
    auto size = std::filesystem::file_size(file, size_ec);
    size_t first = size_ec ? 0 : static_cast<size_t>(size) + 1;
    bool read = read_all(in, text, std::max<size_t>(first, 4096));
    std::fclose(in);
    if (!read) {
      std::fprintf(stderr, "%s: cannot read '%s'\n", tool, file.c_str());
      return false;
    }
  }
  if (!is_valid_utf8(text)) {
    std::fprintf(stderr, "%s: '%s' is not valid UTF-8\n", tool, file.c_str());
    return false;
  }
  return true;
}

// The rendered diagnostics of a failed parse, ending in a newline.
inline void print_failure(const std::string& message) {
  std::fputs(message.c_str(), stderr);
  if (!message.empty() && message.back() != '\n') std::fputc('\n', stderr);
}

// Runs the tool; an exception that escapes it is an internal error.
template <class Run>
int tool_main(const char* tool, Run&& run) {
  try {
    return run();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: internal error: %s\n", tool, e.what());
    return 3;
  }
}

}  // namespace quarn::tools
