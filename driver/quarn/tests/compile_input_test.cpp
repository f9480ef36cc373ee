// Effective options: what one call's options and the file's configuration
// become, one row per rule.
#include "quarn/driver/compile_input.h"

#include "quarn/driver/config_files.h"
#include "quarn/ecma/ast/arena.h"
#include "support.h"

namespace quarn::driver {
namespace {

using testing::read_options_or_fail;

// One build_compile_input call with its compilation context.
class Build {
 public:
  // One object performs a whole call and keeps everything it needs alive, so a test can read the
  // result afterwards. The globals and the arena are entered in the initialiser list, before the
  // body makes the source file and builds the input, and they stay entered until the object is
  // destroyed.
  Build(const std::string& options_json, const std::string& code = "let a = 1;",
        const std::string& file = "/w/a.js", const char* file_config = nullptr)
      : guard_(GLOBALS.enter(globals_)), scope_(arena_) {
    cm_ = std::make_shared<SourceMap>();
    fm_ = cm_->new_source_file(std::make_shared<const FileName>(FileName::real(file)), code);
    handler_ = std::make_unique<Handler>(true, false, nullptr);
    options::Options opts = read_options_or_fail(options_json);
    // As on the road: the file's own configuration, else the built-in list's.
    std::optional<options::Config> config;
    // A given text is parsed and its single configuration used as it stands: neither its matchers
    // nor the fitting to the file name in select_for_file runs. Without a text the built-in list
    // picks an entry by name, which is how a row with "/w/a.ts" gets TypeScript while its options
    // name no parser.
    if (file_config)
      config = parse_quarnrc(file_config).value().single;
    else
      config = select_for_file(builtin_quarnrc(), file).value();
    // opts and config are locals that end with the constructor, while result_ lives as long as the
    // object; the tests therefore look only at the result.
    result_.emplace(build_compile_input({.opts = opts,
                                         .cm = cm_,
                                         .fm = fm_,
                                         .handler = *handler_,
                                         .file_config = config ? &*config : nullptr,
                                         .comments = SingleThreadedComments()}));
  }
  bool ok() const { return result_->is_ok(); }
  // Empty on success, so comparing it with an expected message also fails when the call
  // unexpectedly succeeds.
  std::string error() const { return ok() ? "" : result_->error().message; }
  // A failed build is reported with its message at this point. EXPECT is used because a fatal
  // assertion needs a function returning void, and this one returns the input.
  CompileInput& in() {
    EXPECT_TRUE(ok()) << error();
    return result_->value();
  }
  const ChainSettings& chain() { return in().chain; }

