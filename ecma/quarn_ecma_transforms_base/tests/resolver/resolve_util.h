#pragma once
// Test-only helpers: parse a snippet, resolve it, and print it with every
// identifier that carries a context written as `name#n` (contexts numbered in
// order of first appearance; the unresolved context is `#u`). Every resolve
// also checks that a second run changes no context.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <absl/container/flat_hash_map.h>

#include "quarn/common/hygiene.h"
#include "quarn/common/source_file.h"
#include "quarn/ecma/ast/arena.h"
#include "quarn/ecma/codegen/codegen.h"
#include "quarn/ecma/parser/parser.h"
#include "quarn/ecma/transforms/base/resolver.h"
#include "quarn/ecma/visit/visit.h"

namespace quarn::transforms::testing {

enum class Lang { Script, Module, Ts, TsScript, Jsx, TsDisabled };

inline bool is_ts(Lang lang) {
  return lang == Lang::Ts || lang == Lang::TsScript || lang == Lang::TsDisabled;
}

// Every context in the tree, in walk order.
class ContextList : public ast::Visit {
 public:
  std::vector<uint32_t> contexts;
  void visit_syntax_context(const SyntaxContext& n) override { contexts.push_back(n.value); }
};

template <class Node>
std::vector<uint32_t> contexts_of(const Node& n) {
  ContextList list;
  list.visit_program(n);
  return list.contexts;
}

// The contexts outside types, in walk order, each written as the number of
// its first appearance: two resolutions that tell the same names apart give
// the same list, whatever marks they made.
class ValueContextList : public ContextList {
 public:
  void visit_ts_type(const ast::TsType&) override {}
  void visit_ts_type_ann(const ast::TsTypeAnn&) override {}
  void visit_ts_type_param_decl(const ast::TsTypeParamDecl&) override {}
  void visit_ts_type_param_instantiation(const ast::TsTypeParamInstantiation&) override {}
  void visit_ts_expr_with_type_args(const ast::TsExprWithTypeArgs&) override {}
  void visit_ts_index_signature(const ast::TsIndexSignature&) override {}
  void visit_ts_interface_decl(const ast::TsInterfaceDecl& n) override { visit_ident(n.id); }
  void visit_ts_type_alias_decl(const ast::TsTypeAliasDecl& n) override { visit_ident(n.id); }
};

inline std::vector<uint32_t> value_context_classes(const ast::Program& p) {
  ValueContextList list;
  list.visit_program(p);
  absl::flat_hash_map<uint32_t, uint32_t> first;
  std::vector<uint32_t> out;
  out.reserve(list.contexts.size());
  for (uint32_t c : list.contexts)
    out.push_back(first.try_emplace(c, static_cast<uint32_t>(first.size())).first->second);
  return out;
}

// Writes `#n` after the name of every identifier with a context.
class ContextNamer : public ast::VisitMut {
 public:
  explicit ContextNamer(SyntaxContext unresolved) : unresolved_(unresolved) {}
  void visit_mut_ident(ast::Ident& n) override {
    if (n.ctxt.is_empty()) return;
    std::string name = n.sym.to_string() + "#";
    if (n.ctxt == unresolved_) {
      name += "u";
    } else {
      auto [it, inserted] = numbers_.try_emplace(n.ctxt.value, numbers_.size() + 1);
      name += std::to_string(it->second);
    }
    n.sym = Atom(name);
  }

 private:
  SyntaxContext unresolved_;
  absl::flat_hash_map<uint32_t, size_t> numbers_;
};

struct Resolved {
  Globals globals;
  ast::Arena arena;
  ast::Program program;
  Mark unresolved_mark;
  Mark top_level_mark;
  bool parsed = false;
  bool stable = false;        // a second run changed nothing
  bool lint_may_find = true;  // the first run's word
};

inline std::unique_ptr<Resolved> resolve(const std::string& text, Lang lang,
                                         bool resolve_types = true) {
  auto out = std::make_unique<Resolved>();
  auto globals = GLOBALS.enter(out->globals);
  ast::ArenaScope scope(out->arena);
  auto name = std::make_shared<const FileName>(FileName::real("t.js"));
  SourceFile file(name, false, name, std::make_shared<const std::string>(text), BytePos(1));
  Syntax syntax;
  if (is_ts(lang)) {
    TsSyntax ts;
    ts.decorators = true;
    syntax = Syntax::make_ts(ts);
  } else {
    EsSyntax es;
    es.jsx = lang == Lang::Jsx;
    es.decorators = true;
    es.import_attributes = true;
    es.auto_accessors = true;
    es.explicit_resource_management = true;
    syntax = Syntax::make_es(es);
  }
  std::vector<ecma::ParseError> errors;
  if (lang == Lang::Script || lang == Lang::TsScript) {
    auto r = ecma::parse_file_as_script(file, syntax, EsVersion::EsNext, nullptr, errors);
    if (!r.is_ok() || !errors.empty()) return out;
    out->program = ast::Program(std::move(r).value());
  } else {
    auto r = ecma::parse_file_as_module(file, syntax, EsVersion::EsNext, nullptr, errors);
    if (!r.is_ok() || !errors.empty()) return out;
    out->program = ast::Program(std::move(r).value());
  }
  out->parsed = true;
  out->unresolved_mark = Mark::make();
  out->top_level_mark = Mark::make();
  bool typescript = lang == Lang::Ts || lang == Lang::TsScript;
  ScopeResolver first(out->unresolved_mark, out->top_level_mark, typescript, resolve_types);
  first.visit_mut_program(out->program);
  out->lint_may_find = first.lint_may_find();
  std::vector<uint32_t> once = contexts_of(out->program);
  ScopeResolver second(out->unresolved_mark, out->top_level_mark, typescript, resolve_types);
  second.visit_mut_program(out->program);
  out->stable = contexts_of(out->program) == once;
  return out;
}

// The resolved program printed minified with `name#n` identifiers, or a
// message that says what went wrong.
inline std::string resolve_dump(const std::string& text, Lang lang = Lang::Module,
                                bool resolve_types = true) {
  std::unique_ptr<Resolved> r = resolve(text, lang, resolve_types);
  if (!r->parsed) return "<parse error>";
  if (!r->stable) return "<second run changed contexts>";
  auto globals = GLOBALS.enter(r->globals);
  ast::ArenaScope scope(r->arena);
  ContextNamer namer(SyntaxContext::empty().apply_mark(r->unresolved_mark));
  namer.visit_mut_program(r->program);
  codegen::CodegenConfig cfg;
  cfg.minify = true;
  cfg.omit_last_semi = true;
  std::string out;
  if (!codegen::print_program(cfg, nullptr, nullptr, r->program, out).is_ok())
    return "<print error>";
  return out;
}

struct DumpCase {
  const char* input;
  const char* expected;
};

}  // namespace quarn::transforms::testing
