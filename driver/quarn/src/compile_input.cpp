#include "quarn/driver/compile_input.h"

#include "quarn/compiler_base/roads.h"
#include "quarn/driver/config_files.h"
#include "quarn/driver/main_chain.h"
#include "quarn/driver/parse.h"
#include "quarn/ecma/parser/error_diagnostic.h"
#include "quarn/ecma/parser/parser.h"
#include "quarn/ecma/visit/pass.h"

namespace quarn::driver {

using options::Config;
using options::ModuleConfig;

namespace {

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
    // A script stays a script: neither strict nor with bindings of its own.
    if (top_level_default && (!module || module->kind == K::Es6 || module->kind == K::NodeNext))
      c.module_ = true;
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

// The census the compatibility chain receives: the parser's, with what the
// members before the chain may write. Members that insert code of their own
// choosing (decorators, resource management, custom passes, inlined globals
// and modules, the simplifier, React's refresh and development forms) leave
// every feature counted.
ecma::SyntaxCensus chain_census(const std::optional<ecma::ParseFacts>& facts,
                                const ChainSettings& s, bool custom_pass) {
  using F = ecma::SyntaxFeature;
  if (!facts) return ecma::kEveryFeature;
  ecma::SyntaxCensus c = facts->census;
  const ChainSwitches& on = s.switches;
  if ((on.decorators && ecma::census_has(c, F::Decorator)) ||
      (on.explicit_resource_management && s.may_hold_using) || custom_pass || on.const_modules ||
      on.global_inlining || on.simplifier)
    return ecma::kEveryFeature;
  if (on.react && (s.transform.react.refresh.on || flag(s.transform.react.development, false)))
    return ecma::kEveryFeature;
  if (on.typescript) {
    // Enums and namespaces become functions over `var` and `let`,
    // `import x = require()` a `const`; fields moved into a constructor may
    // bring one that passes its arguments on.
    c |= ecma::census_of(F::Function, F::LetConst);
    if (ecma::census_has(c, F::ClassField)) c |= ecma::census_of(F::Spread);
  }
  return c;
}

}  // namespace

Result<CompileInput, Error> build_compile_input(CompileRequest req) {
  CompileInput in;
  QUARN_TRY(build_compile_input_into(in, std::move(req)));
  return in;
}

Status<Error> build_compile_input_into(CompileInput& in, CompileRequest req) {
  const options::Options& opts = req.opts;
  const std::shared_ptr<SourceMap>& cm = req.cm;
  const SourceFilePtr& fm = req.fm;
  Handler& handler = req.handler;
  Config* file_config = req.file_config;
  std::optional<ast::Program>& program = req.program;
  std::optional<ecma::ParseFacts>& program_facts = req.program_facts;
  std::optional<SingleThreadedComments>& comments = req.comments;
  static const BeforePassFactory kNoBeforePass;
  const BeforePassFactory& before_pass = req.before_pass ? *req.before_pass : kNoBeforePass;
  // Configuration: the call's own values win; the file's fill the rest (a
  // default configuration fills nothing, a built-in entry only the parser,
  // so the call's configuration is read as it is).
  // On the heap: an empty optional of the large record is zeroed in full.
  std::unique_ptr<Config> merged;
  if (file_config) {
    merged = std::make_unique<Config>(opts.config);
    fill_from(*merged, *file_config);
  }
  const Config& c = merged ? *merged : opts.config;
  std::optional<Syntax> parser = c.jsc.parser;
  if (!parser && req.builtin_parser) parser = *req.builtin_parser;
  const FileName& file_name = *fm->name();
  if (file_name.is_real()) adjust_syntax_to_file(parser, file_name.payload());

  // The settings are built where the input keeps them.
  ChainSettings& s = in.chain;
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
  EsVersion target = c.jsc.target.value_or(options::kOutputTargetWhenUnset);
  s.target = target;
  if (c.env) {
    auto selection = preset_env::select_features(*c.env, s.unresolved_mark);
    if (!selection.is_ok()) return Err{std::move(selection).error()};
    s.preset_env = std::move(selection).value();
    if (c.env->loose) {
      s.loose = true;
      s.assumptions.flags.fill(true);
    }
  }
  Syntax syntax = parser.value_or(Syntax::make_es(EsSyntax{}));
  options::IsModule is_module = c.is_module.value_or(options::IsModule::True);

  if (!program) {
    program_facts.emplace();
    program.emplace(QUARN_TRY(parse_source_file(*fm, handler, target, syntax, is_module,
                                                comments ? &*comments : nullptr, &*program_facts)));
  }
  s.may_hold_using = !program_facts || program_facts->has_using_decl;
  s.may_hold_decorators =
      !program_facts || ecma::census_has(program_facts->census, ecma::SyntaxFeature::Decorator);
  s.jsx_starts.reset();
  if (program_facts) s.jsx_starts = program_facts->jsx_starts;
  s.printed_after_chain = req.printed_after_chain;

  if (c.jsc.transform) s.transform = *c.jsc.transform;
  auto index_of = [](std::string_view name) {
    for (size_t i = 0; i < options::kAssumptionNames.size(); ++i)
      if (options::kAssumptionNames[i] == name) return i;
    QUARN_UNREACHABLE();
  };
  if (s.transform.use_define_for_class_fields == false) {
    if (syntax.typescript()) s.assumptions.flags[index_of("setClassMethods")] = true;
    s.assumptions.flags[index_of("setPublicClassFields")] = true;
  }

  // Names inside types matter only to what runs before the types are
  // stripped and reads them: decorator metadata turns type references into
  // values, and custom or plugin passes may look at them. Without those the
  // resolver leaves the types alone.
  bool types_read = !syntax.typescript() || flag(s.transform.decorator_metadata, false) ||
                    before_pass ||
                    (c.jsc.experimental.plugins && !c.jsc.experimental.plugins->empty()) ||
                    flag(c.jsc.experimental.disable_builtin_transforms_for_internal_testing, false);
  s.lint_may_find = resolve_program(*program, s.unresolved_mark, s.top_level_mark,
                                    syntax.typescript(), types_read);

  if (c.jsc.minify) {
    s.mangles = c.jsc.minify->mangle.is_true() || c.jsc.minify->mangle.record();
    s.minify_options = complete_minify_options(*c.jsc.minify, c.module, program->is_module());
  }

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

  // UMD `globals` name expressions; one that does not parse ends the
  // compilation with a diagnostic pointing into its own pseudo file.
  if (c.module && c.module->kind == ModuleConfig::Kind::Umd) {
    for (const auto& [source, text] : c.module->umd.globals.entries) {
      SourceFilePtr file = cm->new_source_file(
          std::make_shared<const FileName>(FileName::custom("<umd-config-" + text + ".js>")), text);
      std::vector<ecma::ParseError> recovered;
      auto parsed = ecma::parse_file_as_expr(*file, Syntax{}, EsVersion::Es5, nullptr, recovered);
      if (!parsed) {
        ecma::error_into_diagnostic(std::move(parsed).error(), handler).emit();
        return Err{Error("invalid UMD global for `" + source + "`")};
      }
      s.umd_globals.emplace_back(source, std::move(parsed).value());
    }
  }

  if (!c.jsc.base_url.empty() || !c.jsc.paths.entries.empty()) {
    bool resolve_fully = false;
    if (c.module) {
      using K = ModuleConfig::Kind;
      switch (c.module->kind) {
        case K::CommonJs:
          resolve_fully = c.module->common.resolve_fully;
          break;
        case K::Umd:
          resolve_fully = c.module->umd.config.resolve_fully;
          break;
        case K::Amd:
          resolve_fully = c.module->amd.config.resolve_fully;
          break;
        case K::SystemJs:
          resolve_fully = c.module->systemjs.resolve_fully;
          break;
        case K::Es6:
        case K::NodeNext:
          resolve_fully = c.module->es.resolve_fully;
          break;
      }
    }
    transforms::module::PathMappings paths(c.jsc.paths.entries.begin(), c.jsc.paths.entries.end());
    auto resolver =
        transforms::module::build_import_path_resolver(c.jsc.base_url, paths, resolve_fully);
    if (!resolver) return Err{Error(resolver.error().message)};
    s.import_resolver = std::move(resolver).value();
  }

  QUARN_TRY(load_configured_plugins(c.jsc.experimental));
  s.env_name = opts.env_name;
  s.builtin_transforms_disabled =
      flag(c.jsc.experimental.disable_builtin_transforms_for_internal_testing, false);
  s.switches = chain_switches(c, syntax, opts, s);
  s.census = chain_census(program_facts, s, static_cast<bool>(before_pass));

  if (s.builtin_transforms_disabled) {
    // The chain is the plugin pass alone.
    in.pass = plugins_only_pass(make_plugin_pass(c.jsc.experimental, *fm->name(), s.env_name,
                                                 comments, cm, s.unresolved_mark));
  } else {
    if (s.transform.decorator_version == options::DecoratorVersion::V202311)
      return Err{Error("not yet implemented: 2023-11 decorator")};
    in.pass =
        build_main_chain({c, syntax, s, cm, comments, handler, *program, before_pass}, s.switches);
  }

  in.program = std::move(*program);
  in.syntax = syntax;
  in.target = target;
  in.minify = flag(c.minify, false);
  in.external_helpers = flag(c.jsc.external_helpers, false);
  in.source_maps = source_maps;
  in.input_source_map = c.input_source_map.value_or(options::InputSourceMap{{true, true, {}}});
  in.is_module = is_module;
  in.output_path = std::move(req.output_path);
  in.source_root = std::move(req.source_root);
  in.source_file_name = std::move(req.source_file_name);
  in.comments = std::move(comments);
  in.inline_sources_content = flag(c.inline_sources_content, true);
  in.emit_source_map_columns = flag(c.emit_source_map_columns, true);
  in.emit_assert_for_import_attributes =
      flag(c.jsc.experimental.emit_assert_for_import_attributes, false);
  in.emit_isolated_dts = flag(c.jsc.experimental.emit_isolated_dts, false);
  return ok();
}

}  // namespace quarn::driver