 private:
  // The declaration order matters. Members are built from top to bottom, so globals_ exists before
  // guard_ enters it and arena_ before scope_ does. They are destroyed from bottom to top, so
  // result_ goes first, while the arena and the globals are still entered.
  Globals globals_;
  ScopedSlot<Globals, GlobalsSlotTag>::Guard guard_;
  ast::Arena arena_;
  ast::ArenaScope scope_;
  std::shared_ptr<SourceMap> cm_;
  SourceFilePtr fm_;
  std::unique_ptr<Handler> handler_;
  // Optional because the result can only be made in the constructor's body, once the source map,
  // the file and the handler exist.
  std::optional<Result<CompileInput, Error>> result_;
};

bool assumption(const ChainSettings& s, std::string_view name) {
  return s.assumptions.get(name);
}
// Counts the flags that are on. Next to a check by name it catches extras: a count of 2 with
// setClassMethods and setPublicClassFields both on leaves no room for a third.
size_t assumptions_on(const ChainSettings& s) {
  return std::count(s.assumptions.flags.begin(), s.assumptions.flags.end(), true);
}

using CK = options::CommentsOption::Kind;

TEST(EffectiveOptions, Defaults) {
  Build b("{}");
  CompileInput& in = b.in();
  EXPECT_EQ(in.target, EsVersion::Es5);
  // The call names no parser; jsx and decorators come from the built-in entry that matches
  // "/w/a.js".
  EXPECT_EQ(in.syntax, Syntax::make_es(EsSyntax{.jsx = true, .decorators = true}));
  EXPECT_EQ(in.is_module, options::IsModule::True);
  EXPECT_TRUE(in.program.is_module());
  EXPECT_EQ(assumptions_on(in.chain), 0u);
  EXPECT_FALSE(in.chain.minify_options);
  EXPECT_EQ(in.preserve_comments.kind, CK::All);
  EXPECT_FALSE(in.source_maps.flag);
  // The option holds a boolean or something else, so is_bool is checked before flag means
  // anything.
  EXPECT_TRUE(in.input_source_map.is_bool && in.input_source_map.flag);
  EXPECT_TRUE(in.inline_sources_content);
  EXPECT_TRUE(in.emit_source_map_columns);
  EXPECT_FALSE(in.external_helpers);
  EXPECT_FALSE(in.minify);
  EXPECT_EQ(in.output.preamble, "");
  EXPECT_FALSE(in.output.charset);
  // Fresh marks, the unresolved one first.
  EXPECT_LT(in.chain.unresolved_mark, in.chain.top_level_mark);
  EXPECT_NE(in.chain.unresolved_mark, Mark::root());
}

TEST(EffectiveOptions, Assumptions) {
  struct Case {
    const char* options;
    const char* file;
    // The number of assumptions on in total. `loose` alone turns on 23, but an `assumptions`
    // record beside it, even an empty one, takes its place and leaves 0. `useDefineForClassFields`
    // false turns on setPublicClassFields, and for a TypeScript file setClassMethods as well,
    // hence 1 for a.js and 2 for a.ts.
    size_t on;
    bool set_class_methods;
    bool set_public_class_fields;
  } cases[] = {
      {R"({"jsc": {"loose": true}})", "/w/a.js", 23, true, true},
      {R"({"jsc": {"loose": true, "assumptions": {}}})", "/w/a.js", 0, false, false},
      {R"({"jsc": {"assumptions": {"noClassCalls": true}}})", "/w/a.js", 1, false, false},
      {R"({"jsc": {"transform": {"useDefineForClassFields": false}}})", "/w/a.js", 1, false, true},
      {R"({"jsc": {"transform": {"useDefineForClassFields": false}}})", "/w/a.ts", 2, true, true},
      {R"({"jsc": {"transform": {"useDefineForClassFields": true}}})", "/w/a.ts", 0, false, false},
  };
  for (const Case& c : cases) {
    // The code is the same in every row and valid in both syntaxes, so the options and the file
    // name alone make the difference.
    Build b(c.options, "let a;", c.file);
    EXPECT_EQ(assumptions_on(b.chain()), c.on) << c.options << " " << c.file;
    EXPECT_EQ(assumption(b.chain(), "setClassMethods"), c.set_class_methods) << c.options;
    EXPECT_EQ(assumption(b.chain(), "setPublicClassFields"), c.set_public_class_fields)
        << c.options;
  }
}

TEST(EffectiveOptions, ErrorsOfTheCall) {
  struct Case {
    const char* options;
    // The presence of both keys is the conflict, not their values: an empty `env` record already
    // clashes with `jsc.target`.
    const char* error;
  } cases[] = {
      {R"({"env": {}, "jsc": {"target": "es2020"}})",
       "`env` and `jsc.target` cannot be used together"},
      {R"({"env": {"targets": "chrome 80"}, "jsc": {"target": "es5"}})",
       "`env` and `jsc.target` cannot be used together"},
      {R"({"jsc": {"transform": {"decoratorVersion": "2023-11"}}})",
       "not yet implemented: 2023-11 decorator"},
  };
  for (const Case& c : cases) {
    Build b(c.options);
    EXPECT_EQ(b.error(), c.error) << c.options;
  }
  // Without built-in transforms no decorator pass is built, so no error.
  Build plugins_only(R"({"jsc": {"transform": {"decoratorVersion": "2023-11"},
      "experimental": {"disableBuiltinTransformsForInternalTesting": true}}})");
  EXPECT_TRUE(plugins_only.ok()) << plugins_only.error();
}

