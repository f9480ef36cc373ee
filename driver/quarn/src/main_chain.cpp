#include "quarn/driver/main_chain.h"

#include <limits>
#include <mutex>
#include <optional>
#include <tuple>
#include <vector>

#include "quarn/common/hygiene.h"
#include "quarn/driver/react_config.h"
#include "quarn/ecma/transforms/base/fixer.h"
#include "quarn/ecma/transforms/base/helpers/helpers.h"
#include "quarn/ecma/transforms/base/resolver.h"
#include "quarn/ecma/transforms/module/module.h"
#include "quarn/ecma/transforms/module/system_js.h"

namespace quarn::driver {

using options::Config;
using options::ModuleConfig;

namespace {

bool flag(const std::optional<bool>& v, bool unset) {
  return v.value_or(unset);
}

// The members' builders, one per slot that has a pass. A slot without one is
// built by the template below (its member is AbsentMember).
template <Slot S>
AbsentMember build(SlotTag<S>, const ChainBuild&) {
  return {};
}

// TypeScript input always takes the legacy form unless 2022-03 is asked for.
transforms::proposal::DecoratorPass build(SlotTag<Slot::decorators>, const ChainBuild& b) {
  namespace p = transforms::proposal;
  const options::TransformConfig& t = b.settings.transform;
  if (t.decorator_version == options::DecoratorVersion::V202203) return p::decorators_2022_03();
  auto pass =
      p::decorators_pass({.legacy = flag(t.legacy_decorator, false) || b.syntax.typescript(),
                          .emit_metadata = flag(t.decorator_metadata, false)});
  if (!pass) internal_error(pass.error());
  return std::move(pass).value();
}

ResourceManagementMember build(SlotTag<Slot::explicit_resource_management>, const ChainBuild&) {
  return {transforms::proposal::explicit_resource_management()};
}

ImportAttributesMember build(SlotTag<Slot::import_attributes>, const ChainBuild&) {
  return {transforms::proposal::import_attribute_stripper()};
}

ReservedWordsMember build(SlotTag<Slot::reserved_words>, const ChainBuild& b) {
  return {
      transforms::compat::reserved_words(b.settings.unresolved_mark, b.settings.top_level_mark)};
}

TestMockHoistingMember build(SlotTag<Slot::jest>, const ChainBuild&) {
  return {transforms::test_mock_hoisting()};
}

ExportDefaultFromMember build(SlotTag<Slot::export_default_from>, const ChainBuild&) {
  return {transforms::proposal::export_default_from()};
}

transforms::typescript::TypeScript build(SlotTag<Slot::typescript>, const ChainBuild& b) {
  namespace ts = transforms::typescript;
  const ChainSettings& s = b.settings;
  ts::TsPassConfig config;
  config.verbatim_imports = flag(s.transform.verbatim_module_syntax, false);
  using K = ModuleConfig::Kind;
  using L = ts::AssignmentLowering;
  if (b.config.module) {
    K kind = b.config.module->kind;
    config.assignment_lowering = kind == K::Es6        ? L::Reject
                                 : kind == K::NodeNext ? L::CreateRequire
                                 : kind == K::SystemJs ? L::CommonJs
                                                       : L::Keep;
  }
  ts::TsxPragmaConfig pragmas{s.transform.react.pragma, s.transform.react.pragma_frag};
  return ts::TypeScript(config, std::move(pragmas), b.comments, s.unresolved_mark,
                        s.top_level_mark);
}

LintMember build(SlotTag<Slot::lint_rules>, const ChainBuild& b) {
  const ChainSettings& s = b.settings;
  return {lints::build_lint_rules({.program = &b.program,
                                   .config = &b.config.jsc.lints,
                                   .top_level_ctxt = s.top_level_ctxt,
                                   .unresolved_ctxt = s.unresolved_ctxt,
                                   .target = s.target,
                                   .cm = b.cm}),
          !s.lint_may_find};
}

ConstModulesMember build(SlotTag<Slot::const_modules>, const ChainBuild& b) {
  transforms::optimization::ConstModuleTexts texts;
  for (const auto& [module, exports] : b.settings.transform.const_modules->globals.entries)
    texts.emplace_back(module, exports.entries);
  // A value that does not parse reports through the handler first.
  return HANDLER.set(b.handler, [&] {
    return ConstModulesMember{transforms::optimization::const_modules(*b.cm, texts)};
  });
}

GlobalInliningMember build(SlotTag<Slot::global_inlining>, const ChainBuild& b) {
  const options::GlobalPassOption& g = *b.settings.transform.optimizer->globals;
  transforms::optimization::InlineGlobalsOptions o;
  o.vars = g.vars.entries;
  o.envs_is_map = g.envs.is_map;
  o.env_names = g.envs.list;
  o.env_map = g.envs.map.entries;
  o.typeofs = g.typeofs.entries;
  return {{transforms::optimization::inline_globals(
      transforms::optimization::build_inline_globals_maps(o, *b.cm, b.handler))}};
}

SimplifierMember build(SlotTag<Slot::simplifier>, const ChainBuild& b) {
  const options::SimplifyOption& o = *b.settings.transform.optimizer->simplify;
  transforms::optimization::TreeShakerConfig shaker;
  shaker.drop_top_level = true;
  shaker.keep_side_effect_imports = o.is_bool || o.record.preserve_imports_with_side_effects;
  return {transforms::optimization::simplifier(b.settings.unresolved_mark, std::move(shaker))};
}

JsonParseMember build(SlotTag<Slot::json_parse>, const ChainBuild& b) {
  uint64_t min_cost = b.settings.transform.optimizer->jsonify->min_cost;
  return {transforms::optimization::json_parse(min_cost > std::numeric_limits<std::size_t>::max()
                                                   ? std::numeric_limits<std::size_t>::max()
                                                   : static_cast<std::size_t>(min_cost))};
}

PluginMember build(SlotTag<Slot::plugins>, const ChainBuild& b) {
  FileName name = FileName::anon();
  if (auto file = b.cm->find_source_file(ast::span_of(b.program).lo); file.is_ok())
    name = *file.value()->name();
  return {make_plugin_pass(b.config.jsc.experimental, name, b.settings.env_name, b.comments, b.cm,
                           b.settings.unresolved_mark)};
}

BoxedFoldMember build(SlotTag<Slot::extensions>, const ChainBuild& b) {
  return {b.before_pass ? b.before_pass(b.program) : nullptr};
}

}  // namespace

namespace {

// The runtime the options pick, classic when they name none.
transforms::react::JsxRuntime jsx_runtime(const options::ReactOptions& o) {
  namespace r = transforms::react;
  if (!o.runtime) return r::JsxRuntime::Classic;
  return *o.runtime == options::JsxRuntime::Automatic ? r::JsxRuntime::Automatic
                                                      : r::JsxRuntime::Classic;
}

}  // namespace

transforms::react::ReactConfig react_config(const options::ReactOptions& o) {
  namespace r = transforms::react;
  r::ReactConfig c;
  c.runtime = jsx_runtime(o);
  if (o.import_source) c.import_source = *o.import_source;
  if (o.pragma) c.pragma = *o.pragma;
  if (o.pragma_frag) c.pragma_frag = *o.pragma_frag;
  if (o.throw_if_namespace) c.throw_if_namespace = *o.throw_if_namespace;
  if (o.development) c.development = *o.development;
  if (o.refresh.on)
    c.refresh = r::RefreshConfig{.refresh_reg = o.refresh.on->refresh_reg,
                                 .refresh_sig = o.refresh.on->refresh_sig,
                                 .emit_full_signatures = o.refresh.on->emit_full_signatures};
  return c;
}

namespace {

transforms::react::ReactGroup build(SlotTag<Slot::react>, const ChainBuild& b) {
  const ChainSettings& s = b.settings;
  // A bad pragma reports through the handler while the group is built.
  return HANDLER.set(b.handler, [&] {
    return transforms::react::ReactGroup(b.cm, b.comments, react_config(s.transform.react),
                                         s.top_level_mark, s.unresolved_mark);
  });
}

constexpr size_t assumption(std::string_view name) {
  for (size_t i = 0; i < options::kAssumptionNames.size(); ++i)
    if (options::kAssumptionNames[i] == name) return i;
  QUARN_UNREACHABLE();
}

// The assumptions of `jsc.assumptions` that the compatibility passes read
// (by index: every file asks).
transforms::compat::CompatAssumptions compat_assumptions(const options::Assumptions& a) {
#define QUARN_A(name) a.flags[std::integral_constant<size_t, assumption(name)>::value]
  return {.constant_super = QUARN_A("constantSuper"),
          .ignore_function_length = QUARN_A("ignoreFunctionLength"),
          .ignore_function_name = QUARN_A("ignoreFunctionName"),
          .ignore_to_primitive_hint = QUARN_A("ignoreToPrimitiveHint"),
          .iterable_is_array = QUARN_A("iterableIsArray"),
          .mutable_template_object = QUARN_A("mutableTemplateObject"),
          .no_class_calls = QUARN_A("noClassCalls"),
          .no_document_all = QUARN_A("noDocumentAll"),
          .object_rest_no_symbols = QUARN_A("objectRestNoSymbols"),
          .private_fields_as_properties = QUARN_A("privateFieldsAsProperties"),
          .pure_getters = QUARN_A("pureGetters"),
          .set_class_methods = QUARN_A("setClassMethods"),
          .set_public_class_fields = QUARN_A("setPublicClassFields"),
          .set_spread_properties = QUARN_A("setSpreadProperties"),
          .super_is_callable_constructor = QUARN_A("superIsCallableConstructor")};
#undef QUARN_A
}

transforms::compat::CompatConfig compat_config(const ChainBuild& b) {
  const ChainSettings& s = b.settings;
  return {.target = s.target,
          .assumptions = compat_assumptions(s.assumptions),
          .loose = s.loose,
          .unresolved_mark = s.unresolved_mark,
          .comments = std::nullopt,
          .typescript = b.syntax.typescript(),
          .preset_env = b.config.env.has_value(),
          .preset_env_selection = std::nullopt,
          .census = s.census};
}

// The chains a thread keeps, by configuration: a handful, for the few
// configurations (a compiler's, those of its `.quarnrc` files) its files
// take. Only the thread touches its store; a chain taken out is the
// running file's alone.
struct KeptCompatChains {
  static constexpr size_t kMax = 8;
  std::vector<std::pair<CompatMember::Key, std::unique_ptr<transforms::compat::CompatChain>>>
      entries;

