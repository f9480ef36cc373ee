/*
 * Gives command-line tools a common frame: reading an input file, turning exceptions into an exit
 * code, and running a callback over one parsed and resolved script before printing it to standard
 * output. rewrite_script returns 0 on success, 1 for a syntax or print error and 2 for an
 * unreadable file; tool_main adds 3 for an exception it catches.
 */
#include "quarn/ecma/testing/tool.h"

#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

#include "quarn/common/hygiene.h"
#include "quarn/common/source_file.h"
#include "quarn/ecma/ast/arena.h"
#include "quarn/ecma/codegen/codegen.h"
#include "quarn/ecma/parser/parser.h"
#include "quarn/ecma/transforms/base/resolver.h"

namespace quarn::ast::testing {

std::optional<std::string> read_tool_input(const char* tool, const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "%s: cannot read %s\n", tool, path);
    return std::nullopt;
  }
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

int tool_main(const char* tool, int (*run)(int, char**), int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", tool, e.what());
    return 3;
  }
}

int rewrite_script(const char* tool, const char* path,
                   const std::function<void(Program&, SyntaxContext)>& rewrite) {
  std::optional<std::string> text = read_tool_input(tool, path);
  if (!text) return 2;
  Globals globals;
  auto g = GLOBALS.enter(globals);
  Arena arena;
  // Declared before the tree, so the arena and its scope are still alive when program is
  // destroyed.
  ArenaScope scope(arena);
  auto name = std::make_shared<const FileName>(FileName::real(path));
  SourceFile file(name, false, name, std::make_shared<const std::string>(std::move(*text)),
                  BytePos(1));
  std::vector<ecma::ParseError> errors;
  auto parsed = ecma::parse_file_as_script(file, Syntax(), EsVersion::EsNext, nullptr, errors);
  // A parse that succeeds but recorded errors is refused too.
  if (!parsed.is_ok() || !errors.empty()) {
    std::fprintf(stderr, "%s: syntax error\n", tool);
    return 1;
  }
  Program program(std::move(parsed).value());
  // The same mark goes to the resolver and, as a context, to rewrite, which can thus recognise
  // unresolved names.
  Mark unresolved = Mark::make();
  transforms::ScopeResolver resolver(unresolved, Mark::make(), false);
  resolver.visit_mut_program(program);
  rewrite(program, SyntaxContext::empty().apply_mark(unresolved));
  // Text is gathered first, so a print error writes nothing to stdout.
  std::string out;
  if (!codegen::print_program(codegen::CodegenConfig{}, nullptr, nullptr, program, out).is_ok()) {
    std::fprintf(stderr, "%s: print error\n", tool);
    return 1;
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}

}  // namespace quarn::ast::testing