TEST(EffectiveOptions, MinifyOptionsAndHygiene) {
  {
    // An empty `minify` record still counts as given: minification is on, while compress and
    // mangle, both unset, become false. With no mangling, hygiene keeps its place. `isModule`
    // false makes the unset toplevel false.
    Build b(R"({"isModule": false, "jsc": {"minify": {}}})");
    const auto& m = b.chain().minify_options;
    ASSERT_TRUE(m);
    EXPECT_TRUE(m->compress.is_false());
    EXPECT_TRUE(m->mangle.is_false());
    EXPECT_EQ(m->toplevel, false);
    EXPECT_FALSE(b.chain().mangles);
    EXPECT_TRUE(b.chain().switches.hygiene);
    EXPECT_TRUE(b.chain().switches.minification);
  }
  {
    // `true` is expanded to a full record for both compress and mangle. As the input is a module
    // by default, each unset top-level setting is filled with true.
    Build b(R"({"jsc": {"minify": {"compress": true, "mangle": true}}})");
    const auto& m = b.chain().minify_options;
    // Fatal, because the lines below reach through these records.
    ASSERT_TRUE(m && m->compress.record() && m->mangle.record());
    ASSERT_TRUE(m->compress.record()->toplevel);
    EXPECT_TRUE(m->compress.record()->toplevel->is_bool && m->compress.record()->toplevel->flag);
    EXPECT_TRUE(m->compress.record()->module_);
    EXPECT_EQ(m->mangle.record()->top_level, true);
    EXPECT_EQ(m->toplevel, true);
    EXPECT_TRUE(b.chain().mangles);
    // The mangler renames in hygiene's place.
    EXPECT_FALSE(b.chain().switches.hygiene);
    EXPECT_TRUE(b.chain().switches.minification);
  }
  {
    // A CommonJS module leaves the compressor's `module` as given; set values stay.
    Build b(R"({"module": {"type": "commonjs"},
               "jsc": {"minify": {"compress": {"toplevel": false}, "mangle": {"topLevel": false},
                                  "toplevel": false}}})");
    const auto& m = b.chain().minify_options;
    ASSERT_TRUE(m && m->compress.record() && m->mangle.record());
    // Compare the block above, where no `module` is given and the same field becomes true.
    EXPECT_FALSE(m->compress.record()->module_);
    EXPECT_FALSE(m->compress.record()->toplevel->flag);
    EXPECT_EQ(m->mangle.record()->top_level, false);
    EXPECT_EQ(m->toplevel, false);
  }
  {
    // A `minify` record alone does not remove hygiene; only mangling does, and here it is refused
    // explicitly.
    Build b(R"({"jsc": {"minify": {"mangle": false}}})");
    EXPECT_FALSE(b.chain().mangles);
    EXPECT_TRUE(b.chain().switches.hygiene);
  }
}

TEST(EffectiveOptions, PrinterSettings) {
  struct Case {
    const char* options;
    // The order of precedence for comments: `preserveAllComments` beats `format.comments`, which
    // beats the default. That default is All, or Some as soon as minification is asked for, be it
    // by `minify` true or by a `jsc.minify` record, as the rows that set only a preamble or
    // `asciiOnly` show.
    CK comments;
    // `output.charset` wins over `asciiOnly`: with both given the row expects Utf8, and Ascii only
    // where `asciiOnly` stands alone. The preamble follows the same rule, `output` before
    // `format`.
    std::optional<options::OutputCharset> charset;
    const char* preamble;
  } cases[] = {
      {R"({"minify": true})", CK::Some, std::nullopt, ""},
      {R"({"minify": false})", CK::All, std::nullopt, ""},
      {R"({"jsc": {"minify": {"format": {"comments": false}}}})", CK::Bool, std::nullopt, ""},
      {R"({"jsc": {"minify": {"format": {"comments": "all", "asciiOnly": true}}}})", CK::All,
       options::OutputCharset::Ascii, ""},
      {R"({"jsc": {"preserveAllComments": true, "minify": {"format": {"comments": false}}}})",
       CK::All, std::nullopt, ""},
      {R"({"jsc": {"output": {"charset": "utf8"}, "minify": {"format": {"asciiOnly": true}}}})",
       CK::Some, options::OutputCharset::Utf8, ""},
      {R"({"jsc": {"minify": {"format": {"preamble": "/* m */"}}}})", CK::Some, std::nullopt,
       "/* m */"},
      {R"({"jsc": {"output": {"preamble": "/* o */"}, "minify": {"format": {"preamble": "m"}}}})",
       CK::Some, std::nullopt, "/* o */"},
  };
  for (const Case& c : cases) {
    Build b(c.options);
    // Only the kind is compared; for the Bool row the value held is not looked at.
    EXPECT_EQ(b.in().preserve_comments.kind, c.comments) << c.options;
    EXPECT_EQ(b.in().output.charset, c.charset) << c.options;
    EXPECT_EQ(b.in().output.preamble, c.preamble) << c.options;
  }
}

