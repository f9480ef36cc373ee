// The transform road end to end: configuration, parse, chain, print.
#include "quarn/driver/parse.h"
#include "quarn/ecma/ast/arena.h"
#include "support.h"

namespace quarn::driver {
namespace {

using testing::compile;
using testing::TempTree;

TEST(Road, ParsesAndPrintsByFileExtension) {
  struct Case {
    const char* file;
    const char* code;
    const char* expected;
    const char* options = "{\"quarnrc\": false}";
  } cases[] = {
      {"/p/a.js", "let a = 1", "var a = 1;\n"},
      {"/p/a.jsx", "const e = <div id=\"x\">{a}</div>",
       "var e = /*#__PURE__*/ React.createElement(\"div\", {\n    id: \"x\"\n}, a);\n",
       R"({"quarnrc": false, "jsc": {"parser": {"syntax": "ecmascript", "jsx": true}}})"},
      // TypeScript comes out stripped of its types, JSX lowered.
      {"/p/a.ts", "let a: number = 1", "var a = 1;\n"},
      {"/p/a.tsx", "const e = (x: T) => <b>{x}</b>",
       "const e = (x)=>/*#__PURE__*/ React.createElement(\"b\", null, x);\n",
       R"({"quarnrc": false, "jsc": {"target": "es2022"}})"},
      {"/p/a.cts", "let a = b as T", "var a = b;\n"},
      {"/p/a.d.ts", "declare const a: number;", ""},
  };
  for (const Case& c : cases) {
    auto out = compile(c.code, c.file, c.options);
    ASSERT_TRUE(out.output) << c.file << ": " << out.error_chain << out.diagnostics;
    EXPECT_EQ(out.output->code, c.expected) << c.file;
    EXPECT_FALSE(out.output->map);
    EXPECT_FALSE(out.output->output);
  }
}

TEST(Road, SyntaxErrorsAreDiagnosticsAndOneError) {
  // Type assertions in angle brackets are refused in .mts and .cts files.
  for (auto [code, file] : {std::pair{"let = ;", "/p/a.js"}, {"let a = <T>b", "/p/a.mts"}}) {
    auto out = compile(code, file, "{\"quarnrc\": false}");
    EXPECT_FALSE(out.output) << file;
    EXPECT_EQ(out.error, "Syntax Error");
    EXPECT_GE(out.error_count, 1u);
    EXPECT_NE(out.diagnostics.find(file), std::string::npos) << out.diagnostics;
  }
}

}  // namespace
}  // namespace quarn::driver

namespace quarn::driver {
namespace {

TEST(Road, IsolatedDeclarationsWarningForOtherSyntaxes) {
  const char* warning =
      "jsc.experimental.emitIsolatedDts is enabled but the syntax is not TypeScript";
  auto js =
      testing::compile("export const a = 1;", "/p/a.js",
                       R"({"quarnrc": false, "jsc": {"experimental": {"emitIsolatedDts": true}}})");
  ASSERT_TRUE(js.output) << js.error_chain;
  EXPECT_NE(js.diagnostics.find(warning), std::string::npos) << js.diagnostics;
  EXPECT_EQ(js.error_count, 0u);
  EXPECT_FALSE(js.output->output);
  auto ts = testing::compile("const a = 1;", "/p/a.ts",
                             R"({"quarnrc": false, "isModule": false,
                                 "jsc": {"experimental": {"emitIsolatedDts": true}}})");
  ASSERT_TRUE(ts.output) << ts.error_chain;
  EXPECT_EQ(ts.diagnostics, "");
  EXPECT_FALSE(ts.output->output);
}

TEST(Road, AProgramHandedInIsNotParsedAgain) {
  Globals globals;
  auto g = GLOBALS.enter(globals);
  ast::Arena arena;
  ast::ArenaScope scope(arena);
  Compiler compiler(std::make_shared<SourceMap>());
  auto cm = compiler.new_call_source_map();
  auto fm = cm->new_source_file(std::make_shared<const FileName>(FileName::real("/p/a.js")),
                                "parsed(); // kept\n");
  Handler handler(true, false, nullptr);
  SingleThreadedComments comments;
  auto program = compiler.parse_js(cm, fm, handler, EsVersion::Es2022, Syntax::make_es({}),
                                   options::IsModule::Unknown, &comments);
  ASSERT_TRUE(program.is_ok());
  // Options that would not parse the text (TypeScript, a module) change nothing.
  auto opts = testing::read_options_or_fail(
      R"({"quarnrc": false, "isModule": true, "jsc": {"parser": {"syntax": "typescript"}}})");
  auto out = compiler.process_js_with_custom_pass(cm, fm, std::move(program).value(), handler, opts,
                                                  comments, nullptr, nullptr);
  ASSERT_TRUE(out.is_ok()) << out.error().to_string();
  EXPECT_EQ(out->code, "parsed(); // kept\n");
}

}  // namespace
}  // namespace quarn::driver

