/*
 * Both dump helpers take the same path: parse_and_resolve builds a Compiled, a pass rewrites its
 * program in place, and print turns the tree into text. parse_and_resolve enters the globals and
 * the arena only for its own duration, so a caller must enter both again before it runs a pass on
 * the result. Failures come back as marker strings such as "<parse error>", so they show up in the
 * text a test compares.
 */
#pragma once
// Test helpers: parse a snippet, give every `name$$N` identifier the name
// `name` and a context of its own (the same N, the same fresh mark), resolve
// the rest, run hygiene or the mangler, and print the result minified.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "quarn/common/hygiene.h"
#include "quarn/common/source_file.h"
#include "quarn/ecma/ast/arena.h"
#include "quarn/ecma/codegen/codegen.h"
#include "quarn/ecma/parser/parser.h"
#include "quarn/ecma/transforms/base/hygiene.h"
#include "quarn/ecma/transforms/base/resolver.h"
#include "quarn/ecma/visit/visit.h"
#include "test_passes.h"

namespace quarn::transforms::testing {

// Only Script parses as a script; Module, Ts and Jsx all parse as modules, and Jsx is plain ES
// syntax with the jsx flag on.
enum class Lang { Script, Module, Ts, Jsx };

// Members are destroyed in reverse order, so the program goes before the arena and the globals it
// was built under. Keep that order when adding fields.
struct Compiled {
  Globals globals;
  ast::Arena arena;
  ast::Program program;
  Mark unresolved_mark;
  Mark top_level_mark;
  bool parsed = false;
};

inline std::unique_ptr<Compiled> parse_and_resolve(const std::string& text, Lang lang) {
  auto out = std::make_unique<Compiled>();
  auto globals = GLOBALS.enter(out->globals);
  ast::ArenaScope scope(out->arena);
  auto name = std::make_shared<const FileName>(FileName::real("t.js"));
  SourceFile file(name, false, name, std::make_shared<const std::string>(text), BytePos(1));
  Syntax syntax;
  if (lang == Lang::Ts) {
    syntax = Syntax::make_ts(TsSyntax{});
  } else {
    EsSyntax es;
    es.jsx = lang == Lang::Jsx;
    syntax = Syntax::make_es(es);
  }
  std::vector<ecma::ParseError> errors;
  if (lang == Lang::Script) {
    auto r = ecma::parse_file_as_script(file, syntax, EsVersion::EsNext, nullptr, errors);
    // Errors the parser recovered from count as failure too. The early return leaves `parsed`
    // false and both marks unassigned, so callers test `parsed` first.
    if (!r.is_ok() || !errors.empty()) return out;
    out->program = ast::Program(std::move(r).value());
  } else {
    auto r = ecma::parse_file_as_module(file, syntax, EsVersion::EsNext, nullptr, errors);
    if (!r.is_ok() || !errors.empty()) return out;
    out->program = ast::Program(std::move(r).value());
  }
  out->parsed = true;
  FreshMarker marker;
  // This has to run before the resolver, which then finds the `$$N` identifiers already carrying
  // contexts and resolves the others.
  marker.visit_mut_program(out->program);
  out->unresolved_mark = Mark::make();
  out->top_level_mark = Mark::make();
  ScopeResolver resolver(out->unresolved_mark, out->top_level_mark, lang == Lang::Ts);
  resolver.visit_mut_program(out->program);
  return out;
}

inline std::string print(const ast::Program& program) {
  codegen::CodegenConfig cfg;
  cfg.minify = true;
  // Drops the final semicolon, so `a$$1 + a;` at the end of an input is expected as `a+a1`.
  cfg.omit_last_semi = true;
  std::string out;
  if (!codegen::print_program(cfg, nullptr, nullptr, program, out).is_ok()) return "<print error>";
  return out;
}

struct HygieneOptions {
  bool keep_class_names = false;
  bool ignore_eval = false;
};

inline std::string hygiene_dump(const std::string& text, Lang lang = Lang::Module,
                                HygieneOptions opts = {}) {
  std::unique_ptr<Compiled> c = parse_and_resolve(text, lang);
  if (!c->parsed) return "<parse error>";
  auto globals = GLOBALS.enter(c->globals);
  ast::ArenaScope scope(c->arena);
  HygienePass pass = hygiene_pass_with_config(
      RenameConfig{c->top_level_mark, opts.keep_class_names, opts.ignore_eval});
  pass.visit_mut_program(c->program);
  return print(c->program);
}

struct MangleOptions {
  std::vector<std::string> preserved;  // names whose keys keep them
  std::optional<RenameMap> cache;
};

inline std::string mangle_dump(const std::string& text, Lang lang = Lang::Module,
                               MangleOptions opts = {}) {
  std::unique_ptr<Compiled> c = parse_and_resolve(text, lang);
  if (!c->parsed) return "<parse error>";
  auto globals = GLOBALS.enter(c->globals);
  ast::ArenaScope scope(c->arena);
  MangleRenamer renamer;
  if (!opts.preserved.empty()) {
    // Matches by spelling but stores whole ids, so preserving "keep" covers every binding of that
    // name, whatever its context. It must run after resolving, when ids are final, and before the
    // mangler changes the names.
    struct Collect : ast::Visit {
      const std::vector<std::string>* names;
      IdSet* out;
      void visit_ident(const ast::Ident& n) override {
        for (const std::string& s : *names)
          if (n.sym == s) out->insert(ast::to_id(n));
      }
    } collect;
    collect.names = &opts.preserved;
    collect.out = &renamer.preserved;
    collect.visit_program(c->program);
  }
  renamer.cache = std::move(opts.cache);
  run_mangle_rename_pass(c->program, RenameConfig{c->top_level_mark, false, false}, renamer);
  return print(c->program);
}

struct Case {
  const char* input;
  const char* expected;
};

}  // namespace quarn::transforms::testing