TEST(EffectiveOptions, ModuleAnalysis) {
  using I = options::ImportInterop;
  struct Case {
    const char* options;
    // True for commonjs, umd and amd. With no module setting, or with es6, nodenext or systemjs,
    // there is no analysis, and the two fields below then hold None and true.
    bool analysis;
    // An explicit `importInterop` wins over `noInterop`, as the amd row shows with both set.
    // `noInterop` alone gives None, and neither gives Quarn.
    I interop;
    // Where the analysis runs this is the option's own value, false when unset.
    bool ignore_dynamic;
  } cases[] = {
      {R"({})", false, I::None, true},
      {R"({"module": {"type": "es6"}})", false, I::None, true},
      {R"({"module": {"type": "nodenext"}})", false, I::None, true},
      {R"({"module": {"type": "systemjs"}})", false, I::None, true},
      {R"({"module": {"type": "commonjs"}})", true, I::Quarn, false},
      {R"({"module": {"type": "commonjs", "noInterop": true}})", true, I::None, false},
      {R"({"module": {"type": "umd", "importInterop": "node", "ignoreDynamic": true}})", true,
       I::Node, true},
      {R"({"module": {"type": "amd", "noInterop": true, "importInterop": "quarn"}})", true,
       I::Quarn, false},
  };
  for (const Case& c : cases) {
    Build b(c.options);
    EXPECT_EQ(b.chain().switches.import_analysis, c.analysis) << c.options;
    EXPECT_EQ(b.chain().interop, c.interop) << c.options;
    EXPECT_EQ(b.chain().ignore_dynamic, c.ignore_dynamic) << c.options;
  }
}

