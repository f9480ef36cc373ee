// The isolated declarations of the transform road: declaration text and the
// issues of what cannot be typed, for TypeScript modules.
#include <string>
#include <vector>

#include "quarn/common/json.h"
#include "support.h"

namespace quarn::driver {
namespace {

// Compiles small TypeScript modules with isolated declarations switched on, and compares the
// declaration text and the inference messages with exact expectations. `declarations_of` takes
// both from one compile: the text from one key of the JSON object in the result's extra output,
// the messages by searching the printed diagnostics for five known texts. The table test sends its
// rows through that helper, while the last test calls the compile helper directly to look at the
// error count and the emitted JavaScript.
constexpr const char* kOptions =
    R"({"quarnrc": false, "jsc": {"experimental": {"emitIsolatedDts": true}}})";

// What one compile yields; `diagnostics` is kept only to be printed when an expectation fails.
struct Dts {
  std::string text;
  std::vector<std::string> issues;  // messages in the order reported
  std::string diagnostics;
};

Dts declarations_of(const std::string& code, const char* file = "/p/a.ts") {
  auto out = testing::compile(code, file, kOptions);
  Dts d;
  // Copied before the early returns, which leave `text` and `issues` empty. No row of the table
  // expects empty text, so a failed compile or unreadable JSON shows up as a mismatch with the
  // diagnostics printed beside it.
  d.diagnostics = out.diagnostics;
  if (!out.output || !out.output->output) return d;
  auto v = json::parse(*out.output->output);
  if (!v.is_ok()) return d;
  for (const auto& [key, value] : v.value().as_object())
    if (key == "__quarn_isolated_declarations__") d.text = value.as_string();
  // Messages in report order: each diagnostic's first line holds its message.
  std::size_t at = 0;
  const std::string& diag = out.diagnostics;
  while (true) {
    // `npos` is the largest size_t, so it stands for "nothing yet": a text that is not found also
    // yields `npos` and cannot pass `p < best`.
    std::size_t best = std::string::npos;
    std::string found;
    // Searching for one text at a time would group the messages by kind, so each round looks for
    // all of them and keeps the match nearest to `at`. No text is a prefix of another, so two
    // cannot tie at one position.
    for (const char* m :
         {"unable to infer type from expression or declaration",
          "unable to infer type, falling back to any type",
          "unable to infer type from object property, skipping",
          "unable to infer type from spread, skipping", "cannot infer type from using, skipping"}) {
      std::size_t p = diag.find(m, at);
      if (p < best) best = p, found = m;
    }
    if (best == std::string::npos) break;
    d.issues.push_back(found);
    // Stepping past the match makes the loop end and keeps repeats as separate entries. For `{
    // ...o, m() {}, s, k: 1 }` the rounds find the spread, the property message for `m`, the same
    // message for `s`, and then nothing.
    at = best + found.size();
  }
  return d;
}

// Expected values for the rows. The spelling has to agree with the list searched in
// `declarations_of`, since a message worded differently there is not collected at all.
const std::string kNotInferred = "unable to infer type from expression or declaration";
const std::string kAny = "unable to infer type, falling back to any type";
const std::string kProperty = "unable to infer type from object property, skipping";
const std::string kSpread = "unable to infer type from spread, skipping";
const std::string kUsing = "cannot infer type from using, skipping";

// Rules worth knowing before editing a row: a `const` array or object gets readonly members with
// widened types, while `as const` keeps the literals. An exported function with overloads loses
// its implementation signature, but the unexported `g` keeps it. The number in `_dts_N` is not a
// count of printed names: with `export default a` first, the second default export is `_dts_2` and
// no `_dts_1` appears.
TEST(IsolatedDeclarations, Table) {
  struct Row {
    const char* input;
    // Compared as a whole, so indentation and the final newline count.
    const char* dts;
    // A row that leaves this out asserts that none of the known messages was reported.
    std::vector<std::string> issues = {};
  } rows[] = {
      {"export default 42;", "declare const _dts_1: number;\nexport default _dts_1;\n"},
      {"export default a; export default 'x';",
       "export default a;\ndeclare const _dts_2: string;\nexport default _dts_2;\n"},
      {"export const a = [1, 's'];", "export declare const a: readonly [number, string];\n"},
      {"export const o = { p: 1 };", "export declare const o: {\n    readonly p: number;\n};\n"},
      {"export const c = 1 as const;", "export declare const c: 1;\n"},
      {"export let l = (1);", "export declare let l: any;\n", {kAny}},
      {"export const { a, b } = o;", "export declare const { a, b };\n", {kNotInferred}},
      {"export function f(a, b = 1) { return a; }",
       "export declare function f(a: any, b?: number);\n",
       {kAny}},
      {"export function f(a: string): void;\nexport function f(a: number): void;\n"
       "export function f(a: any) {}",
       "export declare function f(a: string): void;\nexport declare function f(a: number): "
       "void;\n"},
      {"export default function f(a: string): void;\nexport default function f(a: any) {}",
       "export default function f(a: string): void;\n"},
      {"function g(): void;\nfunction g(a: number): void;\nfunction g(a?: number) {}",
       "declare function g(): void;\ndeclare function g(a: number): void;\n"
       "declare function g(a?: number);\n"},
      {"export async function* g() {} export default async function () {}\n"
       "export class K { async m() {} *[Symbol.iterator]() {} }",
       "export declare function g();\nexport default function();\nexport declare class K {\n"
       "    m();\n    [Symbol.iterator]();\n}\n"},
      {"export abstract class A { abstract m(): void; n() {} }",
       "export declare abstract class A {\n    abstract m(): void;\n}\n"},
      {"export class C { s = 'x'; #p = 1; static { init(); } constructor(public x: number) { "
       "go(); } }",
       "export declare class C {\n    public x: number;\n    s: string;\n    constructor(x: "
       "number);\n}\n"},
      // Parameter properties and default values have no declaration form.
      {"export class P { m(x = 's', y: number = 2) {} constructor(private readonly a: string, "
       "b = 1, protected c?: T, public d = 1) {} }",
       "export declare class P {\n    private readonly a: string;\n    protected c?: T;\n"
       "    public d: number;\n    m(x?: string, y?: number);\n"
       "    constructor(a: string, b?: number, c?: T, d?: number);\n}\n"},
      {"export class S { set v(x: number): void {} get v(): number { return 1; } #m() {} }",
       "export declare class S {\n    set v(x: number);\n    get v(): number;\n}\n"},
      {"export enum E { A = f(), B = 1 << 2, C }",
       "export declare enum E {\n    A,\n    B = 1 << 2,\n    C\n}\n"},
      {"a(); if (x) y(); export namespace N { export const v: number = 1; f(); }",
       "export declare namespace N {\n    export const v: number;\n}\n"},
      {"using r = open(); export type T = string; export interface I { a: T }",
       "using r = open();\nexport type T = string;\nexport interface I {\n    a: T;\n}\n"},
      {"import { x } from 'm'; export { x }; export * from 'n';",
       "import { x } from 'm';\nexport { x };\nexport * from 'n';\n"},
      {"export const v = { ...o, m() {}, s, k: 1 };",
       "export declare const v: {\n    readonly k: number;\n};\n",
       {kSpread, kProperty, kProperty}},
      {"export const t = [1, , ...x];",
       "export declare const t: readonly [number, any];\n",
       {kNotInferred}},
      {"export const n = { 1: 'a', 'b': true };",
       "export declare const n: {\n    readonly [1]: string;\n    readonly 'b': boolean;\n};\n"},
      {"export const k = { a: ['x'] } as const;",
       "export declare const k: {\n    readonly a: readonly ['x'];\n};\n"},
      {"export const r = /x/, f = (a = 1, { b } = 2, c = g()) => a;",
       "export declare const r: RegExp, f: (a: number, _dts_1: number) => any;\n"},
      {"export const s = { a: 1 } satisfies T, u = x as U;",
       "export declare const s: {\n    readonly a: number;\n}, u: U;\n"},
  };
  // Both checks are non-fatal, so a bad row reports text and issues together and the later rows
  // still run.
  for (const Row& r : rows) {
    Dts d = declarations_of(r.input);
    EXPECT_EQ(d.text, r.dts) << r.input << "\n" << d.diagnostics;
    EXPECT_EQ(d.issues, r.issues) << r.input << "\n" << d.diagnostics;
  }
}

// `f()` cannot be typed and gives the single error, yet code is still emitted. The default export
// stays `1` there, although the declarations for such an export go through a `_dts_1` constant.
TEST(IsolatedDeclarations, IssuesAreErrorsAndTheCodeIsUntouched) {
  auto out = testing::compile("export let a = f(); export default 1;", "/p/a.ts", kOptions);
  EXPECT_EQ(out.error_count, 1u) << out.diagnostics;
  ASSERT_TRUE(out.output) << out.error_chain;
  EXPECT_EQ(out.output->code, "export var a = f();\nexport default 1;\n");
}

}  // namespace
}  // namespace quarn::driver
