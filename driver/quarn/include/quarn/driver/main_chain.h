#pragma once
// The main pass chain of one file: its members in a fixed order, each with a
// switch set when the chain is built. The chain is written once, in
// QUARN_MAIN_CHAIN below; the slot fields, the switches, the order of the run,
// the building of the members and the tests' lists all expand from it.
//
// A member is any type with `void run(ast::Program&)` (the whole program; a
// module stays a module and a script a script). `VisitMutMember` and
// `FoldMember` adapt ordinary passes. A slot whose pass does not exist yet
// holds `AbsentMember`, which runs nothing whatever its switch says. Putting a
// pass into the product means changing its line here to the member type and
// writing its builder, `build(SlotTag<Slot::name>, const ChainBuild&)`, in
// src/main_chain.cpp; its switch is already in `chain_switches`.

#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <type_traits>
#include <utility>

#include "quarn/common/comments.h"
#include "quarn/common/handler.h"
#include "quarn/common/internal_error.h"
#include "quarn/common/source_map.h"
#include "quarn/common/syntax.h"
#include "quarn/common/syntax_context.h"
#include "quarn/compiler_base/config.h"
#include "quarn/driver/comment_refiling.h"
#include "quarn/driver/compiler.h"
#include "quarn/driver/plugin_resolution.h"
#include "quarn/ecma/lints/rule.h"
#include "quarn/ecma/transforms/base/helpers/helpers.h"
#include "quarn/ecma/transforms/base/helpers/inject_helpers.h"
#include "quarn/ecma/transforms/base/hygiene.h"
#include "quarn/ecma/transforms/compat/compat.h"
#include "quarn/ecma/transforms/compat/reserved_words.h"
#include "quarn/ecma/transforms/module/import_analysis.h"
#include "quarn/ecma/transforms/module/path.h"
#include "quarn/ecma/transforms/optimization/const_modules.h"
#include "quarn/ecma/transforms/optimization/inline_globals.h"
#include "quarn/ecma/transforms/optimization/json_parse.h"
#include "quarn/ecma/transforms/optimization/simplifier.h"
#include "quarn/ecma/transforms/proposal/decorators.h"
#include "quarn/ecma/transforms/proposal/explicit_resource_management.h"
#include "quarn/ecma/transforms/proposal/export_default_from.h"
#include "quarn/ecma/transforms/proposal/import_attributes.h"
#include "quarn/ecma/transforms/react/react.h"
#include "quarn/ecma/transforms/test_mock_hoisting.h"
#include "quarn/ecma/transforms/typescript/typescript.h"
#include "quarn/ecma/utils/parallel.h"
#include "quarn/ecma/visit/visit.h"