TEST(EffectiveOptions, ChainSwitches) {
  // The switches that are on for plain ECMAScript with empty options, which the "/w/a.vue" row
  // checks by changing nothing. The other rows state only how they differ from this.
  ChainSwitches base;
  base.lint_rules = base.import_attributes = base.plugins = base.extensions = true;
  base.paren_remover = base.compat = base.reserved_words = base.helper_injection = true;
  base.module_pass = base.hygiene = base.fixer = true;
  struct Case {
    const char* options;
    const char* file;
    // A plain function pointer is enough, since the lambdas capture nothing.
    void (*change)(ChainSwitches&);
  } cases[] = {
      {"{}", "/w/a.js", [](ChainSwitches& s) { s.react = s.decorators = true; }},
      {"{}", "/w/a.vue", [](ChainSwitches&) {}},
      {"{}", "/w/a.ts",
       [](ChainSwitches& s) {
         s.typescript = s.explicit_resource_management = s.decorators = true;
       }},
      {"{}", "/w/a.tsx",
       [](ChainSwitches& s) {
         s.typescript = s.explicit_resource_management = s.react = s.decorators = true;
       }},
      {R"({"jsc": {"parser": {"syntax": "ecmascript", "jsx": true, "decorators": true,
          "exportDefaultFrom": true, "explicitResourceManagement": true}}})",
       "/w/a.js",
       [](ChainSwitches& s) {
         // For ECMAScript explicit resource management has to be asked for in the parser options;
         // the TypeScript rows get it without asking.
         s.react = s.decorators = s.export_default_from = s.explicit_resource_management = true;
       }},
      {R"({"jsc": {"parser": {"syntax": "typescript", "decorators": true}}})", "/w/a.ts",
       [](ChainSwitches& s) {
         s.typescript = s.explicit_resource_management = s.decorators = true;
       }},
      {R"({"jsc": {"experimental": {"keepImportAttributes": true}, "preserveAllComments": true,
          "transform": {"hidden": {"jest": true}, "constModules": {"globals": {}}}}})",
       "/w/a.es",
       [](ChainSwitches& s) {
         // Keeping the attributes turns this switch off, so it is on by default and the option
         // works in reverse.
         s.import_attributes = false;
         s.comment_refiling = s.jest = s.const_modules = true;
       }},
      {R"({"jsc": {"transform": {"optimizer": {"simplify": true, "jsonify": {"minCost": 10},
          "globals": {}}}}})",
       "/w/a.es", [](ChainSwitches& s) { s.simplifier = s.json_parse = s.global_inlining = true; }},
      {R"({"jsc": {"transform": {"optimizer": {"simplify": false}}}})", "/w/a.es",
       [](ChainSwitches&) {}},
      {R"({"jsc": {"transform": {"optimizer": {"simplify": {}}}}})", "/w/a.es",
       [](ChainSwitches& s) { s.simplifier = true; }},
      {R"({"module": {"type": "amd"}, "jsc": {"minify": {"mangle": {}}}})", "/w/a.es",
       [](ChainSwitches& s) {
         // The analysis comes from the amd module type, minification from the `minify` record. An
         // empty `mangle` record counts as a request to mangle.
         s.import_analysis = s.minification = true;
         s.hygiene = false;  // the mangler renames
       }},
      {R"({"jsc": {"experimental": {"disableBuiltinTransformsForInternalTesting": true}}})",
       "/w/a.ts",
       [](ChainSwitches& s) {
         // Assigning a default value first drops everything base had turned on; plugins are then
         // the only switch left.
         s = ChainSwitches{};
         s.plugins = true;
       }},
  };
  for (const Case& c : cases) {
    Build b(c.options, "let a;", c.file);
    // A fresh copy for each row, so that one row's change does not reach the next.
    ChainSwitches expected = base;
    c.change(expected);
    // The whole struct is compared. A new switch that is on by default must therefore be added to
    // base, or nearly every row fails.
    EXPECT_EQ(b.chain().switches, expected) << c.options << " " << c.file;
  }
}

// The compatibility member is left out only when it would run nothing; no
// engine has auto-accessors, whose lowering it runs at every target for
// ECMAScript input (a file without one skips it). Each combination is decided
// once per process, so a row is asked twice.
TEST(EffectiveOptions, CompatMemberOnlyWhenItRuns) {
  struct Case {
    const char* options;
    const char* file;
    // Whether the member is really constructed, which is not the same as the compat switch: that
    // one is on in every row, even for a.ts at es2022, where the member is left out.
    bool built;
  } cases[] = {
      {R"({"jsc": {"target": "esnext"}})", "/w/a.js", true},
      {R"({"jsc": {"target": "es2022"}})", "/w/a.ts", false},
      {R"({"jsc": {"target": "es2021"}})", "/w/a.js", true},
      {R"({"jsc": {"target": "esnext", "assumptions": {"setPublicClassFields": true}}})", "/w/a.js",
       true},
      {R"({"jsc": {"target": "esnext", "assumptions": {"pureGetters": true}}})", "/w/a.js", true},
      {"{}", "/w/a.js", true},
      {R"({"env": {"targets": "chrome 120"}})", "/w/a.js", true},
  };
  for (int round = 0; round < 2; ++round) {
    for (const Case& c : cases) {
      Build b(c.options, "class A { x = 1 }", c.file);
      // The built pass is reached through its base class; the cast must succeed before the chain's
      // compat member can be inspected.
      auto* chain = dynamic_cast<MainPassChain*>(b.in().pass.get());
      ASSERT_NE(chain, nullptr);
      EXPECT_TRUE(b.chain().switches.compat) << c.options;
      EXPECT_EQ(chain->compat.on(), c.built) << c.options << " " << c.file;
      // A member that was built must have something to run. The `env` row is exempt, as its chain
      // goes through preset_env.
      if (chain->compat.on() && !b.chain().preset_env) {
        EXPECT_FALSE(chain->compat.member->running().empty()) << c.options;
      }
    }
  }
}

