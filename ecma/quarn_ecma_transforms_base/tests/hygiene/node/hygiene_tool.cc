// Runs hygiene over files for the Node tests, which run what it prints.
// (A .cc file, so that the package's test glob leaves it out of the tests.)
//
//   hygiene_tool --plain|--shared|--marked --module|--program [--mangle] IN OUT [IN OUT ...]
//
// --plain resolves and runs hygiene. --shared first renames every bound
// identifier to the one text `v`, each binding with a context of its own (as
// if a pass had made all of them), so that only hygiene keeps them apart.
// --marked gives `name$$N` identifiers fresh marks before resolving (a
// program that means the same with the `$$N` suffixes as real names).
// --mangle renames in mangle mode (short names, nothing preserved) instead.
// --keep-class-names keeps class names.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>

#include "hygiene/test_passes.h"
#include "quarn/common/hygiene.h"
#include "quarn/common/source_file.h"
#include "quarn/ecma/ast/arena.h"
#include "quarn/ecma/codegen/codegen.h"
#include "quarn/ecma/parser/parser.h"
#include "quarn/ecma/testing/tool.h"
#include "quarn/ecma/transforms/base/hygiene.h"
#include "quarn/ecma/transforms/base/resolver.h"
#include "quarn/ecma/visit/visit.h"

namespace {

using namespace quarn;
using namespace quarn::ast;

struct Options {
  bool module = false;
  bool shared = false;
  bool marked = false;
  bool mangle = false;
  bool keep_class_names = false;
};

bool transform(const std::string& text, const Options& opts, std::string& out) {
  Globals globals;
  auto g = GLOBALS.enter(globals);
  Arena arena;
  ArenaScope scope(arena);
  auto name = std::make_shared<const FileName>(FileName::real("input.js"));
  SourceFile file(name, false, name, std::make_shared<const std::string>(text), BytePos(1));
  std::vector<ecma::ParseError> errors;
  Program program;
  if (opts.module) {
    auto r = ecma::parse_file_as_module(file, Syntax(), EsVersion::EsNext, nullptr, errors);
    if (!r.is_ok()) return false;
    program = Program(std::move(r).value());
  } else {
    auto r = ecma::parse_file_as_program(file, Syntax(), EsVersion::EsNext, nullptr, errors);
    if (!r.is_ok()) return false;
    program = std::move(r).value();
  }
  if (!errors.empty()) return false;
  if (opts.marked) {
    transforms::testing::FreshMarker marker;
    marker.visit_mut_program(program);
  }
  Mark unresolved = Mark::make(), top_level = Mark::make();
  transforms::ScopeResolver resolver(unresolved, top_level, false);
  resolver.visit_mut_program(program);
  if (opts.shared) {
    transforms::testing::share_text(program, SyntaxContext::empty().apply_mark(unresolved),
                                    top_level);
  }
  transforms::RenameConfig config{top_level, opts.keep_class_names, false};
  if (opts.mangle) {
    transforms::run_mangle_rename_pass(program, config, transforms::MangleRenamer{});
  } else {
    transforms::HygienePass hygiene = transforms::hygiene_pass_with_config(config);
    hygiene.visit_mut_program(program);
  }
  codegen::CodegenConfig cfg;
  return codegen::print_program(cfg, nullptr, nullptr, program, out).is_ok();
}

int run(int argc, char** argv) {
  Options opts;
  int i = 1;
  for (; i < argc && std::string_view(argv[i]).starts_with("--"); ++i) {
    std::string_view a = argv[i];
    opts.shared |= a == "--shared";
    opts.marked |= a == "--marked";
    opts.module |= a == "--module";
    opts.mangle |= a == "--mangle";
    opts.keep_class_names |= a == "--keep-class-names";
  }
  if (i == argc || (argc - i) % 2 != 0) {
    std::fputs(
        "usage: hygiene_tool --plain|--shared|--marked --module|--program [--mangle] "
        "[--keep-class-names] IN OUT ...\n",
        stderr);
    return 2;
  }
  for (; i < argc; i += 2) {
    std::optional<std::string> text = ast::testing::read_tool_input("hygiene_tool", argv[i]);
    if (!text) return 2;
    std::string out;
    if (!transform(*text, opts, out)) {
      std::fprintf(stderr, "hygiene_tool: %s does not parse\n", argv[i]);
      return 1;
    }
    std::ofstream o(argv[i + 1], std::ios::binary);
    o.write(out.data(), static_cast<std::streamsize>(out.size()));
    if (!o) {
      std::fprintf(stderr, "hygiene_tool: cannot write %s\n", argv[i + 1]);
      return 2;
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return quarn::ast::testing::tool_main("hygiene_tool", run, argc, argv);
}
