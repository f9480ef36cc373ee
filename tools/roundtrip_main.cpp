// Parses one file and prints it back: the command-line face of the parser and
// the printer, used by the round-trip checks of real code.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "quarn/common/atom.h"
#include "quarn/common/comments.h"
#include "quarn/common/es_version_names.h"
#include "quarn/common/file_name.h"
#include "quarn/common/source_map.h"
#include "quarn/common/utf8.h"
#include "quarn/ecma/ast/arena.h"
#include "quarn/ecma/codegen/codegen.h"
#include "quarn/ecma/codegen/srcmap.h"
#include "quarn/ecma/parser/error_diagnostic.h"
#include "quarn/ecma/parser/parser.h"
#include "quarn/error_reporters/text_report.h"
#include "tool_main.h"

namespace {

using namespace quarn;

const char kUsage[] =
    "usage: roundtrip [--ts] [--jsx] [--dts] [--script | --module] [--minify] [--ascii-only]\n"
    "                 [--import-attributes] [--return-outside-function]\n"
    "                 [--target es5|es2015|...|esnext] [--source-map OUT] FILE\n"
    "A .cjs file may return at its top level.\n";

bool ends_with(const std::string& s, std::string_view suffix) {
  return s.size() >= suffix.size() &&
         s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Leaves `out` untouched when the name is unknown, so the caller's default survives a failed
// lookup.
bool parse_target(std::string_view t, EsVersion& out) {
  std::optional<EsVersion> v = es_version_named(t);
  if (v) out = *v;
  return v.has_value();
}

// Holds the flags exactly as given. The syntax actually used is worked out later in run, where the
// file name may also decide it.
struct Options {
  bool ts = false, jsx = false, dts = false, script = false, module = false;
  bool minify = false, ascii_only = false;
  bool import_attributes = false, return_outside_function = false;
  EsVersion target = EsVersion::EsNext;
  std::string source_map;
  std::string file;
};

// Returns 0 on success, 1 when parsing or printing fails, and 2 for bad usage, unreadable input or
// a source map that cannot be written.
int run(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    if (a == "--ts")
      o.ts = true;
    else if (a == "--jsx")
      o.jsx = true;
    else if (a == "--dts")
      o.dts = true;
    else if (a == "--script")
      o.script = true;
    else if (a == "--module")
      o.module = true;
    else if (a == "--minify")
      o.minify = true;
    else if (a == "--ascii-only")
      o.ascii_only = true;
    else if (a == "--import-attributes")
      o.import_attributes = true;
    else if (a == "--return-outside-function")
      o.return_outside_function = true;
    else if (a == "--target" && i + 1 < argc) {
      // The index moves on before the lookup, so argv[i] in the message below is the rejected
      // value and not the flag.
      if (!parse_target(argv[++i], o.target)) {
        std::fprintf(stderr, "roundtrip: unknown target '%s'\n%s", argv[i], kUsage);
        return 2;
      }
    } else if (a == "--source-map" && i + 1 < argc) {
      o.source_map = argv[++i];
    } else if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (!a.empty() && a[0] == '-' && a != "-") {
      std::fprintf(stderr, "roundtrip: unknown option '%s'\n%s", argv[i], kUsage);
      return 2;
    } else if (o.file.empty()) {
      o.file = a;
    } else {
      std::fputs(kUsage, stderr);
      return 2;
    }
  }
  // The two goals exclude each other. Giving neither is allowed and selects parse_file_as_program
  // further down.
  if (o.file.empty() || (o.script && o.module)) {
    std::fputs(kUsage, stderr);
    return 2;
  }

  std::string text;
  if (!tools::read_input("roundtrip", o.file, text)) return 2;

  // Syntax: from the flags, else from the file name.
  bool ts = o.ts, dts = o.dts, jsx = o.jsx;
  // A single syntax flag switches off the file name lookup completely: `--jsx a.ts` is parsed as
  // JavaScript with JSX, not as TypeScript. Input from `-` matches no suffix and stays plain
  // JavaScript unless flags say otherwise.
  if (!o.ts && !o.jsx && !o.dts) {
    const std::string& f = o.file;
    // Must come before the plain TypeScript test, since `x.d.ts` also ends with `.ts` and would
    // otherwise lose its declaration-file mode.
    if (ends_with(f, ".d.ts") || ends_with(f, ".d.mts") || ends_with(f, ".d.cts"))
      ts = dts = true;
    else if (ends_with(f, ".ts") || ends_with(f, ".mts") || ends_with(f, ".cts"))
      ts = true;
    else if (ends_with(f, ".tsx"))
      ts = jsx = true;
    else if (ends_with(f, ".jsx"))
      jsx = true;
  }
  // Makes `--dts` alone enough to select TypeScript.
  if (dts) ts = true;
  Syntax syntax;
  // Only the JavaScript branch reads `--import-attributes` and `--return-outside-function`; with
  // TypeScript they have no effect.
  if (ts) {
    TsSyntax s;
    s.tsx = jsx;
    s.dts = dts;
    s.decorators = true;
    syntax = Syntax::make_ts(s);
  } else {
    EsSyntax s;
    s.jsx = jsx;
    s.import_attributes = o.import_attributes;
    // A CommonJS module body is a function body.
    s.allow_return_outside_function = o.return_outside_function || ends_with(o.file, ".cjs");
    syntax = Syntax::make_es(s);
  }

  // The run's atoms in a session, as a compilation of the add-on has them.
  AtomSession atoms;
  // Opened before anything is parsed and declared ahead of the arena and the program, so the
  // session outlives the tree built under it.
  AtomSession::Scope atom_scope(atoms);
  auto cm = std::make_shared<SourceMap>();
  auto file = cm->new_source_file(
      std::make_shared<const FileName>(FileName::real(o.file == "-" ? "<stdin>" : o.file)),
      std::move(text));
  // The parser fills this and the printer reads it, which is how comments get from the input to
  // the output.
  SingleThreadedComments comments;
  ast::Arena arena;
  ast::ArenaScope scope(arena);

  // Lives outside the lambda because the printer needs the tree after the reporting run is over.
  // It stays empty when the parse fails fatally.
  std::optional<ast::Program> program;
  auto parsed = run_with_text_report<Unit>(cm, [&](Handler& handler) -> Result<Unit, Error> {
    std::vector<ecma::ParseError> errors;
    // Moves each error out of the list, so call it once, after the last error has been added.
    auto emit_all = [&] {
      for (ecma::ParseError& e : errors) ecma::error_into_diagnostic(std::move(e), handler).emit();
    };
    // The three branches differ only in the parse goal. Each appends a fatal error to the
    // recoverable ones already recorded, so all of them are emitted together.
    if (o.script) {
      auto r = ecma::parse_file_as_script(*file, syntax, o.target, &comments, errors);
      if (!r.is_ok())
        errors.push_back(std::move(r).error());
      else
        program.emplace(std::move(r).value());
    } else if (o.module) {
      auto r = ecma::parse_file_as_module(*file, syntax, o.target, &comments, errors);
      if (!r.is_ok())
        errors.push_back(std::move(r).error());
      else
        program.emplace(std::move(r).value());
    } else {
      auto r = ecma::parse_file_as_program(*file, syntax, o.target, &comments, errors);
      if (!r.is_ok())
        errors.push_back(std::move(r).error());
      else
        program.emplace(std::move(r).value());
    }
    // The rendered diagnostics become the failure of the run.
    emit_all();
    return ok();
  });
  // Recoverable errors can leave a program behind, so the run's result is tested as well as the
  // tree; code with recorded errors is not printed.
  if (!parsed.is_ok() || !program) {
    tools::print_failure(parsed.is_ok() ? "syntax error" : parsed.error().to_string());
    return 1;
  }

  codegen::CodegenConfig cfg;
  cfg.minify = o.minify;
  cfg.ascii_only = o.ascii_only;
  cfg.target = o.target;
  std::string out;
  std::vector<codegen::SrcmapEntry> entries;
  // Printing goes into a string first, so a printer failure leaves stdout empty. Positions are
  // collected only when a source map was requested.
  auto printed = codegen::print_program(cfg, cm.get(), &comments, *program, out,
                                        o.source_map.empty() ? nullptr : &entries);
  if (!printed.is_ok()) {
    std::fprintf(stderr, "roundtrip: failed to emit module: %s\n", printed.error().message.c_str());
    return 1;
  }
  // Comes before the write to stdout: if the map file cannot be opened, the run exits with 2 and
  // prints no code.
  if (!o.source_map.empty()) {
    auto map = codegen::build_source_map(*file, entries, o.file, true);
    std::ofstream sm(o.source_map, std::ios::binary);
    sm << map.to_json();
    if (!sm) {
      std::fprintf(stderr, "roundtrip: cannot write '%s'\n", o.source_map.c_str());
      return 2;
    }
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return quarn::tools::tool_main("roundtrip", [&] { return run(argc, argv); });
}
