#pragma once
// The main pass chain of one file: 24 members in a fixed order, each with a
// switch set when the chain is built. A member whose pass is not built yet is
// `AbsentMember` and runs nothing whatever its switch says; giving it a pass
// means changing its alias in `BuiltinMembers` and the line that fills it.

#include <memory>
#include <optional>
#include <utility>

#include "quarn/driver/comment_refiling.h"
#include "quarn/ecma/transforms/compat/compat.h"
#include "quarn/ecma/transforms/typescript/typescript.h"
#include "quarn/ecma/transforms/react/react.h"
#include "quarn/ecma/visit/visit.h"

namespace quarn::driver {

// Every member runs over the whole program (`run(ast::Program&)`); a module
// stays a module and a script a script.
template <class M>
struct ChainSlot {
  M member;
  bool on = false;
};

struct AbsentMember {
  void run(ast::Program&) {}
};

// A pass held behind the folding interface, run on the whole program.
struct FoldMember {
  std::unique_ptr<ast::Fold> pass;
  void run(ast::Program& program) {
    if (pass) program = pass->fold_program(std::move(program));
  }
};

// Hygiene over the whole program, with the resolver's top-level mark.
struct HygieneMember {
  Mark top_level_mark;
  bool keep_class_names = false;
  void run(ast::Program& program);
};

struct ReactMember {
  std::optional<transforms::react::ReactGroup> group;
  void run(ast::Program& program) {
    if (group) group->run(program);
  }
};

struct CommentRefilingMember {
  CommentRefiling pass;
  void run(ast::Program& program) { pass.run(program); }
};

// The member types of the chain that compiles files.
struct BuiltinMembers {
  using LintRules = AbsentMember;
  using Decorators = AbsentMember;
  using ExplicitResourceManagement = AbsentMember;
  using ImportAttributes = AbsentMember;
  using TypeScript = transforms::typescript::TypeScript;
  using Plugins = AbsentMember;
  using Extensions = FoldMember;
  using React = ReactMember;
  using ConstModules = AbsentMember;
  using GlobalInlining = AbsentMember;
  using ExportDefaultFrom = AbsentMember;
  using Simplifier = AbsentMember;
  using JsonParse = AbsentMember;
  using ParenRemover = AbsentMember;
  using Compat = transforms::compat::CompatChain;
  using ImportAnalysis = AbsentMember;
  using ReservedWords = AbsentMember;
  using HelperInjection = AbsentMember;
  using ModulePass = FoldMember;
  using Minification = AbsentMember;
  using Hygiene = HygieneMember;
  using Fixer = AbsentMember;
  using JestHoisting = AbsentMember;
  using CommentRefiling = CommentRefilingMember;
};

template <class M>
class BasicMainPassChain final : public ast::Fold {
 public:
  ChainSlot<typename M::LintRules> lint_rules;
  ChainSlot<typename M::Decorators> decorators;
  ChainSlot<typename M::ExplicitResourceManagement> explicit_resource_management;
  ChainSlot<typename M::ImportAttributes> import_attributes;
  ChainSlot<typename M::TypeScript> typescript;
  ChainSlot<typename M::Plugins> plugins;
  ChainSlot<typename M::Extensions> extensions;
  ChainSlot<typename M::React> react;
  ChainSlot<typename M::ConstModules> const_modules;
  ChainSlot<typename M::GlobalInlining> global_inlining;
  ChainSlot<typename M::ExportDefaultFrom> export_default_from;
  ChainSlot<typename M::Simplifier> simplifier;
  ChainSlot<typename M::JsonParse> json_parse;
  ChainSlot<typename M::ParenRemover> paren_remover;
  ChainSlot<typename M::Compat> compat;
  ChainSlot<typename M::ImportAnalysis> import_analysis;
  ChainSlot<typename M::ReservedWords> reserved_words;
  ChainSlot<typename M::HelperInjection> helper_injection;
  ChainSlot<typename M::ModulePass> module_pass;
  ChainSlot<typename M::Minification> minification;
  ChainSlot<typename M::Hygiene> hygiene;
  ChainSlot<typename M::Fixer> fixer;
  ChainSlot<typename M::JestHoisting> jest;
  ChainSlot<typename M::CommentRefiling> comment_refiling;

  ast::Program fold_program(ast::Program program) override {
    run(program);
    return program;
  }
  ast::Module fold_module(ast::Module module) override {
    ast::Program program(std::move(module));
    run(program);
    return std::move(program.as_module());
  }
  ast::Script fold_script(ast::Script script) override {
    ast::Program program(std::move(script));
    run(program);
    return std::move(program.as_script());
  }

 private:
  template <class T>
  static void step(ChainSlot<T>& slot, ast::Program& program) {
    if (slot.on) slot.member.run(program);
  }
  void run(ast::Program& p) {
    step(lint_rules, p);
    step(decorators, p);
    step(explicit_resource_management, p);
    step(import_attributes, p);
    step(typescript, p);
    step(plugins, p);
    step(extensions, p);
    step(react, p);
    step(const_modules, p);
    step(global_inlining, p);
    step(export_default_from, p);
    step(simplifier, p);
    step(json_parse, p);
    step(paren_remover, p);
    step(compat, p);
    step(import_analysis, p);
    step(reserved_words, p);
    step(helper_injection, p);
    step(module_pass, p);
    step(minification, p);
    step(hygiene, p);
    step(fixer, p);
    step(jest, p);
    step(comment_refiling, p);
  }
};

using MainPassChain = BasicMainPassChain<BuiltinMembers>;

}  // namespace quarn::driver
