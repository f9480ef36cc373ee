// The resolver's word to the lint stage: a name declared twice in one scope
// or a write to a `const` or an import keeps the rules' walk on; programs
// without either leave it out, which is the point of asking.

#include <gtest/gtest.h>

#include "resolve_util.h"

namespace quarn::transforms::testing {
namespace {

struct FactCase {
  const char* input;
  Lang lang;
  bool may_find;
};

TEST(ResolverLintFacts, DeclarationsAndWrites) {
  const FactCase cases[] = {
      // Nothing a rule could report: parameters recorded ahead of their
      // visit, overloads, `declare`d names, namespaces and enums merged with
      // a value, writes to `let`, members and parameters.
      {"function f([a], b = a) { let c; c = b; } (({x}, y = x) => x)();", Lang::Module, false},
      {"class A { constructor(a, private b = a) {} m({p}, q = p) {} }", Lang::Ts, false},
      {"export function f(a: string): void; export function f(a: any) {}", Lang::Ts, false},
      {"declare function g(): void; function g() {} declare let v; var v;", Lang::Ts, false},
      {"namespace N {} export class N {} enum E { A } export const E = 1;", Lang::Ts, false},
      {"import x from \"x\"; const o = {}; x.y = 1; o.p++; let l = 1; l += 2;", Lang::Module,
       false},
      {"var a; function h(a) { a = 1; } for (let i = 0; i < 2; i++) {}", Lang::Script, false},
      // `var`s that pass no lexical name of theirs, writes through
      // parentheses to other bindings.
      {"{ let b; } var b; function f() { let c; } var c;", Lang::Script, false},
      {"let d; function g() { { var d; } } for (var i of []) { let i; }", Lang::Script, false},
      {"let l = 1; (l)++; [(l)] = [2]; const o = {}; (o.p) = 1;", Lang::Module, false},
      // A name declared twice in one scope.
      {"let a; var a;", Lang::Module, true},
      {"function f(a, a) {}", Lang::Script, true},
      {"class A { constructor(a, private a) {} }", Lang::Ts, true},
      {"export function f(): void; export function f() {} export function f() {}", Lang::Ts, true},
      {"switch (x) { case 1: let a; case 2: let a; }", Lang::Module, true},
      // A `var` that passes a block declaring its name lexically.
      {"{ let a; var a; }", Lang::Script, true},
      {"{ var a; let a; }", Lang::Script, true},
      {"{ { var a; } let a; }", Lang::Module, true},
      {"let b; { var b; }", Lang::Script, true},
      {"for (let i;;) { var i; }", Lang::Script, true},
      {"switch (0) { case 0: let q; var q; }", Lang::Script, true},
      {"{ class C {} var C; }", Lang::Module, true},
      {"{ function f() {} var f; }", Lang::Script, true},
      // A write to a `const` or an import, also before the declaration, in a
      // pattern or a loop head, and to a `declare const`.
      {"const c = 1; c = 2;", Lang::Module, true},
      {"function g() { q++; } const q = 1;", Lang::Module, true},
      {"const {c} = o; ({c} = o);", Lang::Module, true},
      {"const c = 1; for (c of []);", Lang::Module, true},
      {"import * as ns from \"x\"; [ns] = [1];", Lang::Module, true},
      {"declare const z: number; z = 1;", Lang::Ts, true},
      // Through parentheses.
      {"const a = 1; (a)++;", Lang::Module, true},
      {"const a = 1; --((a));", Lang::Module, true},
      {"const a = 1; (a) = 2;", Lang::Module, true},
      {"const a = 1; [(a)] = [1];", Lang::Module, true},
      {"import b from \"x\"; ({ c: (b) } = {});", Lang::Module, true},
  };
  for (const FactCase& c : cases) {
    std::unique_ptr<Resolved> r = resolve(c.input, c.lang);
    ASSERT_TRUE(r->parsed) << c.input;
    EXPECT_EQ(r->lint_may_find, c.may_find) << c.input;
  }
}

}  // namespace
}  // namespace quarn::transforms::testing
