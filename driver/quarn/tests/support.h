#pragma once
// Shared pieces of the driver tests: temporary directory trees, option texts,
// and one compilation through the transform road with its diagnostics kept.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "quarn/common/hygiene.h"
#include "quarn/compiler_base/config.h"
#include "quarn/driver/compiler.h"
#include "quarn/error_reporters/text_report.h"

namespace quarn::driver::testing {

// A directory under the system's temporary directory, removed with the object.
class TempTree {
 public:
  TempTree() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quarn-driver-XXXXXX").string();
    root_ = ::mkdtemp(pattern.data());
  }
  ~TempTree() {
    std::error_code ec;
    std::filesystem::permissions(root_, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(root_, ec);
  }
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  const std::string& root() const { return root_; }
  std::string path(const std::string& rel) const { return rel.empty() ? root_ : root_ + "/" + rel; }
  // Writes a file, making its directories.
  std::string write(const std::string& rel, const std::string& text) const {
    std::string p = path(rel);
    std::filesystem::create_directories(std::filesystem::path(p).parent_path());
    std::ofstream(p, std::ios::binary) << text;
    return p;
  }
  std::string mkdir(const std::string& rel) const {
    std::filesystem::create_directories(path(rel));
    return path(rel);
  }

 private:
  std::string root_;
};

inline options::Options read_options_or_fail(const std::string& json) {
  auto r = options::read_options(json);
  EXPECT_TRUE(r.is_ok()) << json << ": " << (r.is_ok() ? "" : r.error());
  return r.is_ok() ? std::move(r).value() : options::Options{};
}

// One compilation's result: the road's output or its error, and the rendered
// diagnostics.
struct Compiled {
  std::optional<TransformOutput> output;
  std::string error;        // the outermost message
  std::string error_chain;  // all messages
  std::string diagnostics;  // rendered, without colours
  size_t error_count = 0;
};

// Compiles `code` named `file_name` (empty: anonymous) with the options JSON.
inline Compiled compile(const std::string& code, const std::string& file_name,
                        const std::string& options_json,
                        const Compiler& compiler = Compiler(std::make_shared<SourceMap>())) {
  options::Options opts = read_options_or_fail(options_json);
  Globals globals;
  auto g = GLOBALS.enter(globals);
  auto cm = compiler.new_call_source_map();
  auto name = std::make_shared<const FileName>(file_name.empty() ? FileName::anon()
                                                                 : FileName::real(file_name));
  SourceFilePtr fm = cm->new_source_file(name, code);
  auto buffer = std::make_shared<SharedTextBuffer>();
  Handler handler(true, false,
                  std::make_unique<TextReportEmitter>(make_graphical_reporter(ColourMode::Never),
                                                      cm, buffer, false));
  SingleThreadedComments comments;
  auto r = compiler.process_js_with_custom_pass(cm, fm, std::nullopt, handler, opts, comments,
                                                nullptr, nullptr);
  Compiled out;
  if (r)
    out.output = std::move(r).value();
  else {
    out.error = r.error().message;
    out.error_chain = r.error().to_string();
  }
  out.error_count = handler.error_count();
  out.diagnostics = buffer->take();
  return out;
}

}  // namespace quarn::driver::testing