TEST(EffectiveOptions, DriverSwitchesLeaveMembersOut) {
  options::Options opts = read_options_or_fail("{}");
  // Set directly on the struct, and chain_switches is called without building an input. These
  // three flags clear four switches, the paren remover among them.
  opts.no_fixer = opts.no_hygiene = opts.no_helper_injection = true;
  ChainSettings s;
  ChainSwitches on = chain_switches(opts.config, Syntax::make_es({}), opts, s);
  // The negated "or" passes only if each of the four is off.
  EXPECT_FALSE(on.fixer || on.paren_remover || on.hygiene || on.helper_injection);
  EXPECT_TRUE(on.compat && on.module_pass);
}

TEST(EffectiveOptions, FileConfigurationFillsWhatTheCallLeavesUnset) {
  const char* file = R"({"sourceMaps": "inline", "inlineSourcesContent": false,
      "isModule": "unknown", "jsc": {"target": "es2020", "externalHelpers": true}})";
  Build b(R"({"sourceMaps": true})", "let a;", "/w/a.js", file);
  // The call's `true` wins over the file's "inline"; testing is_bool first shows that the text
  // form was not taken.
  EXPECT_TRUE(b.in().source_maps.is_bool && b.in().source_maps.flag);
  EXPECT_FALSE(b.in().inline_sources_content);
  EXPECT_EQ(b.in().is_module, options::IsModule::Unknown);
  // With `isModule` unknown the code itself decides: "let a;" has no import or export and is
  // parsed as a script.
  EXPECT_TRUE(b.in().program.is_script());
  EXPECT_EQ(b.in().target, EsVersion::Es2020);
  EXPECT_TRUE(b.in().external_helpers);

  // The configuration's own sourceMaps counts when the options give none.
  Build c(R"({"jsc": {"target": "es2018"}})", "let a;", "/w/a.js", file);
  EXPECT_FALSE(c.in().source_maps.is_bool);
  EXPECT_EQ(c.in().source_maps.text, "inline");
  EXPECT_EQ(c.in().target, EsVersion::Es2018);
}

TEST(EffectiveOptions, FixedMarksAreUsed) {
  Globals globals;
  // Build makes its own globals, which is too late here: the marks must be created first and under
  // the same globals the build then runs in.
  auto g = GLOBALS.enter(globals);
  options::Options opts = read_options_or_fail("{}");
  opts.unresolved_mark = Mark::make();
  opts.top_level_mark = Mark::make();
  auto cm = std::make_shared<SourceMap>();
  auto fm = cm->new_source_file(std::make_shared<const FileName>(FileName::anon()), "x");
  Handler handler(true, false, nullptr);
  ast::Arena arena;
  ast::ArenaScope scope(arena);
  // No file configuration and no comments are passed; these fields keep their defaults.
  auto in = build_compile_input({.opts = opts, .cm = cm, .fm = fm, .handler = handler});
  ASSERT_TRUE(in.is_ok()) << in.error().message;
  EXPECT_EQ(in->chain.unresolved_mark, *opts.unresolved_mark);
  EXPECT_EQ(in->chain.top_level_mark, *opts.top_level_mark);
  // The top-level context is derived from the caller's mark, by applying it to the empty context.
  EXPECT_EQ(in->chain.top_level_ctxt, SyntaxContext::empty().apply_mark(*opts.top_level_mark));
}

}  // namespace
}  // namespace quarn::driver
