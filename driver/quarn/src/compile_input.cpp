#include "quarn/driver/compile_input.h"

#include "quarn/compiler_base/roads.h"
#include "quarn/driver/config_files.h"
#include "quarn/driver/main_chain.h"
#include "quarn/driver/parse.h"
#include "quarn/ecma/transforms/base/hygiene.h"
#include "quarn/ecma/transforms/base/resolver.h"
#include "quarn/ecma/visit/pass.h"

namespace quarn::driver {

using options::Config;
using options::ModuleConfig;

namespace {

// The one place where the scope resolver runs over the parsed program.
void apply_resolver(ast::Program& program, Mark unresolved, Mark top_level, bool typescript) {
  transforms::resolver(unresolved, top_level, typescript).visit_mut_program(program);
}

bool flag(const std::optional<bool>& v, bool unset) {
  return v.value_or(unset);
}

template <class T>
T default_record() {
  auto r = options::from_text<T>("{}");
  QUARN_ASSERT_MSG(r.is_ok(), "the default option record must read");
  return std::move(r).value();
}

// `jsc.minify` with its top-level defaults filled in (true for a module).
options::JsMinifyOptions complete_minify_options(options::JsMinifyOptions m,
                                                 const std::optional<ModuleConfig>& module,
                                                 bool top_level_default) {
  using K = ModuleConfig::Kind;
  if (m.compress.is_true() || m.compress.record()) {
    auto c =
        m.compress.record() ? m.compress.data : default_record<options::TerserCompressorOptions>();
    if (!c.toplevel) c.toplevel = options::TerserTopLevelOptions{true, top_level_default, {}};
    if (!module || module->kind == K::Es6 || module->kind == K::NodeNext) c.module_ = true;
    m.compress = {options::BoolOrData<options::TerserCompressorOptions>::Kind::Data, false,
                  std::move(c)};
  } else {
    m.compress = {options::BoolOrData<options::TerserCompressorOptions>::Kind::Bool, false, {}};
  }
  if (m.mangle.is_true() || m.mangle.record()) {
    auto g = m.mangle.record() ? m.mangle.data : default_record<options::MangleOptions>();
    if (!g.top_level) g.top_level = top_level_default;
    m.mangle = {options::BoolOrData<options::MangleOptions>::Kind::Data, false, std::move(g)};
  } else {
    m.mangle = {options::BoolOrData<options::MangleOptions>::Kind::Bool, false, {}};
  }
  if (!m.toplevel) m.toplevel = top_level_default;
  return m;
}

options::CommentsOption kept_comments(const Config& c) {
  using K = options::CommentsOption::Kind;
  if (flag(c.jsc.preserve_all_comments, false)) return {K::All, false};
  if (c.jsc.minify) {
    options::CommentsOption given = c.jsc.minify->format.comments;
    if (given.kind == K::Unset) return {K::All, false};
    return given;
  }
  if (flag(c.minify, false)) return {K::Some, false};
  return {K::All, false};
}

}  // namespace

void HygieneMember::run(ast::Program& program) {
  transforms::hygiene_pass_with_config({top_level_mark, keep_class_names, false})
      .visit_mut_program(program);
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
  on.hygiene = !opts.no_hygiene && !s.mangles;
  on.fixer = !opts.no_fixer;
  on.jest = flag(t.hidden.jest, false);
  on.comment_refiling = flag(merged.jsc.preserve_all_comments, false);
  return on;
}

Result<CompileInput, Error> build_compile_input(
    const options::Options& opts, const std::shared_ptr<SourceMap>& cm, const SourceFilePtr& fm,
    std::optional<ast::Program> program, std::optional<std::string> output_path,
    std::optional<std::string> source_root, std::optional<std::string> source_file_name,
    Handler& handler, std::optional<Config> file_config,
    std::optional<SingleThreadedComments> comments, const BeforePassFactory& before_pass) {
  // Configuration: the call's own values win; the file's fill the rest.
  Config c = opts.config;
  merge_from(c, file_config ? std::move(*file_config) : Config{});
  const FileName& file_name = *fm->name();
  if (file_name.is_real()) adjust_to_file(c, file_name.payload());

  ChainSettings s;
  s.loose = flag(c.jsc.loose, false);
  options::SourceMapsConfig source_maps;
  if (opts.source_maps)
    source_maps = *opts.source_maps;
  else if (c.source_maps)
    source_maps = *c.source_maps;
  if (c.jsc.assumptions)
    s.assumptions = *c.jsc.assumptions;
  else
    s.assumptions.flags.fill(s.loose);

  s.unresolved_mark = opts.unresolved_mark ? *opts.unresolved_mark : Mark::make();
  s.top_level_mark = opts.top_level_mark ? *opts.top_level_mark : Mark::make();

  if (c.jsc.target && c.env) return Err{Error("`env` and `jsc.target` cannot be used together")};
  EsVersion target = c.jsc.target.value_or(EsVersion::Es5);
  Syntax syntax = c.jsc.parser.value_or(Syntax::make_es(EsSyntax{}));
  options::IsModule is_module = c.is_module.value_or(options::IsModule::True);

  if (!program) {
    program.emplace(QUARN_TRY(parse_source_file(*fm, handler, target, syntax, is_module,
                                                comments ? &*comments : nullptr)));
  }

  s.transform = c.jsc.transform.value_or(options::TransformConfig{});
  auto index_of = [](std::string_view name) {
    for (size_t i = 0; i < options::kAssumptionNames.size(); ++i)
      if (options::kAssumptionNames[i] == name) return i;
    QUARN_UNREACHABLE();
  };
  if (s.transform.use_define_for_class_fields == false) {
    if (syntax.typescript()) s.assumptions.flags[index_of("setClassMethods")] = true;
    s.assumptions.flags[index_of("setPublicClassFields")] = true;
  }

  apply_resolver(*program, s.unresolved_mark, s.top_level_mark, syntax.typescript());

  if (c.jsc.minify) {
    s.mangles = c.jsc.minify->mangle.is_true() || c.jsc.minify->mangle.record();
    s.minify_options = complete_minify_options(*c.jsc.minify, c.module, program->is_module());
  }

  CompileInput in;
  in.preserve_comments = kept_comments(c);
  in.output.charset = c.jsc.output.charset;
  if (!in.output.charset && c.jsc.minify && c.jsc.minify->format.ascii_only)
    in.output.charset = options::OutputCharset::Ascii;
  if (!c.jsc.output.preamble.empty())
    in.output.preamble = c.jsc.output.preamble;
  else if (c.jsc.minify)
    in.output.preamble = c.jsc.minify->format.preamble;

  s.unresolved_ctxt = SyntaxContext::empty().apply_mark(s.unresolved_mark);
  s.top_level_ctxt = SyntaxContext::empty().apply_mark(s.top_level_mark);

  if (c.module) {
    using K = ModuleConfig::Kind;
    const options::ModuleCommonConfig* common = nullptr;
    if (c.module->kind == K::CommonJs) common = &c.module->common;
    if (c.module->kind == K::Umd) common = &c.module->umd.config;
    if (c.module->kind == K::Amd) common = &c.module->amd.config;
    if (common) {
      s.interop = common->interop_mode();
      s.ignore_dynamic = common->ignore_dynamic;
    }
  }

  s.builtin_transforms_disabled =
      flag(c.jsc.experimental.disable_builtin_transforms_for_internal_testing, false);
  s.switches = chain_switches(c, syntax, opts, s);

  if (s.builtin_transforms_disabled) {
    // The chain is the plugin pass alone, and the plugin host is not built yet.
    in.pass = std::make_unique<ast::NoopPass>();
  } else {
    if (s.transform.decorator_version == options::DecoratorVersion::V202311)
      return Err{Error("not yet implemented: 2023-11 decorator")};
    const ChainSwitches& on = s.switches;
    auto chain = std::make_unique<MainPassChain>();
    chain->lint_rules = {{}, on.lint_rules};
    chain->decorators = {{}, on.decorators};
    chain->explicit_resource_management = {{}, on.explicit_resource_management};
    chain->import_attributes = {{}, on.import_attributes};
    {
      namespace ts = transforms::typescript;
      ts::TsPassConfig config;
      config.verbatim_imports = flag(s.transform.verbatim_module_syntax, false);
      using K = ModuleConfig::Kind;
      using L = ts::AssignmentLowering;
      if (c.module) {
        K kind = c.module->kind;
        config.assignment_lowering = kind == K::Es6        ? L::Reject
                                     : kind == K::NodeNext ? L::CreateRequire
                                     : kind == K::SystemJs ? L::CommonJs
                                                           : L::Keep;
      }
      ts::TsxPragmaConfig pragmas{s.transform.react.pragma, s.transform.react.pragma_frag};
      chain->typescript = {
          ts::TypeScript(config, std::move(pragmas), comments, s.unresolved_mark, s.top_level_mark),
          on.typescript};
    }
    chain->plugins = {{}, on.plugins};
    chain->extensions = {{before_pass ? before_pass(*program) : nullptr}, on.extensions};
    chain->react = {{}, on.react};
    if (on.react)
      HANDLER.set(handler, [&] {
        chain->react.member.group.emplace(cm, comments, s.transform.react, s.top_level_mark,
                                          s.unresolved_mark);
      });
    chain->const_modules = {{}, on.const_modules};
    chain->global_inlining = {{}, on.global_inlining};
    chain->export_default_from = {{}, on.export_default_from};
    chain->simplifier = {{}, on.simplifier};
    chain->json_parse = {{}, on.json_parse};
    chain->paren_remover = {{}, on.paren_remover};
    chain->compat = {transforms::compat::build_compat_chain({.target = target,
                                                             .assumptions = s.assumptions,
                                                             .loose = s.loose,
                                                             .unresolved_mark = s.unresolved_mark,
                                                             .comments = comments,
                                                             .typescript = syntax.typescript(),
                                                             .preset_env = c.env.has_value()}),
                     on.compat};
    chain->import_analysis = {{}, on.import_analysis};
    chain->reserved_words = {{}, on.reserved_words};
    chain->helper_injection = {{}, on.helper_injection};
    // ES modules (and no module option) without a path resolver need no
    // module pass; the other module kinds are not built yet.
    chain->module_pass = {{nullptr}, on.module_pass};
    chain->minification = {{}, on.minification};
    chain->hygiene = {{s.top_level_mark, flag(c.jsc.keep_class_names, false)}, on.hygiene};
    chain->fixer = {{}, on.fixer};
    chain->jest = {{}, on.jest};
    chain->comment_refiling = {{CommentRefiling(comments)}, on.comment_refiling};
    in.pass = std::move(chain);
  }

  in.program = std::move(*program);
  in.syntax = syntax;
  in.target = target;
  in.minify = flag(c.minify, false);
  in.external_helpers = flag(c.jsc.external_helpers, false);
  in.source_maps = source_maps;
  in.input_source_map = c.input_source_map.value_or(options::InputSourceMap{{true, true, {}}});
  in.is_module = is_module;
  in.output_path = std::move(output_path);
  in.source_root = std::move(source_root);
  in.source_file_name = std::move(source_file_name);
  in.comments = std::move(comments);
  in.inline_sources_content = flag(c.inline_sources_content, true);
  in.emit_source_map_columns = flag(c.emit_source_map_columns, true);
  in.emit_assert_for_import_attributes =
      flag(c.jsc.experimental.emit_assert_for_import_attributes, false);
  in.emit_isolated_dts = flag(c.jsc.experimental.emit_isolated_dts, false);
  in.chain = std::move(s);
  return in;
}

}  // namespace quarn::driver
