// Compiles one file through the transform road: the command-line face of the
// driver, used by the checks that run its output from Node.js.
//
//   quarn_compile [--options JSON] [--input-map FILE] [--map OUT] [--output OUT] FILE
//
// Prints the code on standard output and writes the map (when the options ask
// for a separate one) to the --map OUT, the extra outputs (a JSON object) to the
// --output OUT. Exit 1 on a failed compilation (the message on
// standard error), 2 on bad arguments or unreadable input.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "quarn/common/hygiene.h"
#include "quarn/common/source_file.h"
#include "quarn/compiler_base/config.h"
#include "quarn/driver/compiler.h"
#include "quarn/error_reporters/text_report.h"

namespace {

using namespace quarn;

const char kUsage[] =
    "usage: quarn_compile [--options JSON] [--input-map FILE] [--map OUT] [--output OUT] FILE\n";

bool read_all(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

int run(int argc, char** argv) {
  std::string options_text = "{}", input_map_path, map_out, output_out, file;
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    if (a == "--options" && i + 1 < argc)
      options_text = argv[++i];
    else if (a == "--input-map" && i + 1 < argc)
      input_map_path = argv[++i];
    else if (a == "--map" && i + 1 < argc)
      map_out = argv[++i];
    else if (a == "--output" && i + 1 < argc)
      output_out = argv[++i];
    else if (file.empty() && !a.starts_with("--"))
      file = a;
    else {
      std::fputs(kUsage, stderr);
      return 2;
    }
  }
  if (file.empty()) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  std::string text, input_map;
  if (!read_all(file, text) || !is_valid_utf8(text) ||
      (!input_map_path.empty() && !read_all(input_map_path, input_map))) {
    std::fprintf(stderr, "quarn_compile: cannot read '%s' as UTF-8 text\n", file.c_str());
    return 2;
  }
  auto opts = options::read_options(options_text);
  if (!opts) {
    std::fprintf(stderr, "quarn_compile: bad options: %s\n", opts.error().c_str());
    return 2;
  }
  options::Options call = std::move(opts).value();
  call.filename = file;
  if (!input_map_path.empty())
    call.config.input_source_map = options::InputSourceMap{{false, false, std::move(input_map)}};

  driver::Compiler compiler(std::make_shared<SourceMap>());
  Globals globals;
  auto guard = GLOBALS.enter(globals);
  auto cm = compiler.new_call_source_map();
  SourceFilePtr fm =
      cm->new_source_file(std::make_shared<const FileName>(FileName::real(file)), std::move(text));
  auto result = run_with_text_report<driver::TransformOutput>(cm, [&](Handler& handler) {
    SingleThreadedComments comments;
    return compiler.process_js_with_custom_pass(cm, fm, std::nullopt, handler, call, comments,
                                                nullptr, nullptr);
  });
  if (!result) {
    std::fprintf(stderr, "%s\n", result.error().to_string().c_str());
    return 1;
  }
  std::fwrite(result->code.data(), 1, result->code.size(), stdout);
  if (result->map && !map_out.empty()) {
    std::ofstream out(map_out, std::ios::binary);
    out << *result->map;
    if (!out) {
      std::fprintf(stderr, "quarn_compile: cannot write '%s'\n", map_out.c_str());
      return 2;
    }
  }
  if (!output_out.empty()) {
    std::ofstream out(output_out, std::ios::binary);
    out << result->output.value_or("{}");
    if (!out) {
      std::fprintf(stderr, "quarn_compile: cannot write '%s'\n", output_out.c_str());
      return 2;
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const quarn::InternalError& e) {
    std::fprintf(stderr, "quarn_compile: internal error: %s\n", e.message().c_str());
    return 70;
  }
}