namespace quarn::driver {
namespace {

// The resource-management pass is left out of files whose parse met no
// `using`; every way a file with one comes in must still have it lowered:
// parsed by the road, handed in from `parse_js`, and handed in from a parse
// the compiler did not see (right after a `parse_js` of another file).
TEST(Road, UsingDeclarationsAreLoweredHoweverTheProgramComesIn) {
  const char* sources[] = {
      "using res1 = open();\nexport const b = res1;\n",
      "function f() { { using res2 = open(); g(res2); } }\n",
      "export async function f() { await using res3 = open(); }\n",
      "for (using res4 of list) g(res4);\n",
      "async function f() { for (await using res5 of list) g(res5); }\n",
      "switch (k) { case 1: using res6 = open(); }\n",
  };
  enum class Road { Parsed, FromParseJs, FromElsewhere };
  for (const char* target : {"es5", "es2015"}) {
    for (Road road : {Road::Parsed, Road::FromParseJs, Road::FromElsewhere}) {
      for (const char* code : sources) {
        Globals globals;
        auto g = GLOBALS.enter(globals);
        ast::Arena arena;
        ast::ArenaScope scope(arena);
        Compiler compiler(std::make_shared<SourceMap>());
        auto cm = compiler.new_call_source_map();
        Syntax syntax = Syntax::make_es({.explicit_resource_management = true});
        auto file = [&](const char* name, const char* text) {
          return cm->new_source_file(std::make_shared<const FileName>(FileName::real(name)), text);
        };
        auto fm = file("/p/a.js", code);
        Handler handler(true, false, nullptr);
        SingleThreadedComments comments;
        std::optional<ast::Program> program;
        ecma::ParseFacts facts;
        const ecma::ParseFacts* given_facts = nullptr;
        if (road == Road::FromParseJs) {
          program.emplace(compiler
                              .parse_js(cm, fm, handler, EsVersion::EsNext, syntax,
                                        options::IsModule::True, &comments, &facts)
                              .value());
          given_facts = &facts;
        } else if (road == Road::FromElsewhere) {
          // Facts of another file must not stand for this one's.
          auto other = file("/p/other.js", "plain();\n");
          ASSERT_TRUE(compiler
                          .parse_js(cm, other, handler, EsVersion::EsNext, syntax,
                                    options::IsModule::True, nullptr, &facts)
                          .is_ok());
          ASSERT_FALSE(facts.has_using_decl);
          program.emplace(parse_source_file(*fm, handler, EsVersion::EsNext, syntax,
                                            options::IsModule::True, &comments)
                              .value());
        }
        auto opts = testing::read_options_or_fail(
            std::string(R"({"quarnrc": false, "jsc": {"parser": {"syntax": "ecmascript",
                "explicitResourceManagement": true}, "target": ")") +
            target + "\"}}");
        auto out = compiler.process_js_with_custom_pass(cm, fm, std::move(program), handler, opts,
                                                        comments, nullptr, nullptr, given_facts);
        ASSERT_TRUE(out.is_ok()) << code << out.error().to_string();
        EXPECT_NE(out->code.find("_using_ctx"), std::string::npos) << target << "\n" << out->code;
        EXPECT_EQ(out->code.find("using res"), std::string::npos) << target << "\n" << out->code;
      }
    }
  }
}

}  // namespace
}  // namespace quarn::driver

