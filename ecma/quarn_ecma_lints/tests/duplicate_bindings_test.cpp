#include <gtest/gtest.h>

#include "support.h"

namespace quarn::lints::testing {
namespace {

std::string dup(const std::string& at, const std::string& previous, const std::string& name) {
  return at + " the name `" + name + "` is defined multiple times | " + previous +
         " previous definition of `" + name + "` here | " + at + " `" + name + "` redefined here";
}

constexpr Lint kScript{.module = false};
constexpr Lint kTs{.typescript = true};

TEST(DuplicateBindings, Lexical) {
  check_cases({
      {"let a; let a;", {dup("11-12", "4-5", "a")}},
      {"const a = 1; var a;", {dup("17-18", "6-7", "a")}},
      {"var a; let a;", {dup("11-12", "4-5", "a")}},
      {"class A {} let A;", {dup("15-16", "6-7", "A")}},
      {"let { a } = o; const [a] = p;", {dup("22-23", "6-7", "a")}},
      {"import a from 'm'; let a;", {dup("23-24", "7-8", "a")}},
      // The unique binding stays recorded against later `var`s.
      {"let a; var a; var a;", {dup("11-12", "4-5", "a"), dup("18-19", "4-5", "a")}},
      {"try {} catch (e) { let e; }", {dup("23-24", "14-15", "e")}},
      {"function f(a) { if (a) { let a; } }", {}},
      {"var a; var a; try {} catch (e) { var e; }", {}},
      {"{ let a; } let a; for (let i = 0; ; ) { let i; }", {}},
      {"function f(a) { var a; } (a) => { var a; };", {}},
  });
}

TEST(DuplicateBindings, Functions) {
  check_cases({
      {"function f() {} function f() {}", {dup("25-26", "9-10", "f")}},
      {"var f; function f() {}", {dup("16-17", "4-5", "f")}},
      {"export default function f() {} function f() {}", {dup("40-41", "24-25", "f")}},
      {"export function f() {} function f() {}", {dup("32-33", "16-17", "f")}},
      // In a block, in strict code; sloppy code may repeat a plain function
      // there, as engines let it.
      {"{ function f() {} function f() {} }", {dup("27-28", "11-12", "f")}},
      {"'use strict'; { function f() {} function f() {} }", {dup("41-42", "25-26", "f")}, kScript},
      {"{ function f() {} function f() {} }", {}, kScript},
      {"{ function* f() {} function f() {} }", {dup("28-29", "12-13", "f")}, kScript},
      {"{ async function f() {} function f() {} }", {dup("33-34", "17-18", "f")}, kScript},
      {"class A { m() { { function f() {} function f() {} } } }",
       {dup("43-44", "27-28", "f")},
       kScript},
      {"function f() {} function f() {} var f;", {}, kScript},
      {"function g() { function f() {} function f() {} var h; function h() {} }", {}},
      // A switch's cases are one list: strict code, a generator or an async function repeat none.
      {"switch (x) { case 1: function f() {} break; default: function f() {} }",
       {dup("62-63", "30-31", "f")}},
      {"switch (x) { case 1: function f() {} default: { function f() {} } function f() {} }",
       {},
       kScript},
      {"switch (x) { case 1: function f() {} case 2: function* f() {} }",
       {dup("55-56", "30-31", "f")},
       kScript},
  });
}

// The bodies of constructors and of an object literal's accessors are
// function bodies: a function declared twice there, or beside a `var` of its
// name, is no duplicate; a block inside them is a block.
TEST(DuplicateBindings, AccessorAndConstructorBodies) {
  check_cases({
      {"class A { constructor() { function f() {} function f() {} } }", {}},
      {"class A { constructor() { var f; function f() {} } }", {}},
      {"({ get x() { function f() {} function f() {} } });", {}},
      {"({ set x(v) { function f() {} function f() {} } });", {}},
      {"({ get x() { { function f() {} function f() {} } } });", {dup("40-41", "24-25", "f")}},
      {"class A { constructor() { let a; let a; } }", {dup("37-38", "30-31", "a")}},
      {"({ get x() { let a; let a; } });", {dup("24-25", "17-18", "a")}},
  });
}

// An arrow's expression body declares nothing, but the functions in it do.
TEST(DuplicateBindings, InArrowExpressionBodies) {
  check_cases({
      {"const f = () => function () { let a; let a; };", {dup("41-42", "34-35", "a")}},
      {"const g = () => () => { class K {} class K {} };", {dup("41-42", "30-31", "K")}},
      {"const h = (a) => [a, () => { var b; var b; }];", {}},
  });
}

// A `var` belongs to its function, but passes every block on its way there:
// a lexical name of one of them, declared before or after it, is the name
// declared twice. Outside those blocks, or past a function, it is not.
TEST(DuplicateBindings, VarsThroughBlocks) {
  check_cases({
      {"{ let a; var a; }", {dup("13-14", "6-7", "a")}},
      {"{ var a; let a; }", {dup("13-14", "6-7", "a")}},
      {"{ { var a; } let a; }", {dup("17-18", "8-9", "a")}},
      {"{ let a; { { var a; } } }", {dup("17-18", "6-7", "a")}},
      {"let b; { var b; }", {dup("13-14", "4-5", "b")}},
      {"function g() { let a; if (x) { var a; } }", {dup("35-36", "19-20", "a")}},
      {"for (let i; ; ) { var i; }", {dup("22-23", "9-10", "i")}},
      {"for (const i of l) var i;", {dup("23-24", "11-12", "i")}},
      {"for (let i; ; ) { for (var i of l); }", {dup("27-28", "9-10", "i")}},
      {"switch (0) { case 0: let q; var q; }", {dup("32-33", "25-26", "q")}},
      {"switch (0) { case 0: var q; default: let q; }", {dup("41-42", "25-26", "q")}},
      {"{ class C {} var C; }", {dup("17-18", "8-9", "C")}},
      {"{ function f() {} var f; }", {dup("22-23", "11-12", "f")}, kScript},
      {"var a; { var a; } { let b; } var b;", {}},
      {"function f() { let a; } var a; let c; function h() { { var c; } }", {}},
      {"{ let a; (function () { var a; }); () => { var a; }; }", {}},
      {"{ let a; class K { static { var a; } m() { { var a; } } } }", {}},
      {"for (var i; ; ) { let i; } for (let j of l) { (function () { var j; }); }", {}},
      {"try {} catch (e) { var e; }", {}, kScript},
      {"try {} catch ([e]) { var e; }", {dup("25-26", "15-16", "e")}, kScript},
      {"try {} catch ({ a: [e] }) { if (x) { for (var e of l); } }", {dup("46-47", "20-21", "e")}},
      {"try {} catch ([e]) { function g() { var e; } var f; } var e;", {}, kScript},
      {"try {} catch ([e, { e }]) {}", {dup("20-21", "15-16", "e")}, kScript},
      {"namespace N { let a; } { var a; } let b; namespace M { { var b; } }", {}, kTs},
  });
}

// Sloppy code: a block's function is also a `var` of the function around it,
// so only what the block itself declares may clash with it.
TEST(DuplicateBindings, SloppyBlockFunctions) {
  check_cases({
      {"{ function f() {} } var f;", {}, kScript},
      {"var f; { function f() {} }", {}, kScript},
      {"function g() { if (x) { function f() {} } var f; }", {}, kScript},
      {"switch (x) { case 1: function f() {} } var f;", {}, kScript},
      {"for (var f; ; ) { function f() {} }", {}, kScript},
      {"{ function* f() {} } var f; { async function h() {} } var h;", {}, kScript},
      {"{ function f() {} { var f; } }", {dup("24-25", "11-12", "f")}, kScript},
      {"{ function f() {} let f; }", {dup("22-23", "11-12", "f")}, kScript},
      {"{ let f; function f() {} }", {dup("18-19", "6-7", "f")}, kScript},
      {"'use strict'; { function f() {} } var f;", {}, kScript},
      {"try {} catch (e) { function e() {} }", {dup("28-29", "14-15", "e")}, kScript},
      // Named like a parameter of its function, it stays in its block.
      {"var b = function (n) { { function n() {} } }, c = [function (m) { { function* m() {} } }];"
       " var o = { k(p) { try {} finally { function p() {} } } };",
       {},
       kScript},
      {"{ function f() {} } var f;", {}},
      {"{ function f() {} var f; }", {dup("22-23", "11-12", "f")}},
  });
}

// A pattern in a loop head assigns: it declares nothing, in a catch body too.
TEST(DuplicateBindings, LoopHeadsAssign) {
  check_cases({
      {"let x; try {} catch (e) { for (x of list) {} for (x in o) {} }", {}},
      {"let x; for (x of list) {}", {}},
  });
}

TEST(DuplicateBindings, TypeScript) {
  check_cases({
      {"function f(): void; function f(x) {}", {}, kTs},
      {"declare class A {} class A {}", {}, kTs},
      {"import type { A } from 'm'; const A = 1;", {}, kTs},
      {"import { type A } from 'm'; const A = 1;", {}, kTs},
      {"import { A } from 'm'; let x: A; const A = 1;", {}, kTs},
      {"import { A } from 'm'; const A = 1;", {dup("29-30", "9-10", "A")}, kTs},
  });
}

// Declaration merging is never a duplicate.
TEST(DuplicateBindings, DeclarationMerging) {
  check_cases({
      {"function f(a: string): void; function f(a: number): void; function f(a: any) {}", {}, kTs},
      {"export function f(): void; export function f(a?: number) {}", {}, kTs},
      {"class C {} namespace C { export const x = 1; }", {}, kTs},
      {"function g() {} namespace g { export const y = 2; }", {}, kTs},
      {"interface I { a: 1 } interface I { b: 2 }", {}, kTs},
      {"enum E { A } enum E { B = 2 } namespace E { export const c = 3; }", {}, kTs},
      {"namespace N { export const x = 1; } namespace N { export const y = 2; }", {}, kTs},
      {"class K { m(): void; m(a?) {} constructor(); constructor(a?) {} }", {}, kTs},
      {"interface P {} class P {} declare function h(): void; function h() {}", {}, kTs},
  });
}

}  // namespace
}  // namespace quarn::lints::testing
