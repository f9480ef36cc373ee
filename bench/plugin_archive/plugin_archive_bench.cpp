// The plugin archive of a parsed program: its size against the source, and
// the time to write it and to read it back, per MiB of source.
//   quarn_plugin_archive_bench [--ts] FILE... [--rounds N]
// Prints one JSON line per file.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "quarn/common/source_file.h"
#include "quarn/ecma/ast/arena.h"
#include "quarn/ecma/parser/parser.h"
#include "quarn/plugin_runner/archive.h"

using namespace quarn;
using Clock = std::chrono::steady_clock;

namespace {

// Measures, for each file named on the command line, how long its parsed program takes to
// serialize and to deserialize, and how large the archive is. A file is read whole and parsed once
// into its own arena; the rounds then write that one tree and read the bytes back into a fresh
// arena, keeping the smallest time of each direction. A file that fails to parse, write or read
// back ends the process with code 1, leaving the files after it unmeasured.
double seconds_since(Clock::time_point t) {
  return std::chrono::duration<double>(Clock::now() - t).count();
}

}  // namespace

int main(int argc, char** argv) {
  bool ts = false;
  int rounds = 5;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    // The i + 1 < argc test keeps ++i inside argv. A count that atoi reads as 0 or less is raised
    // to 1, so at least one round fills the results.
    if (std::strcmp(argv[i], "--ts") == 0)
      ts = true;
    else if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc)
      rounds = std::max(1, std::atoi(argv[++i]));
    else
      files.push_back(argv[i]);
  }
  if (files.empty()) {
    std::fprintf(stderr, "usage: quarn_plugin_archive_bench [--ts] FILE... [--rounds N]\n");
    return 2;
  }
  for (const std::string& path : files) {
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Declared before the scope and the parse result, so the arena is destroyed after both.
    ast::Arena arena;
    ast::ArenaScope scope(arena);
    auto name = std::make_shared<const FileName>(FileName::real(path));
    SourceFile file(name, false, name, std::make_shared<const std::string>(text), BytePos(1));
    std::vector<ecma::ParseError> errors;
    Syntax syntax = ts ? Syntax::make_ts({}) : Syntax::make_es({});
    auto parsed = ecma::parse_file_as_program(file, syntax, EsVersion::EsNext, nullptr, errors);
    if (!parsed.is_ok()) {
      std::fprintf(stderr, "%s: does not parse\n", path.c_str());
      return 1;
    }
    // Start values above any real timing, so the first round replaces them.
    double write_best = 1e9, read_best = 1e9;
    size_t archive_size = 0;
    for (int r = 0; r < rounds; ++r) {
      auto t0 = Clock::now();
      auto bytes = plugin_runner::serialize_program(parsed.value());
      // The clock is read before the result is checked and before the bytes are freed, so neither
      // is timed.
      write_best = std::min(write_best, seconds_since(t0));
      if (!bytes.is_ok()) return 1;
      archive_size = bytes.value().size();
      ast::Arena read_arena;
      ast::ArenaScope read_scope(read_arena);
      auto t1 = Clock::now();
      auto back = plugin_runner::deserialize_program(bytes.value().bytes());
      read_best = std::min(read_best, seconds_since(t1));
      if (!back.is_ok()) return 1;
    }
    // Times are scaled to one MiB of source: 524288 bytes are 0.5 MiB, so a best write of 3 ms
    // prints as 6.00.
    double mib = static_cast<double>(text.size()) / (1024.0 * 1024.0);
    std::printf(
        "{\"file\":\"%s\",\"source_bytes\":%zu,\"archive_bytes\":%zu,\"archive_per_source\":%.2f,"
        "\"write_ms_per_mib\":%.2f,\"read_ms_per_mib\":%.2f}\n",
        path.c_str(), text.size(), archive_size,
        static_cast<double>(archive_size) / static_cast<double>(text.size()),
        write_best * 1000 / mib, read_best * 1000 / mib);
  }
  return 0;
}