namespace quarn::driver {
namespace {

// How much of the printed code a case gives.
enum class Shown { Whole, Start, End };

// The code of `out` (all of it, or how it starts or ends) and its map's
// mappings.
void expect_code_and_mappings(const testing::Compiled& out, const char* code, const char* expected,
                              Shown shown, const char* mappings) {
  ASSERT_TRUE(out.output) << code << out.error_chain << out.diagnostics;
  if (shown == Shown::Whole)
    EXPECT_EQ(out.output->code, expected) << code;
  else if (shown == Shown::Start)
    EXPECT_TRUE(out.output->code.starts_with(expected)) << code << out.output->code;
  else
    EXPECT_TRUE(out.output->code.ends_with(expected)) << code << out.output->code;
  ASSERT_TRUE(out.output->map) << code;
  EXPECT_NE(out.output->map->find(std::string("\"mappings\":\"") + mappings + "\""),
            std::string::npos)
      << code << *out.output->map;
}

// In a module with no compatibility or module pass, the parenthesis
// remover's walk is left to the fixer unless the tree holds something else
// the remover changes; either way the code, its comments and its map are
// those of the remover running in its slot.
TEST(Road, ParenthesesTakenOutByTheFixerAloneOrByTheRemover) {
  struct Case {
    const char* file;
    const char* code;
    const char* expected;  // or its start, when `whole` is false
    const char* mappings;
    const char* parser = R"({"syntax": "ecmascript"})";
    bool whole = true;
  } cases[] = {
      // Comments of removed parentheses, parentheses put back with new spans.
      {"/p/a.js", "export const v = /* a */ (/* b */ x /* c */) + (y);\n(a, b) ? (c) : d;\n",
       "export const v = /* a */ /* b */ x /* c */  + y;\n(a, b) ? c : d;\n",
       "AAAA,OAAO,MAAMA,IAAY,AAAR,KAAK,GAAI,KAAK,GAAGC,EAAE,KAAK,MAAOC,EAAG;AAClDC,CAAAA,GAAGC,"
       "CAAAA,IAAMC,IAAKC"},
      // Sequences the remover splices, a direct `eval` behind parentheses.
      {"/p/a.js", "export const f = () => (0, g)();\n(a, (b, c));\n",
       "export const f = ()=>(0, g)();\na, b, c;\n",
       "AAAA,OAAO,MAAMA,IAAI,IAAM,AAAC,CAAA,GAAGC,CAAAA,IAAK;AAC/BC,GAAIC,GAAGC"},
      {"/p/a.js", "export let y = 1;\n(eval)(\"y\");\n", "export let y = 1;\neval(\"y\");\n",
       "AAAA,OAAO,IAAIA,IAAI,EAAE;AAChBC,KAAM"},
      // A consequent put in a block, lone semicolons in a class.
      {"/p/a.js", "export {};\nif (a) for (;;) if (b) c();\n",
       "export { };\nif (a) {\n    for(;;)if (b) c();\n}\n",
       "AAAA,WAAU;AACV,IAAIA,GAAG;IAAA,OAAS,IAAIC,GAAGC;AAAG"},
      {"/p/a.js", "export class A { ; m() {} ; }\n", "export class A {\n    m() {}\n}\n",
       "AAAA,OAAO,MAAMA;IAAMC,IAAI,CAAC;AAAI"},
      // Parenthesised assignment targets and patterns.
      {"/p/a.js", "export {};\n(a) = 1;\n[(b)] = c;\nfor ((d) of e);\n",
       "export { };\na = 1;\n[b] = c;\nfor (d of e);\n",
       "AAAA,WAAU;AACTA,IAAK;AACN,CAAEC,EAAG,GAAGC;AACR,KAAMC,KAAMC"},
      // A string in parentheses stays there, no directive: the helpers go before it.
      {"/p/a.ts", "(\"use strict\");\n@dec class A {}\nexport { A };\n", "function _ts_decorate(",
       ";;;;;;;;;;;;;;;;;;;AAAA,CAAC,YAAY;AACb,MAAWA;AAAG;;;;AACd,SAASA,CAAC,GAAG",
       R"({"syntax": "typescript", "decorators": true})", false},
      {"/p/a.ts", "@dec class A {}\nexport { A };\n", "function _ts_decorate(",
       ";;;;;;;;;;;;;;;;;;;AAAA,MAAWA;AAAG;;;;AACd,SAASA,CAAC,GAAG",
       R"({"syntax": "typescript", "decorators": true})", false},
  };
  for (const Case& c : cases) {
    std::string options =
        std::string(R"({"quarnrc": false, "sourceMaps": true, "jsc": {"parser": )") + c.parser +
        R"(, "target": "esnext"}})";
    ASSERT_NO_FATAL_FAILURE(
        expect_code_and_mappings(compile(c.code, c.file, options), c.code, c.expected,
                                 c.whole ? Shown::Whole : Shown::Start, c.mappings));
  }
}

}  // namespace
}  // namespace quarn::driver

