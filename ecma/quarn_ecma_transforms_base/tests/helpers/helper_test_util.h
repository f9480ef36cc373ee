#pragma once
// Test support: a compilation's context, parsing and printing of snippets, and
// a stand-in for the passes that request helpers.

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "quarn/common/file_name.h"
#include "quarn/common/hygiene.h"
#include "quarn/common/source_file.h"
#include "quarn/ecma/ast/ast.h"
#include "quarn/ecma/codegen/codegen.h"
#include "quarn/ecma/parser/parser.h"
#include "quarn/ecma/transforms/base/helpers/helpers.h"
#include "quarn/ecma/visit/visit.h"

namespace quarn::helpers::testing {

// GLOBALS and an arena, installed for the object's lifetime.
struct Compilation {
  Globals globals;
  ast::Arena arena;
  ScopedSlot<Globals, GlobalsSlotTag>::Guard globals_guard{&globals};
  ast::ArenaScope arena_scope{arena};
};

inline ast::Program parse_program(std::string_view text, bool module) {
  auto name = std::make_shared<const FileName>(FileName::real("input.js"));
  SourceFile file(name, false, name, std::make_shared<const std::string>(text), BytePos(1));
  std::vector<ecma::ParseError> errors;
  Syntax syntax = Syntax::make_es(EsSyntax{});
  if (module) {
    auto r = ecma::parse_file_as_module(file, syntax, EsVersion::EsNext, nullptr, errors);
    if (!r.is_ok()) throw std::runtime_error("parse error: " + r.error().debug());
    return ast::Program(std::move(r).value());
  }
  auto r = ecma::parse_file_as_script(file, syntax, EsVersion::EsNext, nullptr, errors);
  if (!r.is_ok()) throw std::runtime_error("parse error: " + r.error().debug());
  return ast::Program(std::move(r).value());
}

inline std::string print(const ast::Program& program, bool minify = false) {
  codegen::CodegenConfig cfg;
  cfg.minify = minify;
  std::string out;
  auto printed = codegen::print_program(cfg, nullptr, nullptr, program, out);
  if (!printed.is_ok()) throw std::runtime_error("emit error: " + printed.error().message);
  return out;
}

// Does what a pass does where it writes a helper call: every identifier
// spelled `prefix` + a requestable helper's name, still in the empty context,
// requests that helper and becomes the helper's identifier.
class SimulatedRequests : public ast::VisitMut {
 public:
  explicit SimulatedRequests(std::string prefix) : prefix_(std::move(prefix)) {}
  void visit_mut_ident(ast::Ident& n) override {
    std::string_view text = n.sym.str();
    if (!n.ctxt.is_empty() || !text.starts_with(prefix_)) return;
    std::optional<HelperId> id = find_helper(text.substr(prefix_.size()));
    if (!id || !helper_info(*id).requestable) return;
    detail::request_helper(*id);
    n = helper_ident(*id, n.span);
  }

 private:
  std::string prefix_;
};

inline void simulate_requests(ast::Program& program, std::string prefix) {
  SimulatedRequests requests(std::move(prefix));
  requests.visit_mut_program(program);
}

}  // namespace quarn::helpers::testing
