/*
 * Lists the files of the corpus packages and turns one of them into a parsed and resolved program
 * for a test to run a pass on. corpus_files pairs each path with its parse settings, and load
 * parses one such entry under globals and an arena that the result owns. The result's ok flag has
 * to be checked before its program is used. load leaves both scopes on return, so callers enter
 * the globals and the arena again before they work on the program.
 */
#pragma once
// The real-code corpus of the hygiene tests: the packages the parser tests
// read, each file parsed, resolved and printed.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "quarn/common/hygiene.h"
#include "quarn/common/source_file.h"
#include "quarn/common/testing/corpus.h"
#include "quarn/ecma/ast/arena.h"
#include "quarn/ecma/codegen/codegen.h"
#include "quarn/ecma/parser/parser.h"
#include "quarn/ecma/transforms/base/resolver.h"

namespace quarn::transforms::testing {

namespace fs = std::filesystem;

using quarn::testing::node_modules;
using quarn::testing::read_file;

struct CorpusFile {
  fs::path path;
  bool module = false;
  bool typescript = false;
  bool dts = false;
};

inline std::vector<CorpusFile> corpus_files() {
  std::vector<CorpusFile> out;
  // An .mjs file is parsed as a module even in a package that is not marked as one.
  for (const quarn::testing::CorpusPackage& pkg : quarn::testing::kCorpusPackages)
    for (fs::path& f : quarn::testing::package_files(pkg))
      out.push_back(CorpusFile{f, pkg.module || f.extension() == ".mjs", pkg.typescript, pkg.dts});
  return out;
}

// One compilation of one corpus file.
struct CorpusProgram {
  // Members are destroyed in reverse order, so the program goes before the arena and the globals.
  Globals globals;
  ast::Arena arena;
  ast::Program program;
  Mark unresolved_mark, top_level_mark;
  std::string parsed_print;  // printed before the resolver runs
  bool ok = false;
};

inline std::string print_readable(const ast::Program& program) {
  codegen::CodegenConfig cfg;
  std::string out;
  if (!codegen::print_program(cfg, nullptr, nullptr, program, out).is_ok()) return "<print error>";
  return out;
}

inline std::unique_ptr<CorpusProgram> load(const CorpusFile& f) {
  auto out = std::make_unique<CorpusProgram>();
  auto g = GLOBALS.enter(out->globals);
  ast::ArenaScope scope(out->arena);
  auto name = std::make_shared<const FileName>(FileName::real(f.path.string()));
  SourceFile file(name, false, name, std::make_shared<const std::string>(read_file(f.path)),
                  BytePos(1));
  Syntax syntax;
  if (f.typescript) {
    TsSyntax ts;
    ts.dts = f.dts;
    syntax = Syntax::make_ts(ts);
  }
  std::vector<ecma::ParseError> errors;
  if (f.module) {
    auto r = ecma::parse_file_as_module(file, syntax, EsVersion::EsNext, nullptr, errors);
    // Errors the parser recovered from count as failure too; the result then has ok still false.
    if (!r.is_ok() || !errors.empty()) return out;
    out->program = ast::Program(std::move(r).value());
  } else {
    auto r = ecma::parse_file_as_program(file, syntax, EsVersion::EsNext, nullptr, errors);
    if (!r.is_ok() || !errors.empty()) return out;
    out->program = std::move(r).value();
  }
  // Must come before the resolver, so that the text shows the program as parsed.
  out->parsed_print = print_readable(out->program);
  out->unresolved_mark = Mark::make();
  out->top_level_mark = Mark::make();
  ScopeResolver resolver(out->unresolved_mark, out->top_level_mark, f.typescript);
  resolver.visit_mut_program(out->program);
  out->ok = true;
  return out;
}

}  // namespace quarn::transforms::testing