namespace quarn::driver {

struct AbsentMember {
  void run(ast::Program&) {}
};

// A mutating pass over the whole program (its program entry goes to its
// module or script entry).
template <class P>
struct VisitMutMember {
  P pass;
  void run(ast::Program& program) { pass.visit_mut_program(program); }
};

// A folding pass over the whole program, held by value or behind a pointer
// (a null pointer runs nothing).
template <class P>
struct FoldMember {
  P pass;
  void run(ast::Program& program) {
    if constexpr (requires { pass.get(); }) {
      if (pass) program = pass->fold_program(std::move(program));
    } else {
      program = pass.fold_program(std::move(program));
    }
  }
};

// The parenthesis fixer, or its remove-only form, with the comments store of
// the compilation.
struct FixerMember {
  std::optional<SingleThreadedComments> comments;
  bool removal_only = false;
  // The remover: its walk is left to the fixer, and its slot runs nothing.
  bool deferred = false;
  // The fixer: the remover has not run over the tree.
  bool removal_pending = false;
  void run(ast::Program& program);
  // The walk, whatever `deferred` says.
  void walk(ast::Program& program);
};

struct HygieneMember;

// Reserved words; where the remover's walk is left to the fixer (nothing
// between the two slots but this member, helper injection and hygiene), it
// runs the remover itself, before or after its own walk, when the passes
// until the fixer would see what the remover changes.
//
// Where hygiene is next to change the tree (`hygiene` set), the walk is left
// to hygiene's analysis, which meets every identifier this walk renames and
// everything it watches for the remover: only when that analysis meets one
// does the walk run, and hygiene after it.
struct ReservedWordsMember {
  transforms::compat::ReservedWords pass;
  FixerMember* remover = nullptr;
  FixerMember* fixer = nullptr;
  // Hygiene, when nothing between the two changes the tree but the helper
  // injection (`helpers_follow`), which changes nothing when no helper is used.
  HygieneMember* hygiene = nullptr;
  bool helpers_follow = false;
  // This run left its walk to hygiene.
  bool left_to_hygiene = false;
  void run(ast::Program& program);
  // The walk, with the remover where it is left to this member.
  void walk(ast::Program& program);
};

// Hygiene; it runs the reserved-words walk first where that member left it
// here and the analysis says the walk would change the tree.
//
// Where only passes that make no name and move no code ran since the
// resolver (`names_kept`: at most the JSX runtime's imports under names no
// other meets; and the TypeScript pass, whose lowering the resolver judges
// too), and the resolver found no two bindings of a name that may meet,
// hygiene would rename nothing: its analysis is skipped in a module that
// needs no helper.
struct HygieneMember {
  transforms::HygienePass pass;
  ReservedWordsMember* reserved_words = nullptr;
  bool names_kept = false;
  void run(ast::Program& program);
  // Whether the analysis may be skipped; takes the resolver's word.
  bool names_apart(const ast::Program& program) const;
};

// Helper injection, which adds nothing to a file that uses no helper: such a
// file pays only for the check.
struct HelperInjectionMember {
  helpers::InjectHelpers pass;
  void run(ast::Program& program) {
    if (helpers::any_helper_used()) pass.visit_mut_program(program);
  }
};

// The lint rules: they read the program and report through HANDLER.
struct LintMember {
  lints::LintRules rules;
  // The resolver met nothing the rules that walk the tree could find.
  bool walk_finds_nothing = false;
  void run(ast::Program& program) { lints::run_lint_rules(rules, program, walk_finds_nothing); }
};

// The minifier over the compiled program, when `jsc.minify` asks for
// compression or mangling: hygiene first, then a fresh resolve, then the
// minifier. Built only when one of the two groups is on.
struct MinificationMember {
  // `jsc.minify` as completed for the file (compress and mangle records or false).
  options::JsMinifyOptions options;
  std::shared_ptr<SourceMap> cm;
  std::optional<SingleThreadedComments> comments;
  Mark top_level_mark;
  void run(ast::Program& program);
};

using BoxedFoldMember = FoldMember<std::unique_ptr<ast::Fold>>;

// The compatibility chain of the file's configuration. Without browser
// targets a chain is kept for its configuration by the thread that ran it
// and taken again by the next file of that configuration on that thread: only
// the file's marks, comments and census are set per file. A chain whose run
// did not finish is not kept.
struct CompatMember {
  struct Key {
    EsVersion target;
    transforms::compat::CompatAssumptions assumptions;
    bool loose;
    bool operator==(const Key&) const = default;
  };
  std::unique_ptr<transforms::compat::CompatChain> chain;
  // Set for a chain that goes back to the thread's store when done.
  std::optional<Key> key;
  bool finished = true;