namespace quarn::driver {
namespace {

// Where nothing but helper injection runs between them, the reserved-words
// walk is left to hygiene's analysis, and runs (then hygiene again) only where
// that analysis meets a name it renames or a shape the remover changes: the
// code and the map are those of the walk in its slot.
TEST(Road, ReservedWordsAsInTheirSlotWhenLeftToHygiene) {
  struct Case {
    const char* code;
    const char* target;
    const char* expected;  // or its end, when `whole` is false
    const char* mappings;
    bool whole = true;
  } cases[] = {
      // Words that are names in sloppy scripts (the script's own top level
      // keeps them: other scripts see those by name).
      {"function k() {\nvar yield = 1, await = 2;\nfunction f(public) { return { yield, public }; }\n}\n", "esnext",
       "function k() {\n    var _yield = 1, _await = 2;\n    function f(_public) {\n        return {\n"
       "            yield: _yield,\n            public: _public\n        };\n    }\n}\n",
       "AAAA,SAASA;IACT,IAAIC,SAAQ,GAAGC,SAAQ;IACvB,SAASC,EAAEC,OAAM;QAAI,OAAO;YAAEH,OAAAA;"
       "YAAOG,QAAAA;QAAO;IAAG;AAC/C"},
      // Names made by the function-name lowering, one clashing with a user name.
      {"export const o = { if: function () {}, await: function () { return _await; } };\n"
       "let _await = 1;\n",
       "es5",
       "export var o = {\n    if: function _if() {},\n    await: function _await1() {\n        "
       "return _await;\n    }\n};\nvar _await = 1;\n",
       "AAAA,OAAO,IAAMA,IAAI;IAAEC,IAAI,SAAJA,OAAiB;IAAGC,OAAO,SAAPA;QAAqB,OAAOC;IAAQ;AAAE,EAAE;"
       "AAC/E,IAAIA,SAAS"},
      // Helpers follow: the walk stays in its slot.
      {"function k() {\nvar await = (0, f)();\nclass A { m() { return (g)(await); } }\n}\n", "es5",
       "value: function m() {\n                    return g(_await);\n                }\n       "
       "     }\n        ]);\n        return A;\n    }();\n}\n",
       ";;;;;;;;;;;;;;;;;AAAA,SAASA;IACT,IAAIC,SAAQ,AAAC,CAAA,GAAGC,CAAAA;IAChB,IAAA,AAAMC,kBAAN;;iBAAMA;;;;;"
       "qBAAIC;uBAAAA,SAAAA;oBAAM,OAAO,AAACC,EAAGJ;gBAAQ;;;;;AACnC",
       false},
      // The remover's work met by the analysis, no word.
      {"export const f = (a) => (0, g)(a);\n(h)(f);\n", "esnext",
       "export const f = (a)=>(0, g)(a);\nh(f);\n",
       "AAAA,OAAO,MAAMA,IAAI,CAACC,IAAM,AAAC,CAAA,GAAGC,CAAAA,EAAGD,GAAG;AACjCE,EAAGH"},
      // Only work that keeps every name and scope: hygiene does not run again.
      {"(h)(a);\nlet a = 1;\nclass B { ; }\n", "esnext", "h(a);\nlet a = 1;\nclass B {\n}\n",
       "AAACA,EAAGC;AACJ,IAAIA,IAAI;AACR,MAAMC;AAAM"},
      {"(h)(a);\nlet a = 1;\n{ let a = (g)(2); }\n", "esnext",
       "h(a);\nlet a = 1;\n{\n    let a = g(2);\n}",
       "AAACA,EAAGC;AACJ,IAAIA,IAAI;AACR;IAAE,IAAIA,IAAI,AAACC,EAAG;AAAI"},
      // In a module such work leaves only the remover to run, unless hygiene
      // renames (the catch parameter's default reads the outer `x`).
      {"export {};\n(h)(a);\n[(b)] = c;\nclass B { ; }\n", "esnext",
       "export { };\nh(a);\n[b] = c;\nclass B {\n}\n",
       "AAAA,WAAU;AACTA,EAAGC;AACJ,CAAEC,EAAG,GAAGC;AACR,MAAMC;AAAM"},
      {"export let x = 1;\ntry {} catch ([_ = () => x]) { (g)(); let x; }\n", "esnext",
       "export let x = 1;\ntry {} catch ([_ = ()=>x]) {\n    g();\n    let x1;\n}\n",
       "AAAA,OAAO,IAAIA,IAAI,EAAE;AACjB,IAAI,CAAC,EAAE,OAAO,CAACC,IAAI,IAAMD,CAAC,CAAC,EAAE;IAAGE;"
       "IAAM,IAAIF;AAAG"},
  };
  for (const Case& c : cases) {
    std::string options =
        std::string(R"({"quarnrc": false, "isModule": "unknown", "sourceMaps": true, )"
                    R"("jsc": {"parser": {"syntax": "ecmascript"}, "target": ")") +
        c.target + "\"}}";
    ASSERT_NO_FATAL_FAILURE(
        expect_code_and_mappings(compile(c.code, "/p/a.js", options), c.code, c.expected,
                                 c.whole ? Shown::Whole : Shown::End, c.mappings));
  }
}

}  // namespace
}  // namespace quarn::driver