  std::unique_ptr<transforms::compat::CompatChain> take(const CompatMember::Key& key) {
    for (auto& [k, chain] : entries)
      if (chain && k == key) return std::move(chain);
    return nullptr;
  }
  void give_back(const CompatMember::Key& key,
                 std::unique_ptr<transforms::compat::CompatChain> chain) {
    for (auto& [k, kept] : entries)
      if (!kept && k == key) {
        kept = std::move(chain);
        return;
      }
    for (auto& [k, kept] : entries)
      if (k == key) return;  // one of the configuration is kept already
    if (entries.size() == kMax) entries.erase(entries.begin());
    entries.emplace_back(key, std::move(chain));
  }
};

KeptCompatChains& kept_compat_chains() {
  thread_local KeptCompatChains kept;
  return kept;
}

CompatMember build(SlotTag<Slot::compat>, const ChainBuild& b) {
  const ChainSettings& s = b.settings;
  transforms::compat::ChainCall call{s.unresolved_mark, b.comments, s.census};
  transforms::compat::CompatConfig config = compat_config(b);
  if (config.preset_env) {
    // Browser targets: the selection is the file's own.
    config.preset_env_selection = s.preset_env;
    auto chain = std::make_unique<transforms::compat::CompatChain>(
        transforms::compat::build_compat_chain(std::move(config)));
    chain->set_call(std::move(call));
    return {std::move(chain), std::nullopt};
  }
  CompatMember::Key key{config.target, config.assumptions, config.loose};
  auto chain = kept_compat_chains().take(key);
  if (!chain)
    chain = std::make_unique<transforms::compat::CompatChain>(
        transforms::compat::build_compat_chain(std::move(config)));
  chain->set_call(std::move(call));
  return {std::move(chain), key};
}

// Whether the compatibility chain of these settings runs any member: most
// configurations (a recent target) run nothing. Browser targets always end
// with the polyfill step.
bool compat_chain_runs(const ChainBuild& b) {
  if (b.config.env.has_value()) return true;
  return transforms::compat::compat_chain_runs(compat_config(b));
}

// A switched-on slot whose member would run nothing is left empty.
template <Slot S>
bool slot_runs(SlotTag<S>, const ChainBuild&) {
  return true;
}

bool slot_runs(SlotTag<Slot::compat>, const ChainBuild& b) {
  return compat_chain_runs(b);
}

bool slot_runs(SlotTag<Slot::explicit_resource_management>, const ChainBuild& b) {
  return b.settings.may_hold_using;
}

// The default syntax of most names reads decorators; a file without an `@`
// has none to lower, and 2022-03 also lowers auto-accessors.
bool slot_runs(SlotTag<Slot::decorators>, const ChainBuild& b) {
  return b.settings.may_hold_decorators ||
         b.settings.transform.decorator_version == options::DecoratorVersion::V202203;
}

FixerMember build(SlotTag<Slot::paren_remover>, const ChainBuild& b) {
  return {b.comments, true};
}

HelperInjectionMember build(SlotTag<Slot::helper_injection>, const ChainBuild& b) {
  return {helpers::inject_helpers(b.settings.unresolved_mark)};
}

bool mc_is_es(const ModuleConfig& mc) {
  return mc.kind == ModuleConfig::Kind::Es6 || mc.kind == ModuleConfig::Kind::NodeNext;
}

// CommonJS, AMD, UMD and SystemJS output; ES modules (and no module option)
// only have their sources rewritten, when `jsc.baseUrl` or `jsc.paths` asks.
ImportAnalysisMember build(SlotTag<Slot::import_analysis>, const ChainBuild& b) {
  using K = ModuleConfig::Kind;
  const ModuleConfig& mc = *b.config.module;
  const options::ModuleCommonConfig& c = mc.kind == K::Umd   ? mc.umd.config
                                         : mc.kind == K::Amd ? mc.amd.config
                                                             : mc.common;
  // Only the CommonJS and AMD forms wrap dynamic imports.
  return {
      transforms::module::import_analysis(c.interop_mode(), c.ignore_dynamic || mc.kind == K::Umd)};
}

BoxedFoldMember build(SlotTag<Slot::module_pass>, const ChainBuild& b) {
  namespace m = transforms::module;
  using K = ModuleConfig::Kind;
  m::ModuleSourceResolver slot;
  if (b.settings.import_resolver) {
    slot.resolver = b.settings.import_resolver;
    if (FileNamePtr file = b.cm->span_to_filename(ast::span_of(b.program)))
      slot.base = m::canonical_base(*file);
  }
  if (!b.config.module || mc_is_es(*b.config.module)) {
    std::unique_ptr<ast::Fold> pass =
        slot.is_none() ? nullptr : m::import_rewriter(std::move(slot));
    // Browser targets keep string names: the support data has no row for them.
    bool names_may_come =
        m::holds_string_names(b.program) || b.before_pass ||
        (b.config.jsc.experimental.plugins && !b.config.jsc.experimental.plugins->empty());
    if (b.settings.target < EsVersion::Es2022 && !b.settings.preset_env && names_may_come)
      pass = m::string_names(b.settings.target, std::move(pass));
    return {std::move(pass)};
  }
  const ModuleConfig& mc = *b.config.module;
  if (mc.kind == K::SystemJs)
    return {m::system_js_pass({.unresolved_mark = b.settings.unresolved_mark,
                               .allow_top_level_this = mc.systemjs.allow_top_level_this,
                               .resolve_fully = mc.systemjs.resolve_fully,
                               .source_resolver = std::move(slot)})};
  m::ModulePassConfig config;
  config.source_resolver = std::move(slot);
  switch (mc.kind) {
    case K::CommonJs:
      config.kind = m::ModuleKind::CommonJs;
      config.common = mc.common;
      break;
    case K::Amd:
      config.kind = m::ModuleKind::Amd;
      config.common = mc.amd.config;
      config.amd_module_id = mc.amd.module_id;
      break;
    case K::Umd:
      config.kind = m::ModuleKind::Umd;
      config.common = mc.umd.config;
      for (const auto& [source, global] : b.settings.umd_globals)
        config.umd_globals.emplace_back(source, ast::clone(global));
      break;
    default:
      return {nullptr};
  }
  if (FileNamePtr file = b.cm->span_to_filename(ast::span_of(b.program))) {
    std::string_view text = file->payload();
    if (auto slash = text.find_last_of("/\\"); slash != std::string_view::npos)
      text.remove_prefix(slash + 1);
    if (auto dot = text.rfind('.'); dot != std::string_view::npos && dot > 0)
      text = text.substr(0, dot);
    config.file_stem = std::string(text);
  }
  config.unresolved_mark = b.settings.unresolved_mark;
  config.block_scoping = b.settings.target >= EsVersion::Es2015;
  config.arrows = config.block_scoping;
  if (const auto& env = b.settings.preset_env) {
    // What the browser targets keep unlowered, the module output may use.
    config.block_scoping = env->keeps("transform-block-scoping");
    config.arrows = env->keeps("transform-arrow-functions");
  }
  return {m::module_pass(std::move(config), b.comments)};
}

bool slot_runs(SlotTag<Slot::minification>, const ChainBuild& b) {
  const auto& m = b.settings.minify_options;
  return m && (m->compress.record() || m->mangle.record());
}

MinificationMember build(SlotTag<Slot::minification>, const ChainBuild& b) {
  return {*b.settings.minify_options, b.cm, b.comments, b.settings.top_level_mark};
}

HygieneMember build(SlotTag<Slot::hygiene>, const ChainBuild& b) {
  const ChainSettings& s = b.settings;
  // Of the members after hygiene only the mock hoisting (and the minifier)
  // tell identifiers apart by context; the fixer, the comment refiling and
  // the printer do not.
  bool contexts_unread = s.printed_after_chain && !s.switches.jest && !s.switches.minification;
  return {
      transforms::hygiene_pass_with_config(
          {s.top_level_mark, flag(b.config.jsc.keep_class_names, false), false, contexts_unread}),
      nullptr};
}

FixerMember build(SlotTag<Slot::fixer>, const ChainBuild& b) {
  return {b.comments, false};
}

CommentRefiling build(SlotTag<Slot::comment_refiling>, const ChainBuild& b) {
  return CommentRefiling(b.comments);
}

}  // namespace

CompatMember::~CompatMember() {
  if (chain && key && finished) {
    // The file's comments and marks are not kept with the chain.
    chain->set_call({});
    kept_compat_chains().give_back(*key, std::move(chain));
  }
}

void CompatMember::run(ast::Program& program) {
  finished = false;
  chain->run(program);
  finished = true;
}

void FixerMember::run(ast::Program& program) {
  if (!deferred) walk(program);
}

void FixerMember::walk(ast::Program& program) {
  transforms::fix_program(program, comments ? &*comments : nullptr, removal_only, removal_pending);
}

namespace {

// Whether the remover could turn the statement after the leading directives
// into one: helper injection puts the helpers after the directives.
bool remover_may_add_directive(const ast::Module& m) {
  for (const ast::ModuleItem& item : m.body) {
    const ast::Stmt* s = item.get_stmt();
    if (s == nullptr || !s->is_expr()) return false;
    const ast::Expr& e = *s->as_expr().expr;
    if (e.is_paren() || e.is_seq()) return true;
    if (!e.is_lit() || !e.as_lit().is_str()) return false;
  }
  return false;
}

}  // namespace

void ReservedWordsMember::run(ast::Program& program) {
  left_to_hygiene = false;
  if (hygiene != nullptr && (!helpers_follow || !helpers::any_helper_used()) &&
      (remover == nullptr ||
       (program.is_module() && !remover_may_add_directive(program.as_module())))) {
    if (fixer != nullptr) fixer->removal_pending = true;
    left_to_hygiene = true;
    return;
  }
  walk(program);
}

void ReservedWordsMember::walk(ast::Program& program) {
  if (remover == nullptr) {
    pass.visit_mut_program(program);
    return;
  }
  fixer->removal_pending = true;
  auto run_remover = [&] {
    remover->walk(program);
    fixer->removal_pending = false;
  };
  // In a module every name is in strict code, so whether the remover ran
  // first changes nothing this walk decides.
  if (!program.is_module() || remover_may_add_directive(program.as_module())) {
    run_remover();
    pass.visit_mut_program(program);
    return;
  }
  pass.watch_remover_work();
  pass.visit_mut_program(program);
  if (pass.remover_work_seen()) run_remover();
}

bool HygieneMember::names_apart(const ast::Program& program) const {
  return names_kept && program.is_module() && !helpers::any_helper_used() &&
         GLOBALS.get().take_names_apart(ast::span_of(program));
}

void HygieneMember::run(ast::Program& program) {
  if (names_apart(program)) {
    // In a module the reserved-words walk renames nothing (no binding or
    // reference may be spelled like one of its words). The remover's work is
    // left to the fixer, which comes next: one walk instead of two.
    if (reserved_words != nullptr) reserved_words->left_to_hygiene = false;
    return;
  }
  if (reserved_words != nullptr && reserved_words->left_to_hygiene) {
    reserved_words->left_to_hygiene = false;
    // Every name the walk renames is one of these.
    transforms::HygieneWatch watch{&transforms::compat::is_renamed_reserved_word,
                                   reserved_words->remover != nullptr};
    pass.watch(&watch);
    pass.visit_mut_program(program);
    pass.watch(nullptr);
    if (!pass.watch_met()) return;
    // Settled: the analysis went through the whole tree and met no name the
    // walk renames, only remover work that keeps every name and scope. The
    // walk would rename nothing and then run the remover: only that is left,
    // and the fixer, next, does it in its own walk.
    if (pass.watch_settled() && reserved_words->remover != nullptr) return;
    reserved_words->walk(program);
    if (pass.watch_settled()) return;
  }
  pass.visit_mut_program(program);
}

bool resolve_program(ast::Program& program, Mark unresolved, Mark top_level, bool typescript,
                     bool resolve_types) {
  transforms::ScopeResolver r =
      transforms::resolver(unresolved, top_level, typescript, resolve_types);
  r.visit_mut_program(program);
  return r.lint_may_find();
}

ChainSwitches chain_switches(const Config& merged, const Syntax& syntax,
                             const options::Options& opts, const ChainSettings& s) {
  ChainSwitches on;
  if (s.builtin_transforms_disabled) {
    on.plugins = true;
    return on;
  }
  using K = ModuleConfig::Kind;
  const options::TransformConfig& t = s.transform;
  const options::OptimizerConfig* optimizer = t.optimizer ? &*t.optimizer : nullptr;
  on.lint_rules = true;
  on.decorators = syntax.decorators();
  on.explicit_resource_management = syntax.explicit_resource_management();
  on.import_attributes = !flag(merged.jsc.experimental.keep_import_attributes, false);
  on.typescript = syntax.typescript();
  on.plugins = true;
  on.extensions = true;
  on.react = syntax.jsx();
  on.const_modules = t.const_modules.has_value();
  on.global_inlining = optimizer && optimizer->globals;
  on.export_default_from = syntax.export_default_from();
  on.simplifier = optimizer && optimizer->simplify &&
                  (!optimizer->simplify->is_bool || optimizer->simplify->flag);
  on.json_parse = optimizer && optimizer->jsonify;
  on.paren_remover = !opts.no_fixer;
  on.compat = true;
  on.import_analysis =
      merged.module && (merged.module->kind == K::CommonJs || merged.module->kind == K::Umd ||
                        merged.module->kind == K::Amd);
  on.reserved_words = true;
  on.helper_injection = !opts.no_helper_injection;
  on.module_pass = true;
  on.minification = merged.jsc.minify.has_value();
  // The minifier renames in hygiene's place when it mangles.
  on.hygiene = !opts.no_hygiene && !(s.mangles && kSlots[int(Slot::minification)].built);
  on.fixer = !opts.no_fixer;
  on.jest = flag(t.hidden.jest, false);
  on.comment_refiling = flag(merged.jsc.preserve_all_comments, false);
  return on;
}

namespace {

// The remover's walk is left to the fixer when only reserved words, helper
// injection and hygiene run between their slots, in a module: these passes
// read no parentheses, and the reserved-words member runs the remover where
// the tree holds anything else the remover would change.
void leave_remover_walk_to_fixer(MainPassChain& chain, const ChainBuild& b) {
  static_assert(std::is_same_v<BuiltinMember<Slot::import_analysis>::type, ImportAnalysisMember>,
                "a pass between the remover and the fixer may need the remover's walk");
  if (!chain.paren_remover.on() || !chain.fixer.on() || !chain.reserved_words.on() ||
      chain.compat.on() || chain.minification.on() || !b.program.is_module())
    return;
  if (chain.module_pass.on() && chain.module_pass.member->pass) return;
  chain.paren_remover.member->deferred = true;
  chain.fixer.member->removal_pending = true;
  chain.reserved_words.member->remover = &*chain.paren_remover.member;
  chain.reserved_words.member->fixer = &*chain.fixer.member;
}

// The reserved-words walk is left to hygiene's analysis when only helper
// injection runs between the two (the module slot holds no pass).
void leave_reserved_words_to_hygiene(MainPassChain& chain) {
  // The minifier, between the two, changes the tree.
  if (!chain.reserved_words.on() || !chain.hygiene.on() || chain.minification.on()) return;
  if (chain.module_pass.on() && chain.module_pass.member->pass) return;
  ReservedWordsMember& words = *chain.reserved_words.member;
  words.hygiene = &*chain.hygiene.member;
  words.helpers_follow = chain.helper_injection.on();
  chain.hygiene.member->reserved_words = &words;
}

// Hygiene's analysis may be skipped where the passes between the resolver
// and hygiene make no name and move no code: those that may run here are the
// import-attribute stripper, the TypeScript pass (whatever it lowers, the
// resolver has looked at, as the names it makes or the code it moves), the JSX
// lowering of the automatic runtime (whose new names meet no other), the
// remover, the reserved words (left to hygiene in a module) and the helper
// injection (when no helper is used). Nothing after hygiene may read the
// contexts, which stay as the resolver left them.
// Whether the text may name what the automatic JSX runtime imports (`_jsx`,
// `_jsxs`, `_Fragment`, `_createElement`), spell a name with an escape, or
// switch the runtime or pragma with a comment.
bool may_meet_jsx_names(std::string_view text) {
  if (text.find("@jsx") != std::string_view::npos) return true;
  for (size_t i = text.find('\\'); i != std::string_view::npos; i = text.find('\\', i + 2))
    if (i + 1 < text.size() && text[i + 1] == 'u') return true;
  for (size_t i = text.find('_'); i != std::string_view::npos; i = text.find('_', i + 1)) {
    std::string_view rest = text.substr(i + 1);
    if (rest.starts_with("jsx") || rest.starts_with("Fragment") ||
        rest.starts_with("createElement"))
      return true;
  }
  return false;
}

// The JSX lowering of the automatic runtime only adds the runtime's imports,
// under fresh names no other name of the file meets.
bool jsx_adds_only_runtime_imports(const ChainBuild& b) {
  // Read from the options: a whole config would copy the pragma texts.
  const options::ReactOptions& o = b.settings.transform.react;
  if (jsx_runtime(o) != transforms::react::JsxRuntime::Automatic || o.development.value_or(false))
    return false;
  auto file = b.cm->find_source_file(ast::span_of(b.program).lo);
  return file.is_ok() && !may_meet_jsx_names(file.value()->text());
}

void let_hygiene_trust_the_resolver(MainPassChain& chain, const ChainBuild& b) {
  // The lint rules only read the tree.
  static_assert(std::is_same_v<BuiltinMember<Slot::import_analysis>::type, ImportAnalysisMember>,
                "a pass before hygiene may make names or move code");
  // The minifier resolves the program again and moves code.
  if (!chain.hygiene.on() || chain.minification.on()) return;
  // Plugins may make names and move code.
  if (chain.plugins.on() && chain.plugins.member->pass) return;
  const transforms::RenameConfig& config = chain.hygiene.member->pass.config();
  if (!config.contexts_unread || config.keep_class_names) return;
  if (chain.decorators.on() || chain.explicit_resource_management.on() ||
      chain.export_default_from.on() || chain.compat.on())
    return;
  // The optimisation passes move code and insert expressions.
  if (chain.const_modules.on() || chain.global_inlining.on() || chain.simplifier.on() ||
      chain.json_parse.on())
    return;
  if (chain.react.on() && !jsx_adds_only_runtime_imports(b)) return;
  if (chain.extensions.on() && chain.extensions.member->pass) return;
  if (chain.module_pass.on() && chain.module_pass.member->pass) return;
  chain.hygiene.member->names_kept = true;
}

// The JSX walk may pass over what the parser's facts show holds nothing it
// changes when no pass before it moves code: the import-attribute stripper
// and the TypeScript pass, when it only stripped (asked at run time), take
// nodes out and move none.
void let_jsx_read_the_parse(MainPassChain& chain, const ChainBuild& b) {
  // The lint rules only read the tree; plugins may move code.
  if (!chain.react.on() || !b.settings.jsx_starts) return;
  if (chain.plugins.on() && chain.plugins.member->pass) return;
  if (chain.decorators.on() || chain.explicit_resource_management.on()) return;
  if (chain.extensions.on() && chain.extensions.member->pass) return;
  const transforms::typescript::TypeScript* typescript =
      chain.typescript.on() ? &*chain.typescript.member : nullptr;
  chain.react.member->set_jsx_starts(*b.settings.jsx_starts, [typescript] {
    return typescript == nullptr || typescript->stripped_only();
  });
}

}  // namespace

namespace {

// A member's builder as a value its slot converts: the slot then builds the
// member where it keeps it, where emplacing the builder's result would move it
// there and destroy the moved-from member.
template <Slot S>
struct BuiltInPlace {
  const ChainBuild& b;
  operator typename BuiltinMember<S>::type() const { return build(SlotTag<S>{}, b); }
};

}  // namespace

std::unique_ptr<MainPassChain> build_main_chain(const ChainBuild& b, const ChainSwitches& on) {
  // Default-initialised: every slot starts empty, and the large object is not
  // zeroed first.
  auto chain = std::make_unique_for_overwrite<MainPassChain>();
#define QUARN_X(slot_name, member_type, slot_role)              \
  if (on.slot_name && slot_runs(SlotTag<Slot::slot_name>{}, b)) \
    chain->slot_name.member.emplace(BuiltInPlace<Slot::slot_name>{b});
  QUARN_MAIN_CHAIN(QUARN_X)
#undef QUARN_X
  leave_remover_walk_to_fixer(*chain, b);
  leave_reserved_words_to_hygiene(*chain);
  let_hygiene_trust_the_resolver(*chain, b);
  let_jsx_read_the_parse(*chain, b);
  return chain;
}

std::unique_ptr<MainPassChain> build_chain_tail(const ChainBuild& b, ChainSwitches on, Slot after) {
  for (const SlotInfo& info : kSlots)
    if (info.slot <= after || info.role != SlotRole::Tail) on.at(info.slot) = false;
  return build_main_chain(b, on);
}

}  // namespace quarn::driver
