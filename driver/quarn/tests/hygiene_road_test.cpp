// Hygiene in the transform road: names a pass inserts with fresh marks print
// apart from the user's, and the compiled program runs as the input did.
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>

#include "quarn/common/testing/missing_input.h"
#include "quarn/ecma/visit/pass.h"
#include "quarn/ecma/visit/visit.h"
#include "support.h"

namespace quarn::driver {
namespace {

using testing::TempTree;

// `a$$3` becomes `a` with a mark of its own (one per number), as if a pass
// of the chain had inserted it after the resolver.
class FreshMarker : public ast::VisitMut {
 public:
  void visit_mut_ident(ast::Ident& n) override {
    std::string_view s = n.sym.str();
    size_t at = s.find("$$");
    if (at == std::string_view::npos || at == 0 || at + 2 == s.size()) return;
    auto [it, inserted] = marks_.try_emplace(std::string(s.substr(at + 2)));
    if (inserted) it->second = Mark::make();
    n.sym = Atom(s.substr(0, at));
    n.ctxt = SyntaxContext::empty().apply_mark(it->second);
  }

 private:
  std::map<std::string, Mark> marks_;
};

std::optional<std::string> compile_marked(const std::string& code, const std::string& file,
                                          const std::string& options_json) {
  options::Options opts = testing::read_options_or_fail(options_json);
  Compiler compiler(std::make_shared<SourceMap>());
  Globals globals;
  auto g = GLOBALS.enter(globals);
  auto cm = compiler.new_call_source_map();
  SourceFilePtr fm =
      cm->new_source_file(std::make_shared<const FileName>(FileName::real(file)), code);
  Handler handler(true, false, nullptr);
  SingleThreadedComments comments;
  auto before = [](const ast::Program&) -> std::unique_ptr<ast::Fold> {
    return std::make_unique<ast::VisitMutAsFold<FreshMarker>>(FreshMarker());
  };
  auto r = compiler.process_js_with_custom_pass(cm, fm, std::nullopt, handler, opts, comments,
                                                before, nullptr);
  if (!r) return std::nullopt;
  return std::move(r).value().code;
}

const char* kOptions = R"({"quarnrc": false})";

TEST(HygieneRoad, MarkedNamesPrintApart) {
  struct Case {
    const char* code;
    const char* expected;
    const char* options = kOptions;
  } cases[] = {
      {"var a = 1; var a$$1 = 2; a + a$$1;", "var a = 1;\nvar a1 = 2;\na + a1;\n"},
      {"var a1; var a$$1 = 2; var o = { a$$1, a }; var a = 1;",
       "var a1;\nvar a = 2;\nvar o = {\n    a,\n    a: a2\n};\nvar a2 = 1;\n",
       R"({"quarnrc": false, "jsc": {"target": "es2022"}})"},
      {"var C$$1; class C { static m() { return C; } } C$$1;",
       "var C;\nlet C1 = class C {\n    static m() {\n        return C;\n    }\n};\nC;\n",
       R"({"quarnrc": false, "jsc": {"keepClassNames": true, "target": "es2022"}})"},
  };
  for (const Case& c : cases) {
    auto out = compile_marked(c.code, "/p/a.js", c.options);
    ASSERT_TRUE(out) << c.code;
    EXPECT_EQ(*out, c.expected) << c.code;
  }
}

// Where the resolver found no two bindings of a name that may meet (in the
// program as parsed or as the TypeScript pass lowers it), hygiene's analysis
// is skipped; a custom pass (here one that changes nothing) keeps it. Both
// print alike, renaming or not.
TEST(HygieneRoad, SkippedAnalysisPrintsAsTheFullRun) {
  const char* js = R"({"quarnrc": false, "jsc": {"target": "esnext"}})";
  const char* ts =
      R"({"quarnrc": false, "jsc": {"parser": {"syntax": "typescript"}, "target": "esnext"}})";
  const char* tsx =
      R"({"quarnrc": false, "jsc": {"parser": {"syntax": "typescript", "tsx": true}, )"
      R"("target": "esnext", "transform": {"react": {"runtime": "automatic"}}}})";
  struct Case {
    const char* code;
    const char* options;
    const char* file = "/p/a.js";
  } cases[] = {
      // Renamed: a catch pattern's default reads a name the body declares,
      // a loop head's binding meets the body's `var`, `eval`, a function in
      // a block meets the binding it shadows.
      {"export let x = 1;\ntry {} catch ([_ = () => x]) { let x; }\n", js},
      {"try {} catch ([a = x]) { let x; }\nexport {};\n", js},
      {"for (let x; ; ) { var x; }\nexport {};\n", js},
      {"export function f(a) { eval('a'); return () => { let b; }; }\nexport let b;\n", js},
      {"var Infinity = 1;\nInfinity = 2;\n", js},
      {"{ function f() {} }\nf();\nexport {};\n", js},
      {"export function g() { { function f() {} } f(); }\n", js},
      {"export function g(x) { try {} catch (x) { var x; } }\n", js},
      {"export function g() { try {} catch (x) { var x; } }\n", js},
      {"let f = 1;\n{ function f() {} }\nexport {};\n", js},
      // Parameter properties move a field's initialiser into the constructor.
      {"export class A { y = x; constructor(private x: number) {} }\n", ts, "/p/a.ts"},
      {"let z = 1;\nexport class A { y = z; constructor(private x: number, z: number) {} }\n", ts,
       "/p/a.ts"},
      {"export class A { #y = console; constructor(readonly x = 1) { const console = 2; } }\n", ts,
       "/p/a.ts"},
      {"export class A extends B { constructor(private x: number) { if (x) { let x = 2; super(); "
       "} } }\n",
       ts, "/p/a.ts"},
      // A moved field's computed key (its temporary named like another name
      // or another temporary), a namespace and `import =` lowered.
      {"let _k = 1;\nexport class A { [k()] = _k; constructor(private x: number) {} }\n", ts,
       "/p/a.ts"},
      {"export class A { [k] = 1; constructor(private x: number) { _k(); } }\n", ts, "/p/a.ts"},
      {"import * as c from 'c';\nexport class A { [c.T] = 1; constructor(readonly x: number) {} "
       "}\nexport const B = class { [c.T] = 2; constructor(readonly y: number) {} };\n",
       ts, "/p/a.ts"},
      {"let x = 1;\nexport namespace N { export const x = 2; export function f(N: number) { "
       "return x + N; } }\n",
       ts, "/p/a.ts"},
      {"import fs = require('fs');\nexport function require(a: string) { return fs; }\n", ts,
       "/p/a.ts"},
      {"let E = 1;\nexport function f() { return E; }\nexport enum F { A = 1, B = A }\n", ts,
       "/p/a.ts"},
      // The runtime's names in the file, spelled plainly or with an escape;
      // a comment that switches to the classic runtime.
      {"export const A = () => <div>{_jsx}</div>;\nconst _jsx = 1;\n", tsx, "/p/a.tsx"},
      {"export function B(_Fragment: number) { return <>{_Fragment}</>; }\n", tsx, "/p/a.tsx"},
      {"export const D = (\\u005fjsx: number) => <a>{\\u005fjsx}</a>;\n", tsx, "/p/a.tsx"},
      {"/** @jsxRuntime classic */\nexport function C(React: any) { return <div />; }\n", tsx,
       "/p/a.tsx"},
      {"export const E = ({ a }: { a: number }) => <a.b x={a}><b {...a} key=\"k\" /></a.b>;\n", tsx,
       "/p/a.tsx"},
      // Nothing renamed: the remover's work, words as export names, types.
      {"export const f = (a) => (0, g)(a);\n(h)(f);\nclass B { ; }\nif (a) for (;;) if (b) c();\n",
       js},
      {"export const x = /* c */ (a) + (b /* d */);\n(async () => {})();\n((x)) ? (x, a) : "
       "(function () {});\n",
       js},
      {"import { default as d } from 'm';\nexport { d as if };\nexport function g(e) { [(e)] = d; "
       "}\n",
       js},
      {"import type { T } from 't';\nimport { v } from 'v';\n"
       "export function g<U>(this: T, u: U): U { return (u as any)! ?? v; }\n",
       ts, "/p/a.ts"},
      {"import { v } from 'v';\nexport function g(u: number) { const v = u; return v; }\n", ts,
       "/p/a.ts"},
      // Parameter properties and fields that meet no name of the constructor;
      // a namespace of types only.
      {"let z = 1;\nexport class A extends B { y = z + this.x; static s = 1; constructor(private "
       "x: number, w = 2) { super(w); const k = () => w; } }\n",
       ts, "/p/a.ts"},
      {"export namespace T { export type U = number; interface V {} }\nexport const t: T.U = 1;\n",
       ts, "/p/a.ts"},
      {"import * as c from 'c';\nexport class A { [c.T] = c.v; [c.U]: number; static [c.W] = 1; "
       "constructor(readonly x: number) {} }\n",
       ts, "/p/a.ts"},
      {"var x;\nexport function f() { { let x = 1; return x; } }\n", js},
      {"let z = 1;\nexport class A { y = () => z; constructor(private x: number) { { let z; } } "
       "}\n",
       ts, "/p/a.ts"},
  };
  for (const Case& c : cases) {
    testing::Compiled skipped = testing::compile(c.code, c.file, c.options);
    std::optional<std::string> full = compile_marked(c.code, c.file, c.options);
    ASSERT_TRUE(skipped.output && full) << c.code;
    EXPECT_EQ(skipped.output->code, *full) << c.code;
  }
}

std::string run_node(const std::string& file, const TempTree& dir) {
  std::string log = dir.path("node.log");
  std::string cmd = "node '" + file + "' > '" + log + "' 2>&1";
  int rc = std::system(cmd.c_str());
  std::ifstream in(log);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return std::to_string(rc) + ":" + text;
}

// Run as they stand, `a$$1` is just another variable: the compiled program
// must print what the input prints.
TEST(HygieneRoad, CompiledProgramsRunAsTheInput) {
  if (std::system("node --version > /dev/null 2>&1") != 0) QUARN_SKIP_WITHOUT_INPUT() << "no node";
  struct Case {
    const char* file;
    const char* code;
  } cases[] = {
      {"a.cjs", "var a = 1; var a$$1 = 2; console.log(a, a$$1);"},
      {"b.cjs", "function f(a) { return () => a$$1 * 10 + a; } var a$$1 = 3; console.log(f(1)());"},
      {"c.cjs", "var x = 'user'; var x$$1 = { x }; console.log(x$$1.x, x, Object.keys(x$$1));"},
      {"d.cjs",
       "let n$$1 = 0; for (let n = 0; n < 3; n++) { n$$1 += n; } try { throw 5; } catch (n) { "
       "n$$1 += n; } console.log(n$$1);"},
      {"e.mjs",
       "export function f$$1() { return f() + 1; } function f() { return 1; } "
       "console.log(f$$1(), f());"},
      {"f.mjs", "import { sep } from 'node:path'; const sep$$1 = '!'; console.log(sep, sep$$1);"},
  };
  TempTree dir;
  for (const Case& c : cases) {
    std::string input = dir.write(std::string("in/") + c.file, c.code);
    auto out = compile_marked(c.code, input, kOptions);
    ASSERT_TRUE(out) << c.code;
    EXPECT_EQ(out->find("$$"), std::string::npos) << *out;
    std::string output = dir.write(std::string("out/") + c.file, *out);
    EXPECT_EQ(run_node(output, dir), run_node(input, dir)) << *out;
  }
}

}  // namespace
}  // namespace quarn::driver