  CompatMember(std::unique_ptr<transforms::compat::CompatChain> c, std::optional<Key> k)
      : chain(std::move(c)), key(k) {}
  CompatMember(CompatMember&&) = default;
  CompatMember& operator=(CompatMember&&) = delete;
  ~CompatMember();
  void run(ast::Program& program);
  std::vector<std::string_view> running() const { return chain->running(); }
};

// The WebAssembly plugins of `jsc.experimental.plugins` (none: runs nothing).
struct PluginMember {
  std::unique_ptr<plugin_runner::PluginPass> pass;
  void run(ast::Program& program) {
    if (pass) pass->run(program);
  }
};
using ResourceManagementMember = VisitMutMember<transforms::proposal::ExplicitResourceManagement>;
using ImportAttributesMember = VisitMutMember<transforms::proposal::ImportAttributeStripper>;
using ExportDefaultFromMember = VisitMutMember<transforms::proposal::ExportDefaultFrom>;
using TestMockHoistingMember = VisitMutMember<transforms::TestMockHoisting>;
// A member whose parallel list walks build nodes: the arenas the pool jobs
// build them in are the member's, and the member lives until the print.
template <class M>
struct PoolArenasMember {
  M member;
  std::unique_ptr<utils::WorkerArenas> arenas = std::make_unique<utils::WorkerArenas>();
  void run(ast::Program& program) {
    auto guard = utils::WORKER_ARENAS.enter(*arenas);
    member.run(program);
  }
};

using GlobalInliningMember =
    PoolArenasMember<VisitMutMember<transforms::optimization::InlineGlobals>>;
using SimplifierMember = PoolArenasMember<transforms::optimization::Simplifier>;
using ConstModulesMember = VisitMutMember<transforms::optimization::ConstModules>;
using JsonParseMember = VisitMutMember<transforms::optimization::JsonParse>;

// Reads the module and requests helpers only: no names, no moved code, no
// parentheses read.
using ImportAnalysisMember = VisitMutMember<transforms::module::ImportAnalysis>;

// Whether the pass-test harness runs the member after the pass under test:
// `Tail` members are what every pass's output goes through on its way to the
// printer, whatever the options.
enum class SlotRole { Option, Tail };

// The chain, in its order: X(slot name, member type, role).
#define QUARN_MAIN_CHAIN(X)                                         \
  X(lint_rules, LintMember, Option)                                 \
  X(decorators, transforms::proposal::DecoratorPass, Option)        \
  X(explicit_resource_management, ResourceManagementMember, Option) \
  X(import_attributes, ImportAttributesMember, Option)              \
  X(typescript, transforms::typescript::TypeScript, Option)         \
  X(plugins, PluginMember, Option)                                  \
  X(extensions, BoxedFoldMember, Option)                            \
  X(react, transforms::react::ReactGroup, Option)                   \
  X(const_modules, ConstModulesMember, Option)                      \
  X(global_inlining, GlobalInliningMember, Option)                  \
  X(export_default_from, ExportDefaultFromMember, Option)           \
  X(simplifier, SimplifierMember, Option)                           \
  X(json_parse, JsonParseMember, Option)                            \
  X(paren_remover, FixerMember, Tail)                               \
  X(compat, CompatMember, Option)                                   \
  X(import_analysis, ImportAnalysisMember, Option)                  \
  X(reserved_words, ReservedWordsMember, Option)                    \
  X(helper_injection, HelperInjectionMember, Tail)                  \
  X(module_pass, BoxedFoldMember, Option)                           \
  X(minification, MinificationMember, Option)                       \
  X(hygiene, HygieneMember, Tail)                                   \
  X(fixer, FixerMember, Tail)                                       \
  X(jest, TestMockHoistingMember, Option)                           \
  X(comment_refiling, CommentRefiling, Option)

enum class Slot : int {
#define QUARN_X(slot_name, member_type, slot_role) slot_name,
  QUARN_MAIN_CHAIN(QUARN_X)
#undef QUARN_X
};
inline constexpr int kSlotCount = 0
#define QUARN_X(slot_name, member_type, slot_role) +1
    QUARN_MAIN_CHAIN(QUARN_X)
#undef QUARN_X
    ;

template <Slot S>
struct SlotTag {};

struct SlotInfo {
  Slot slot;
  const char* name;
  SlotRole role;
  bool built;  // has a member type other than AbsentMember
};
inline constexpr SlotInfo kSlots[] = {
#define QUARN_X(slot_name, member_type, slot_role) \
  {Slot::slot_name, #slot_name, SlotRole::slot_role, !std::is_same_v<member_type, AbsentMember>},
    QUARN_MAIN_CHAIN(QUARN_X)
#undef QUARN_X
};
static_assert(std::size(kSlots) == kSlotCount);

// The switches of the main chain, in its order.
struct ChainSwitches {
#define QUARN_X(slot_name, member_type, slot_role) bool slot_name = false;
  QUARN_MAIN_CHAIN(QUARN_X)
#undef QUARN_X
  bool operator==(const ChainSwitches&) const = default;

  bool& at(Slot s) {
    switch (s) {
#define QUARN_X(slot_name, member_type, slot_role) \
  case Slot::slot_name:                            \
    return slot_name;
      QUARN_MAIN_CHAIN(QUARN_X)
#undef QUARN_X
    }
    QUARN_UNREACHABLE();
  }
  bool at(Slot s) const {
    return const_cast<ChainSwitches&>(*this).at(s);
  }
};

// The settings the chain's members are built from.
struct ChainSettings {
  options::Assumptions assumptions;
  bool loose = false;
  Mark unresolved_mark;
  Mark top_level_mark;
  SyntaxContext unresolved_ctxt;
  SyntaxContext top_level_ctxt;
  options::TransformConfig transform;
  // `jsc.target`, defaulted (the compatibility chain lowers to it).
  EsVersion target = EsVersion::Es5;
  // With `env`: what the browser targets need (the chain's members, the
  // features kept for the module pass, the polyfill step).
  std::optional<preset_env::Selection> preset_env;
  // `jsc.minify` with compress, mangle and toplevel completed; absent when not given.
  std::optional<options::JsMinifyOptions> minify_options;
  bool mangles = false;
  options::ImportInterop interop = options::ImportInterop::None;
  bool ignore_dynamic = true;
  // Only the plugin pass runs.
  bool builtin_transforms_disabled = false;
  // `envName`, as the plugins read it.
  std::string env_name;
  // UMD `globals`: each source with the expression its text parsed to.
  std::vector<std::pair<std::string, ast::Box<ast::Expr>>> umd_globals;
  // Rewrites import sources when `jsc.baseUrl` or `jsc.paths` is given.
  std::shared_ptr<const transforms::module::ImportPathResolver> import_resolver;
  // False when the parser met no `using` declaration: only the decorators
  // member runs before the resource-management slot and builds none, so the
  // slot is left empty.
  bool may_hold_using = true;
  // False when the parser met no `@`.
  bool may_hold_decorators = true;
  // The lowerable features of the file as the compatibility chain receives
  // it: the parser's census with what the members before the chain may add.
  ecma::SyntaxCensus census = ecma::kEveryFeature;
  // From the parse: where the JSX expressions start (`ParseFacts::jsx_starts`).
  std::optional<std::span<const uint32_t>> jsx_starts;
  // The chain's output goes straight to the printer: no pass after the chain.
  bool printed_after_chain = false;
  // The resolver's word on the program (`ScopeResolver::lint_may_find`).
  bool lint_may_find = true;
  ChainSwitches switches;
};

// What a member's builder may read. Builders run once per file, in the
// compilation's arena, GLOBALS and (for those that report) under `handler`.
struct ChainBuild {
  const options::Config& config;
  const Syntax& syntax;
  const ChainSettings& settings;
  const std::shared_ptr<SourceMap>& cm;
  const std::optional<SingleThreadedComments>& comments;
  Handler& handler;
  const ast::Program& program;
  const BeforePassFactory& before_pass;
};

template <class M>
struct ChainSlot {
  // Built when the slot is switched on, unless its member would run nothing.
  std::optional<M> member;
  bool on() const { return member.has_value(); }
};

// `Members<Slot::name>::type` is the member type of each slot.
template <Slot S>
struct BuiltinMember;
#define QUARN_X(slot_name, member_type, slot_role) \
  template <>                                      \
  struct BuiltinMember<Slot::slot_name> {          \
    using type = member_type;                      \
  };
QUARN_MAIN_CHAIN(QUARN_X)
#undef QUARN_X

template <template <Slot> class Members>
class BasicMainPassChain final : public ast::Fold {
 public:
#define QUARN_X(slot_name, member_type, slot_role) \
  ChainSlot<typename Members<Slot::slot_name>::type> slot_name;
  QUARN_MAIN_CHAIN(QUARN_X)
#undef QUARN_X

  // `f(Slot, ChainSlot<M>&)` for every slot, in order.
  template <class F>
  void for_each_slot(F&& f) {
#define QUARN_X(slot_name, member_type, slot_role) f(Slot::slot_name, slot_name);
    QUARN_MAIN_CHAIN(QUARN_X)
#undef QUARN_X
  }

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
  void run(ast::Program& p) {
    for_each_slot([&](Slot, auto& slot) {
      if (slot.member) slot.member->run(p);
    });
  }
};

using MainPassChain = BasicMainPassChain<BuiltinMember>;

// The chain's switches from its settings (the assembly table).
ChainSwitches chain_switches(const options::Config& merged, const Syntax& syntax,
                             const options::Options& opts, const ChainSettings& settings);

// Builds every switched-on member of `on` (the other slots stay empty).
std::unique_ptr<MainPassChain> build_main_chain(const ChainBuild& b, const ChainSwitches& on);

// The resolver over a freshly parsed program: what every file goes through
// before the chain. Whether a lint rule could find anything in it
// (`ScopeResolver::lint_may_find`).
bool resolve_program(ast::Program& program, Mark unresolved, Mark top_level, bool typescript,
                     bool resolve_types = true);

// The `Tail` members after `after` that `on` switches on, built as the
// product builds them: what the output of a pass in slot `after` goes through
// before it is printed. The pass-test harness runs this after every pass.
std::unique_ptr<MainPassChain> build_chain_tail(const ChainBuild& b, ChainSwitches on, Slot after);

}  // namespace quarn::driver
