// Decorators: the forms the legacy pass (with and without metadata) writes,
// and the choice of pass.

#include <gtest/gtest.h>

#include "quarn/ecma/testing/harness.h"
#include "quarn/ecma/transforms/base/helpers/helpers.h"
#include "quarn/ecma/transforms/proposal/decorators.h"

namespace quarn::transforms::proposal {
namespace {

using ast::testing::Harness;
using ast::testing::PassRow;

// The name of a decorated class expression is also the variable that holds
// the decorated class, and design types name globals (String, Promise) with
// the empty context beside the user's references: both print as one name on
// purpose.
Harness ts_harness(bool module = false) {
  Harness h;
  h.check_bindings = false;
  h.syntax.kind = Syntax::Kind::Typescript;
  // The decorator switch belongs to one syntax, so kind and flag go together: here
  // syntax.ts.decorators under Kind::Typescript, while es_harness sets syntax.es.decorators and
  // leaves the kind at its default. Setting the flag of the other syntax would not turn decorators
  // on for these rows.
  h.syntax.ts.decorators = true;
  // Rows that hold export need true, because export is a syntax error in a script. The choice also
  // shows in the printed text of the 2018-09 pass, which adds "use strict" to its wrapper function
  // in script rows and leaves it out in module rows.
  h.module = module;
  // The expected text is what remains after these later passes, not the bare result of the
  // decorator pass. The metadata rows still print type annotations and enums, so new TypeScript
  // rows must be written with the types left in.
  h.after = ast::testing::standard_passes_after(driver::Slot::decorators);
  return h;
}

// The pass in a helper record of its own: the rows show the helpers' calls.
class InHelperRecord : public ast::VisitMut {
 public:
  // Takes the pass by value and moves it in, so the wrapper owns its pass and a factory can return
  // the wrapper without keeping anything else alive.
  explicit InHelperRecord(DecoratorPass pass) : pass_(std::move(pass)) {}
  void visit_mut_program(ast::Program& p) override {
    // The record is a local of this call, so the helpers noted for one program do not reach the
    // next one. Its contents are dropped on return, which is why the rows show calls such as
    // _ts_decorate(...) but no definition or import of the helper.
    helpers::Helpers record = helpers::new_helpers(false);
    // The pass has to run inside this closure, while the record is installed. Calling pass_.run
    // before or after set would leave the pass without this record when it asks for a helper.
    helpers::HELPERS.set(record, [&] { pass_.run(p); });
  }

 private:
  DecoratorPass pass_;
};

// Per-row options of the legacy tables. A row without .options gets the default, so the Forms and
// ModuleItems rows run with no metadata and only the Metadata rows switch it on.
struct Legacy {
  bool metadata = false;
};

// Factory handed to run_pass_table, which supplies the options of the row. Returning a new wrapper
// by value gives the caller a pass with no state left over from an earlier call.
auto legacy = [](const Legacy& o) {
  // decorators_pass returns a result that holds either a pass or an error text. Legacy mode
  // accepts both settings of emit_metadata, so value() is right here; the pair of legacy off and
  // metadata on yields the error that the Refusals test reads.
  return InHelperRecord(decorators_pass({.legacy = true, .emit_metadata = o.metadata}).value());
};

// The class is printed without its decorators, followed by one _ts_decorate call per decorated
// member in source order, and the class itself last. The target is A.prototype for instance
// members and A for static ones. The fourth argument is null for methods, telling the helper to
// look up the existing descriptor, and void 0 for fields, which have none on the target. The class
// call has only two arguments, and its result is assigned back to A because a class decorator may
// return a replacement.
TEST(LegacyDecorators, Forms) {
  // Each row holds one input and two printings of the same result, so a change in the pass means
  // editing both strings. They differ in more than white space: the readable text keeps the quotes
  // of the source, as in 's', while the minified text prints "s" and drops the last semicolon of a
  // block. Parameter decorators become _ts_param(index, decorator): for constructor(@inj a, @inj2
  // @inj3 b) the indexes are 0, 1, 1, and they join the class call, so a class with no decorator
  // of its own is still reassigned.
  const PassRow<Legacy> rows[] = {
      {.input = "@dec class A { @m f() {} @p x = 1; @s static g() {} @t static y; }",
       .readable = "class A {\n    f() {}\n    x = 1;\n    static g() {}\n    static "
                   "y;\n}\n_ts_decorate([\n    m\n], A.prototype, \"f\", null);\n_ts_decorate([\n  "
                   "  p\n], A.prototype, \"x\", void 0);\n_ts_decorate([\n    s\n], A, \"g\", "
                   "null);\n_ts_decorate([\n    t\n], A, \"y\", void 0);\nA = _ts_decorate([\n    "
                   "dec\n], A);\n",
       .minified = "class A{f(){}x=1;static g(){}static "
                   "y}_ts_decorate([m],A.prototype,\"f\",null);_ts_decorate([p],A.prototype,\"x\","
                   "void 0);_ts_decorate([s],A,\"g\",null);_ts_decorate([t],A,\"y\",void "
                   "0);A=_ts_decorate([dec],A);"},
      {.input = "class A { constructor(@inj a, @inj2 @inj3 b) {} m(@p0 a, @p1 b) {} }",
       .readable = "class A {\n    constructor(a, b){}\n    m(a, b) {}\n}\n_ts_decorate([\n    "
                   "_ts_param(0, p0),\n    _ts_param(1, p1)\n], A.prototype, \"m\", null);\nA = "
                   "_ts_decorate([\n    _ts_param(0, inj),\n    _ts_param(1, inj2),\n    "
                   "_ts_param(1, inj3)\n], A);\n",
       .minified = "class "
                   "A{constructor(a,b){}m(a,b){}}_ts_decorate([_ts_param(0,p0),_ts_param(1,p1)],A."
                   "prototype,\"m\",null);A=_ts_decorate([_ts_param(0,inj),_ts_param(1,inj2),_ts_"
                   "param(1,inj3)],A);"},
      {.input = "class A { @d [k()]() {} @e ['s']() {} @f [g()] = 1; [h()]() {} }",
       .readable = "var _key, _key1;\n_key = k();\n_key1 = g();\nclass A {\n    [_key]() {}\n    "
                   "['s']() {}\n    [_key1] = 1;\n    [h()]() {}\n}\n_ts_decorate([\n    d\n], "
                   "A.prototype, _key, null);\n_ts_decorate([\n    e\n], A.prototype, 's', "
                   "null);\n_ts_decorate([\n    f\n], A.prototype, _key1, void 0);\n",
       .minified =
           "var _key,_key1;_key=k();_key1=g();class "
           "A{[_key](){}[\"s\"](){}[_key1]=1;[h()](){}}_ts_decorate([d],A.prototype,_key,null);_ts_"
           "decorate([e],A.prototype,\"s\",null);_ts_decorate([f],A.prototype,_key1,void 0);"},
      {.input = "const B = @dec class { @m f() {} }; let C = @dec class N {};",
       .readable =
           "var _class;\nconst B = (_class = class _class {\n    f() {}\n}, _ts_decorate([\n    "
           "m\n], _class.prototype, \"f\", null), _class = _ts_decorate([\n    dec\n], _class), "
           "_class);\nvar N;\nlet C = (N = class N {\n}, N = _ts_decorate([\n    dec\n], N), N);\n",
       .minified =
           "var _class;const B=(_class=class "
           "_class{f(){}},_ts_decorate([m],_class.prototype,\"f\",null),_class=_ts_decorate([dec],_"
           "class),_class);var N;let C=(N=class N{},N=_ts_decorate([dec],N),N);"},
      {.input = "class O { m() { @inner class I {} } }",
       .readable = "class O {\n    m() {\n        class I {\n        }\n        I = "
                   "_ts_decorate([\n            inner\n        ], I);\n    }\n}\n",
       .minified = "class O{m(){class I{}I=_ts_decorate([inner],I)}}"},
      {.input = "function f() { @dec class L { @m [k()]() {} } return L; }",
       .readable = "function f() {\n    var _key;\n    _key = k();\n    class L {\n        "
                   "[_key]() {}\n    }\n    _ts_decorate([\n        m\n    ], L.prototype, _key, "
                   "null);\n    L = _ts_decorate([\n        dec\n    ], L);\n    return L;\n}\n",
       .minified = "function f(){var _key;_key=k();class "
                   "L{[_key](){}}_ts_decorate([m],L.prototype,_key,null);L=_ts_decorate([dec],L);"
                   "return L}"},
      {.input = "@a.b.c(1) @d() class A { @x.y f() {} }",
       .readable = "class A {\n    f() {}\n}\n_ts_decorate([\n    x.y\n], A.prototype, \"f\", "
                   "null);\nA = _ts_decorate([\n    a.b.c(1),\n    d()\n], A);\n",
       .minified =
           "class "
           "A{f(){}}_ts_decorate([x.y],A.prototype,\"f\",null);A=_ts_decorate([a.b.c(1),d()],A);"},
      {.input = "class A { @d #p = 1; @e #m() {} m(@x y) {} }",
       .readable = "class A {\n    @d\n    #p = 1;\n    @e\n    #m() {}\n    m(y) "
                   "{}\n}\n_ts_decorate([\n    _ts_param(0, x)\n], A.prototype, \"m\", null);\n",
       .minified =
           "class "
           "A{@d\n#p=1;@e\n#m(){}m(y){}}_ts_decorate([_ts_param(0,x)],A.prototype,\"m\",null);"},
  };
  // A computed key of a decorated member is needed twice, in the class and in the decorate call,
  // so [k()] is stored in _key first and k() runs once. The literal ['s'] can simply be repeated,
  // and the undecorated [h()] stays in place. Class expressions cannot be followed by statements,
  // so they turn into a comma sequence that ends in the class variable. Nested classes keep their
  // calls, and any _key variable, in the enclosing function. Decorators on private members stay
  // where they were, since a private name cannot be passed as a property key.
  run_pass_table(ts_harness(), rows, legacy);
}

// The decorate calls are statements that name the class, so an anonymous default export must first
// get a name: it becomes _class. The export stays on the declaration and the later assignment, E =
// _ts_decorate(...), still reaches importers, because module exports are live bindings and not
// copies. The same holds for a named class after export default.
TEST(LegacyDecorators, ModuleItems) {
  // The second row puts the decorator once after export and once before it. Both positions must
  // parse and must give the same shape of output.
  const PassRow<Legacy> rows[] = {
      {.input = "export default @dec class { @m f() {} }",
       .readable =
           "export default class _class {\n    f() {}\n}\n_ts_decorate([\n    m\n], "
           "_class.prototype, \"f\", null);\n_class = _ts_decorate([\n    dec\n], _class);\n",
       .minified = "export default class "
                   "_class{f(){}}_ts_decorate([m],_class.prototype,\"f\",null);_class=_ts_decorate("
                   "[dec],_class);"},
      {.input = "export @dec class E {} @dec export default class F {}",
       .readable = "export class E {\n}\nE = _ts_decorate([\n    dec\n], E);\nexport default class "
                   "F {\n}\nF = _ts_decorate([\n    dec\n], F);\n",
       .minified = "export class E{}E=_ts_decorate([dec],E);export default class "
                   "F{}F=_ts_decorate([dec],F);"},
  };
  run_pass_table(ts_harness(true), rows, legacy);
}

// Metadata entries stand after the user's decorators in the array. The helper applies the array
// from the last entry to the first, so the types are already recorded when a user decorator runs.
// With @d o(@p y: number) the order is d, _ts_param(0, p), then design:type, design:paramtypes and
// design:returntype. A decorated field without an annotation, such as none, gets no design:type at
// all, and the undecorated plain gets no call, but a method without a return type does get a
// design:returntype of void 0.
TEST(LegacyDecorators, Metadata) {
  // The first row fixes how field types map to run-time values. Enum N has only numeric members
  // and gives Number, S has only strings and gives String, and the mixed M gives Object. A union,
  // and a reference to the class being decorated, also give Object. Constructor parameters follow
  // another path for enums: b?: N prints a typeof test on N, not Number. The parameter c = 1 has
  // no annotation and gives void 0, which keeps the later entries at their own index.
  const PassRow<Legacy> rows[] = {
      {.input = "enum N { A } enum S { A = 'a' } enum M { A = 'a', B } @dec class A { "
                "constructor(a: string, b?: N, c = 1, private d: Foo.Bar) {} @p n: N; @p s: S; @p "
                "mm: M; @p t: A; @p u: string | undefined; @p q: Foo.Bar.Baz; @p bi: bigint; @p v: "
                "void; @p none; plain: number; }",
       .options = {.metadata = true},
       .readable =
           "enum N {\n    A\n}\nenum S {\n    A = 'a'\n}\nenum M {\n    A = 'a',\n    B\n}\nclass "
           "A {\n    constructor(a: string, b?: N, c = 1, private d: Foo.Bar){}\n    n: N;\n    s: "
           "S;\n    mm: M;\n    t: A;\n    u: string | undefined;\n    q: Foo.Bar.Baz;\n    bi: "
           "bigint;\n    v: void;\n    none;\n    plain: number;\n}\n_ts_decorate([\n    p,\n    "
           "_ts_metadata(\"design:type\", Number)\n], A.prototype, \"n\", void "
           "0);\n_ts_decorate([\n    p,\n    _ts_metadata(\"design:type\", String)\n], "
           "A.prototype, \"s\", void 0);\n_ts_decorate([\n    p,\n    "
           "_ts_metadata(\"design:type\", Object)\n], A.prototype, \"mm\", void "
           "0);\n_ts_decorate([\n    p,\n    _ts_metadata(\"design:type\", Object)\n], "
           "A.prototype, \"t\", void 0);\n_ts_decorate([\n    p,\n    "
           "_ts_metadata(\"design:type\", Object)\n], A.prototype, \"u\", void "
           "0);\n_ts_decorate([\n    p,\n    _ts_metadata(\"design:type\", typeof Foo === "
           "\"undefined\" || typeof Foo.Bar === \"undefined\" || typeof Foo.Bar.Baz === "
           "\"undefined\" ? Object : Foo.Bar.Baz)\n], A.prototype, \"q\", void "
           "0);\n_ts_decorate([\n    p,\n    _ts_metadata(\"design:type\", typeof BigInt === "
           "\"undefined\" ? Object : BigInt)\n], A.prototype, \"bi\", void 0);\n_ts_decorate([\n   "
           " p,\n    _ts_metadata(\"design:type\", void 0)\n], A.prototype, \"v\", void "
           "0);\n_ts_decorate([\n    p\n], A.prototype, \"none\", void 0);\nA = _ts_decorate([\n   "
           " dec,\n    _ts_metadata(\"design:type\", Function),\n    "
           "_ts_metadata(\"design:paramtypes\", [\n        String,\n        typeof N === "
           "\"undefined\" ? Object : N,\n        void 0,\n        typeof Foo === \"undefined\" || "
           "typeof Foo.Bar === \"undefined\" ? Object : Foo.Bar\n    ])\n], A);\n",
       .minified =
           "enum N{A}enum S{A=\"a\"}enum M{A=\"a\",B}class A{constructor(a:string,b?:N,c=1,private "
           "d:Foo.Bar){}n: N;s: S;mm: M;t: A;u: string|undefined;q: Foo.Bar.Baz;bi: bigint;v: "
           "void;none;plain: "
           "number}_ts_decorate([p,_ts_metadata(\"design:type\",Number)],A.prototype,\"n\",void "
           "0);_ts_decorate([p,_ts_metadata(\"design:type\",String)],A.prototype,\"s\",void "
           "0);_ts_decorate([p,_ts_metadata(\"design:type\",Object)],A.prototype,\"mm\",void "
           "0);_ts_decorate([p,_ts_metadata(\"design:type\",Object)],A.prototype,\"t\",void "
           "0);_ts_decorate([p,_ts_metadata(\"design:type\",Object)],A.prototype,\"u\",void "
           "0);_ts_decorate([p,_ts_metadata(\"design:type\",typeof Foo===\"undefined\"||typeof "
           "Foo.Bar===\"undefined\"||typeof "
           "Foo.Bar.Baz===\"undefined\"?Object:Foo.Bar.Baz)],A.prototype,\"q\",void "
           "0);_ts_decorate([p,_ts_metadata(\"design:type\",typeof "
           "BigInt===\"undefined\"?Object:BigInt)],A.prototype,\"bi\",void "
           "0);_ts_decorate([p,_ts_metadata(\"design:type\",void 0)],A.prototype,\"v\",void "
           "0);_ts_decorate([p],A.prototype,\"none\",void "
           "0);A=_ts_decorate([dec,_ts_metadata(\"design:type\",Function),_ts_metadata(\"design:"
           "paramtypes\",[String,typeof N===\"undefined\"?Object:N,void 0,typeof "
           "Foo===\"undefined\"||typeof Foo.Bar===\"undefined\"?Object:Foo.Bar])],A);"},
      {.input = "class A { @d async m(x: number): Promise<number> {} @d n(): Promise<number> {} @d "
                "get g(): string {} @d set s(v: boolean) {} @d o(@p y: number) {} }",
       .options = {.metadata = true},
       .readable =
           "class A {\n    async m(x: number): Promise<number> {}\n    n(): Promise<number> {}\n   "
           " get g(): string {}\n    set s(v: boolean) {}\n    o(y: number) "
           "{}\n}\n_ts_decorate([\n    d,\n    _ts_metadata(\"design:type\", Function),\n    "
           "_ts_metadata(\"design:paramtypes\", [\n        Number\n    ]),\n    "
           "_ts_metadata(\"design:returntype\", Promise)\n], A.prototype, \"m\", "
           "null);\n_ts_decorate([\n    d,\n    _ts_metadata(\"design:type\", Function),\n    "
           "_ts_metadata(\"design:paramtypes\", []),\n    _ts_metadata(\"design:returntype\", "
           "typeof Promise === \"undefined\" ? Object : Promise)\n], A.prototype, \"n\", "
           "null);\n_ts_decorate([\n    d,\n    _ts_metadata(\"design:type\", String),\n    "
           "_ts_metadata(\"design:paramtypes\", [])\n], A.prototype, \"g\", "
           "null);\n_ts_decorate([\n    d,\n    _ts_metadata(\"design:type\", Boolean),\n    "
           "_ts_metadata(\"design:paramtypes\", [\n        Boolean\n    ])\n], A.prototype, \"s\", "
           "null);\n_ts_decorate([\n    d,\n    _ts_param(0, p),\n    "
           "_ts_metadata(\"design:type\", Function),\n    _ts_metadata(\"design:paramtypes\", [\n  "
           "      Number\n    ]),\n    _ts_metadata(\"design:returntype\", void 0)\n], "
           "A.prototype, \"o\", null);\n",
       .minified =
           "class A{async m(x:number):Promise<number>{}n():Promise<number>{}get g():string{}set "
           "s(v:boolean){}o(y:number){}}_ts_decorate([d,_ts_metadata(\"design:type\",Function),_ts_"
           "metadata(\"design:paramtypes\",[Number]),_ts_metadata(\"design:returntype\",Promise)],"
           "A.prototype,\"m\",null);_ts_decorate([d,_ts_metadata(\"design:type\",Function),_ts_"
           "metadata(\"design:paramtypes\",[]),_ts_metadata(\"design:returntype\",typeof "
           "Promise===\"undefined\"?Object:Promise)],A.prototype,\"n\",null);_ts_decorate([d,_ts_"
           "metadata(\"design:type\",String),_ts_metadata(\"design:paramtypes\",[])],A.prototype,"
           "\"g\",null);_ts_decorate([d,_ts_metadata(\"design:type\",Boolean),_ts_metadata("
           "\"design:paramtypes\",[Boolean])],A.prototype,\"s\",null);_ts_decorate([d,_ts_param(0,"
           "p),_ts_metadata(\"design:type\",Function),_ts_metadata(\"design:paramtypes\",[Number]),"
           "_ts_metadata(\"design:returntype\",void 0)],A.prototype,\"o\",null);"},
      {.input = "@d class A { constructor(x: number) { @e class B { @f g(x: string): B {} } } }",
       .options = {.metadata = true},
       .readable =
           "class A {\n    constructor(x: number){\n        class B {\n            g(x: string): B "
           "{}\n        }\n        _ts_decorate([\n            f,\n            "
           "_ts_metadata(\"design:type\", Function),\n            "
           "_ts_metadata(\"design:paramtypes\", [\n                String\n            ]),\n       "
           "     _ts_metadata(\"design:returntype\", Object)\n        ], B.prototype, \"g\", "
           "null);\n        B = _ts_decorate([\n            e\n        ], B);\n    }\n}\nA = "
           "_ts_decorate([\n    d,\n    _ts_metadata(\"design:type\", Function),\n    "
           "_ts_metadata(\"design:paramtypes\", [\n        Number\n    ])\n], A);\n",
       .minified =
           "class A{constructor(x:number){class "
           "B{g(x:string):B{}}_ts_decorate([f,_ts_metadata(\"design:type\",Function),_ts_metadata("
           "\"design:paramtypes\",[String]),_ts_metadata(\"design:returntype\",Object)],B."
           "prototype,\"g\",null);B=_ts_decorate([e],B)}}A=_ts_decorate([d,_ts_metadata(\"design:"
           "type\",Function),_ts_metadata(\"design:paramtypes\",[Number])],A);"},
  };
  // A type reference may name something that does not exist at run time, so it is guarded by
  // typeof, which does not throw on an undeclared name. For Foo.Bar.Baz the tests go from the
  // shortest prefix to the longest: if Foo is missing, the first test is true and the result is
  // Object before Foo.Bar is ever read. An async method prints plain Promise, while a non-async
  // method returning Promise prints the guard. Accessors take design:type from the getter's return
  // type or the setter's parameter. Class B has no constructor, so its class call carries no
  // metadata.
  run_pass_table(ts_harness(), rows, legacy);
}

// Counterpart of ts_harness for the two non-legacy passes. Both the 2022-03 and the 2018-09 tables
// run under these settings, so a change here affects the expected text of both.
Harness es_harness(bool module = false) {
  Harness h;
  h.check_bindings = false;
  h.syntax.es.decorators = true;
  // The accessor keyword has a switch of its own, apart from decorators. The 2022-03 rows need it
  // for inputs such as accessor a = 1, and the Refusals test needs it so that @d accessor x = 1
  // gets past the parser and is turned down by the pass.
  h.syntax.es.auto_accessors = true;
  h.module = module;
  h.after = ast::testing::standard_passes_after(driver::Slot::decorators);
  return h;
}

// This pass comes from its own function, which cannot fail and takes no options, so there is no
// value() call. The unused NoOptions parameter gives the lambda the same call shape as the legacy
// factory, which the table runner relies on.
auto v2022_03 = [](const ast::testing::NoOptions&) { return InHelperRecord(decorators_2022_03()); };

// One _apply_decs_2203_r call in a leading static block takes the member entries and the class
// decorators, and its result is destructured into variables hoisted above the class. An entry is
// [decorator, kind, name], and in these rows kind is 0 for a field, 1 accessor, 2 method, 3 getter
// and 4 setter, with 5 more for a static member: the static method s prints 7 and the static
// accessor y prints 6. Entries do not follow source order: m, x, static s are listed as s, m, x,
// and the destructured names must match the order the helper returns.
TEST(Decorators202203, Forms) {
  // _initProto(this) has to run once per instance, before the first decorated field gets its
  // value. It is therefore placed in that field's initializer, x = (_initProto(this),
  // _init_x(this, 1)), and a later field such as z calls only its own _init_z. A class without
  // such a field, like the one with #m, #g and #s, gets the call in a constructor made for it.
  // _initStatic(this) follows the helper call in the static block, ahead of the static field
  // initializers below it.
  const PassRow<> rows[] = {
      {.input = "class A { @dec m() {} @f x = 1; @g static s() {} }",
       .readable =
           "var _init_x, _initProto, _initStatic;\nclass A {\n    static{\n        ({ e: [_init_x, "
           "_initProto, _initStatic] } = _apply_decs_2203_r(this, [\n            [\n               "
           " g,\n                7,\n                \"s\"\n            ],\n            [\n        "
           "        dec,\n                2,\n                \"m\"\n            ],\n            "
           "[\n                f,\n                0,\n                \"x\"\n            ]\n      "
           "  ], []));\n        _initStatic(this);\n    }\n    m() {}\n    x = (_initProto(this), "
           "_init_x(this, 1));\n    static s() {}\n}\n",
       .minified = "var _init_x,_initProto,_initStatic;class "
                   "A{static{({e:[_init_x,_initProto,_initStatic]}=_apply_decs_2203_r(this,[[g,7,"
                   "\"s\"],[dec,2,\"m\"],[f,0,\"x\"]],[]));_initStatic(this)}m(){}x=(_initProto("
                   "this),_init_x(this,1));static s(){}}"},
      {.input = "@dec class A { constructor() { super.x; } m() { return A; } }",
       .readable = "var _initClass;\nlet _A;\nclass A {\n    static{\n        ({ c: [_A, "
                   "_initClass] } = _apply_decs_2203_r(this, [], [\n            dec\n        "
                   "]));\n    }\n    constructor(){\n        super.x;\n    }\n    m() {\n        "
                   "return _A;\n    }\n    static{\n        _initClass();\n    }\n}\n",
       .minified = "var _initClass;let _A;class "
                   "A{static{({c:[_A,_initClass]}=_apply_decs_2203_r(this,[],[dec]))}constructor(){"
                   "super.x}m(){return _A}static{_initClass()}}"},
      {.input =
           "@dec class A { static s = A; static #p = 2; static { init(A); } m() { return A; } }",
       .readable =
           "var _initClass;\nlet _A;\nnew class extends _identity {\n    constructor(){\n        "
           "super(_A), (()=>{\n            init(_A);\n        })(), _initClass();\n    }\n    "
           "static{\n        class A {\n            static{\n                ({ c: [_A, "
           "_initClass] } = _apply_decs_2203_r(this, [], [\n                    dec\n              "
           "  ]));\n            }\n            static s = _A;\n            m() {\n                "
           "return _A;\n            }\n        }\n    }\n    #p = 2;\n}();\n",
       .minified = "var _initClass;let _A;new class extends "
                   "_identity{constructor(){super(_A),(()=>{init(_A)})(),_initClass()}static{class "
                   "A{static{({c:[_A,_initClass]}=_apply_decs_2203_r(this,[],[dec]))}static "
                   "s=_A;m(){return _A}}}#p=2};"},
      {.input = "class A { accessor a = 1; accessor b; static accessor 'c' = 2; }",
       .readable =
           "var _computedKey;\n_computedKey = 'c';\nclass A {\n    #___private_a_1 = 1;\n    get "
           "a() {\n        return this.#___private_a_1;\n    }\n    set a(_v) {\n        "
           "this.#___private_a_1 = _v;\n    }\n    #___private_b_2;\n    get b() {\n        return "
           "this.#___private_b_2;\n    }\n    set b(_v) {\n        this.#___private_b_2 = _v;\n    "
           "}\n    static #___private_computedKey_3 = 2;\n    static get [_computedKey]() {\n      "
           "  return this.#___private_computedKey_3;\n    }\n    static set [_computedKey](_v) {\n "
           "       this.#___private_computedKey_3 = _v;\n    }\n}\n",
       .minified = "var _computedKey;_computedKey=\"c\";class A{#___private_a_1=1;get a(){return "
                   "this.#___private_a_1}set a(_v){this.#___private_a_1=_v}#___private_b_2;get "
                   "b(){return this.#___private_b_2}set b(_v){this.#___private_b_2=_v}static "
                   "#___private_computedKey_3=2;static get[_computedKey](){return "
                   "this.#___private_computedKey_3}static "
                   "set[_computedKey](_v){this.#___private_computedKey_3=_v}}"},
      {.input = "class A { @d accessor #x = 1; @d static accessor y; @e accessor z = 3; }",
       .readable =
           "var _init_x, _get___x, _set___x, _init_y, _init_z, _initProto, _initStatic;\nclass A "
           "{\n    static{\n        ({ e: [_init_y, _init_x, _get___x, _set___x, _init_z, "
           "_initProto, _initStatic] } = _apply_decs_2203_r(this, [\n            [\n               "
           " d,\n                6,\n                \"y\"\n            ],\n            [\n        "
           "        d,\n                1,\n                \"x\",\n                function() {\n "
           "                   return this.#__x_1;\n                },\n                "
           "function(_v) {\n                    this.#__x_1 = _v;\n                }\n            "
           "],\n            [\n                e,\n                1,\n                \"z\"\n     "
           "       ]\n        ], []));\n        _initStatic(this);\n    }\n    #__x_1 = "
           "(_initProto(this), _init_x(this, 1));\n    get #x() {\n        return "
           "_get___x(this);\n    }\n    set #x(_v) {\n        _set___x(this, _v);\n    }\n    "
           "static #___private_y_2 = _init_y(this);\n    static get y() {\n        return "
           "this.#___private_y_2;\n    }\n    static set y(_v) {\n        this.#___private_y_2 = "
           "_v;\n    }\n    #___private_z_3 = _init_z(this, 3);\n    get z() {\n        return "
           "this.#___private_z_3;\n    }\n    set z(_v) {\n        this.#___private_z_3 = _v;\n    "
           "}\n}\n",
       .minified = "var _init_x,_get___x,_set___x,_init_y,_init_z,_initProto,_initStatic;class "
                   "A{static{({e:[_init_y,_init_x,_get___x,_set___x,_init_z,_initProto,_initStatic]"
                   "}=_apply_decs_2203_r(this,[[d,6,\"y\"],[d,1,\"x\",function(){return "
                   "this.#__x_1},function(_v){this.#__x_1=_v}],[e,1,\"z\"]],[]));_initStatic(this)}"
                   "#__x_1=(_initProto(this),_init_x(this,1));get #x(){return _get___x(this)}set "
                   "#x(_v){_set___x(this,_v)}static #___private_y_2=_init_y(this);static get "
                   "y(){return this.#___private_y_2}static set "
                   "y(_v){this.#___private_y_2=_v}#___private_z_3=_init_z(this,3);get z(){return "
                   "this.#___private_z_3}set z(_v){this.#___private_z_3=_v}}"},
      {.input = "class A { @d #m() {} @d get #g() { return 1; } @d set #s({ a }) {} }",
       .readable =
           "var _call_m, _call_g, _call_s, _initProto;\nclass A {\n    static{\n        ({ e: "
           "[_call_m, _call_g, _call_s, _initProto] } = _apply_decs_2203_r(this, [\n            "
           "[\n                d,\n                2,\n                \"m\",\n                "
           "function() {}\n            ],\n            [\n                d,\n                3,\n "
           "               \"g\",\n                function() {\n                    return 1;\n   "
           "             }\n            ],\n            [\n                d,\n                "
           "4,\n                \"s\",\n                function({ a }) {}\n            ]\n        "
           "], []));\n    }\n    constructor(){\n        _initProto(this);\n    }\n    get #m() "
           "{\n        return _call_m;\n    }\n    get #g() {\n        return _call_g(this);\n    "
           "}\n    set #s(_v) {\n        return _call_s(this, _v);\n    }\n}\n",
       .minified =
           "var _call_m,_call_g,_call_s,_initProto;class "
           "A{static{({e:[_call_m,_call_g,_call_s,_initProto]}=_apply_decs_2203_r(this,[[d,2,\"m\","
           "function(){}],[d,3,\"g\",function(){return "
           "1}],[d,4,\"s\",function({a}){}]],[]))}constructor(){_initProto(this)}get #m(){return "
           "_call_m}get #g(){return _call_g(this)}set #s(_v){return _call_s(this,_v)}}"},
      {.input = "const B = @d class {}; const C = @d.e() class N { n() { return N; } };",
       // The anonymous class takes the name it is bound to.
       .readable =
           "var _initClass, _B, _initClass1, _N, _dec;\nconst B = (class B {\n    static{\n        "
           "({ c: [_B, _initClass] } = _apply_decs_2203_r(this, [], [\n            d\n        "
           "]));\n    }\n    static{\n        _initClass();\n    }\n}, _B);\n_dec = d.e();\nconst "
           "C = (class N {\n    static{\n        ({ c: [_N, _initClass1] } = "
           "_apply_decs_2203_r(this, [], [\n            _dec\n        ]));\n    }\n    n() {\n     "
           "   return _N;\n    }\n    static{\n        _initClass1();\n    }\n}, _N);\n",
       .minified = "var _initClass,_B,_initClass1,_N,_dec;const B=(class "
                   "B{static{({c:[_B,_initClass]}=_apply_decs_2203_r(this,[],[d]))}static{_"
                   "initClass()}},_B);_dec=d.e();const C=(class "
                   "N{static{({c:[_N,_initClass1]}=_apply_decs_2203_r(this,[],[_dec]))}n(){return "
                   "_N}static{_initClass1()}},_N);"},
      {.input = "class A { 'a'() {} 1 = 2; [k]() {} [f()]() {} }",
       .readable = "var _computedKey, _computedKey1, _computedKey2;\n_computedKey = 'a', "
                   "_computedKey1 = 1, _computedKey2 = f();\nclass A {\n    [_computedKey]() {}\n  "
                   "  [_computedKey1] = 2;\n    [k]() {}\n    [_computedKey2]() {}\n}\n",
       .minified = "var "
                   "_computedKey,_computedKey1,_computedKey2;_computedKey=\"a\",_computedKey1=1,_"
                   "computedKey2=f();class "
                   "A{[_computedKey](){}[_computedKey1]=2;[k](){}[_computedKey2](){}}"},
  };
  // With a class decorator, uses of A inside the body become _A, the variable that receives the
  // decorated class, and _initClass() runs last. When the class also has a static private field or
  // static block, these move to a wrapper built with new class extends _identity. Its super(_A)
  // makes the decorated class the this value, so #p = 2 is installed on that class as soon as
  // super returns; then init(_A) runs, then _initClass(). The inner class sits in the wrapper's
  // static block, so _A is set before the wrapper is constructed.
  run_pass_table(es_harness(), rows, v2022_03);
}

// Importers must see the decorated class, which lives in _E and not in class E. The export keyword
// is therefore taken off the declaration, and one list at the end of the module exports _E as E
// and __default as default. The anonymous default class is named _default so that it can stand as
// a declaration.
TEST(Decorators202203, ModuleItems) {
  // In the second row the inserted variables come after 'use strict', because a directive counts
  // only at the start of the body. The call dec(1) is evaluated into _dec ahead of the class,
  // whereas a plain name such as d is used directly. The superclass is stored while it is
  // evaluated, extends (_B = B), and passed as the last argument, so the expression runs once.
  // Uses after the class are renamed too: new A() becomes new _A().
  const PassRow<> rows[] = {
      {.input = "export @d class E {} export default @d class {}",
       .readable =
           "var _initClass, _initClass1;\nlet _E;\nclass E {\n    static{\n        ({ c: [_E, "
           "_initClass] } = _apply_decs_2203_r(this, [], [\n            d\n        ]));\n    }\n   "
           " static{\n        _initClass();\n    }\n}\nlet __default;\nclass _default {\n    "
           "static{\n        ({ c: [__default, _initClass1] } = _apply_decs_2203_r(this, [], [\n   "
           "         d\n        ]));\n    }\n    static{\n        _initClass1();\n    }\n}\nexport "
           "{ _E as E, __default as default };\n",
       .minified = "var _initClass,_initClass1;let _E;class "
                   "E{static{({c:[_E,_initClass]}=_apply_decs_2203_r(this,[],[d]))}static{_"
                   "initClass()}}let __default;class "
                   "_default{static{({c:[__default,_initClass1]}=_apply_decs_2203_r(this,[],[d]))}"
                   "static{_initClass1()}}export{_E as E,__default as default};"},
      {.input = "'use strict'; @dec(1) class A extends B {} new A();",
       .readable = "'use strict';\nvar _dec, _initClass, _B;\nlet _A;\n_dec = dec(1);\nclass A "
                   "extends (_B = B) {\n    static{\n        ({ c: [_A, _initClass] } = "
                   "_apply_decs_2203_r(this, [], [\n            _dec\n        ], _B));\n    }\n    "
                   "static{\n        _initClass();\n    }\n}\nnew _A();\n",
       .minified = "\"use strict\";var _dec,_initClass,_B;let _A;_dec=dec(1);class A "
                   "extends(_B=B){static{({c:[_A,_initClass]}=_apply_decs_2203_r(this,[],[_dec],_B)"
                   ")}static{_initClass()}}new _A;"},
  };
  // Needs the module harness for the export row. The 'use strict' row shares the table, and its
  // directive comes from the input, not from the pass.
  run_pass_table(es_harness(true), rows, v2022_03);
}

// The empty options leave legacy and metadata at their defaults, and with those decorators_pass
// returns the _decorate form tested below. value() holds because metadata is off; turning it on
// without legacy gives an error in place of a pass.
auto v2018_09 = [](const ast::testing::NoOptions&) {
  return InHelperRecord(decorators_pass({}).value());
};

// The class moves into a function passed to _decorate, which returns the bare class as F and its
// members as descriptors in d. One decorated member is enough to move the whole class, and
// undecorated members go along without a decorators entry; the first argument is then an empty
// array. The declaration becomes let A, bound to what _decorate returns. A field value is wrapped
// in a method, value () { return 1; }, so it is evaluated when called and not when the descriptor
// is built; a field without a value gives void 0.
TEST(Decorators201809, Forms) {
  // The constructor must call _initialize(this), and one is created if the class has none. In a
  // derived class this cannot be used until super returns, so super(a) becomes super(a),
  // _initialize(this), ahead of the rest of the body. The superclass is evaluated outside, as the
  // last argument B, and arrives as _B. Moved methods are plain functions, where super is not
  // allowed, so super.n() is written as _get(_get_prototype_of(A.prototype), "n",
  // this).call(this).
  const PassRow<> rows[] = {
      {.input = "@dec class A { m() {} }",
       .readable =
           "let A = _decorate([\n    dec\n], function(_initialize) {\n    \"use strict\";\n    "
           "class A {\n        constructor(){\n            _initialize(this);\n        }\n    }\n  "
           "  return {\n        F: A,\n        d: [\n            {\n                kind: "
           "\"method\",\n                key: \"m\",\n                value: function m() {}\n     "
           "       }\n        ]\n    };\n});\n",
       .minified = "let A=_decorate([dec],function(_initialize){\"use strict\";class "
                   "A{constructor(){_initialize(this)}}return{F:A,d:[{kind:\"method\",key:\"m\","
                   "value:function m(){}}]}});"},
      {.input = "class A { @m static get g() {} #p() {} [k] = 1; 2() {} x; y = 3; }",
       .readable =
           "let A = _decorate([], function(_initialize) {\n    \"use strict\";\n    class A {\n    "
           "    constructor(){\n            _initialize(this);\n        }\n    }\n    return {\n   "
           "     F: A,\n        d: [\n            {\n                kind: \"get\",\n              "
           "  static: true,\n                decorators: [\n                    m\n                "
           "],\n                key: \"g\",\n                value: function g() {}\n            "
           "},\n            {\n                kind: \"method\",\n                key: \"p\",\n    "
           "            value: function _p() {}\n            },\n            {\n                "
           "kind: \"field\",\n                key: k,\n                value () {\n                "
           "    return 1;\n                }\n            },\n            {\n                kind: "
           "\"method\",\n                key: 2,\n                value: function() {}\n           "
           " },\n            {\n                kind: \"field\",\n                key: \"x\",\n    "
           "            value: void 0\n            },\n            {\n                kind: "
           "\"field\",\n                key: \"y\",\n                value () {\n                  "
           "  return 3;\n                }\n            }\n        ]\n    };\n});\n",
       .minified =
           "let A=_decorate([],function(_initialize){\"use strict\";class "
           "A{constructor(){_initialize(this)}}return{F:A,d:[{kind:\"get\",static:true,decorators:["
           "m],key:\"g\",value:function g(){}},{kind:\"method\",key:\"p\",value:function "
           "_p(){}},{kind:\"field\",key:k,value(){return "
           "1}},{kind:\"method\",key:2,value:function(){}},{kind:\"field\",key:\"x\",value:void "
           "0},{kind:\"field\",key:\"y\",value(){return 3}}]}});"},
      {.input =
           "class A extends B { constructor(a) { super(a); f(); } @m n() { return super.n(); } }",
       .readable =
           "let A = _decorate([], function(_initialize, _B) {\n    \"use strict\";\n    class A "
           "extends _B {\n        constructor(a){\n            super(a), _initialize(this);\n      "
           "      f();\n        }\n    }\n    return {\n        F: A,\n        d: [\n            "
           "{\n                kind: \"method\",\n                decorators: [\n                  "
           "  m\n                ],\n                key: \"n\",\n                value: function "
           "n() {\n                    return _get(_get_prototype_of(A.prototype), \"n\", "
           "this).call(this);\n                }\n            }\n        ]\n    };\n}, B);\n",
       .minified = "let A=_decorate([],function(_initialize,_B){\"use strict\";class A extends "
                   "_B{constructor(a){super(a),_initialize(this);f()}}return{F:A,d:[{kind:"
                   "\"method\",decorators:[m],key:\"n\",value:function n(){return "
                   "_get(_get_prototype_of(A.prototype),\"n\",this).call(this)}}]}},B);"},
      {.input = "const B = @d class {}; class O { m() { @e class I {} } }",
       .readable =
           "const B = _decorate([\n    d\n], function(_initialize) {\n    \"use strict\";\n    "
           "class _class {\n        constructor(){\n            _initialize(this);\n        }\n    "
           "}\n    return {\n        F: _class,\n        d: []\n    };\n});\nclass O {\n    m() "
           "{\n        let I = _decorate([\n            e\n        ], function(_initialize) {\n    "
           "        \"use strict\";\n            class I {\n                constructor(){\n       "
           "             _initialize(this);\n                }\n            }\n            return "
           "{\n                F: I,\n                d: []\n            };\n        });\n    "
           "}\n}\n",
       .minified = "const B=_decorate([d],function(_initialize){\"use strict\";class "
                   "_class{constructor(){_initialize(this)}}return{F:_class,d:[]}});class "
                   "O{m(){let I=_decorate([e],function(_initialize){\"use strict\";class "
                   "I{constructor(){_initialize(this)}}return{F:I,d:[]}})}}"},
      {.input = "class A { 'not ident'() {} @d 'ok'() {} }",
       .readable =
           "let A = _decorate([], function(_initialize) {\n    \"use strict\";\n    class A {\n    "
           "    constructor(){\n            _initialize(this);\n        }\n    }\n    return {\n   "
           "     F: A,\n        d: [\n            {\n                kind: \"method\",\n           "
           "     key: 'not ident',\n                value: function() {}\n            },\n         "
           "   {\n                kind: \"method\",\n                decorators: [\n               "
           "     d\n                ],\n                key: 'ok',\n                value: "
           "function ok() {}\n            }\n        ]\n    };\n});\n",
       .minified = "let A=_decorate([],function(_initialize){\"use strict\";class "
                   "A{constructor(){_initialize(this)}}return{F:A,d:[{kind:\"method\",key:\"not "
                   "ident\",value:function(){}},{kind:\"method\",decorators:[d],key:\"ok\",value:"
                   "function ok(){}}]}});"},
  };
  // The function of a moved method is named only if its key can be an identifier: 'ok' gives
  // function ok() {}, while 'not ident' and the number 2 give anonymous functions. The key keeps
  // its own form in each case. An anonymous class expression is called _class inside the function,
  // and its result is used directly as the value of B.
  run_pass_table(es_harness(), rows, v2018_09);
}

// Class bodies are strict code, so members moved into a plain function need "use strict" to stay
// strict in a script. A module is strict throughout, and these rows expect the function without
// the directive.
TEST(Decorators201809, ModuleItems) {
  // A let declaration cannot follow export default, so the named class B becomes let B with export
  // { B as default } directly behind it and before f(). The anonymous class needs no binding, and
  // its _decorate call is exported as an expression. A plain export can stay in front as export
  // let A.
  const PassRow<> rows[] = {
      {.input = "export @dec class A {} export default @dec class B {} f();",
       .readable = "export let A = _decorate([\n    dec\n], function(_initialize) {\n    class A "
                   "{\n        constructor(){\n            _initialize(this);\n        }\n    }\n  "
                   "  return {\n        F: A,\n        d: []\n    };\n});\nlet B = _decorate([\n   "
                   " dec\n], function(_initialize) {\n    class B {\n        constructor(){\n      "
                   "      _initialize(this);\n        }\n    }\n    return {\n        F: B,\n      "
                   "  d: []\n    };\n});\nexport { B as default };\nf();\n",
       .minified =
           "export let A=_decorate([dec],function(_initialize){class "
           "A{constructor(){_initialize(this)}}return{F:A,d:[]}});let "
           "B=_decorate([dec],function(_initialize){class "
           "B{constructor(){_initialize(this)}}return{F:B,d:[]}});export{B as default};f();"},
      {.input = "export default @dec class {}",
       .readable = "export default _decorate([\n    dec\n], function(_initialize) {\n    class "
                   "_class {\n        constructor(){\n            _initialize(this);\n        }\n  "
                   "  }\n    return {\n        F: _class,\n        d: []\n    };\n});\n",
       .minified = "export default _decorate([dec],function(_initialize){class "
                   "_class{constructor(){_initialize(this)}}return{F:_class,d:[]}});"},
  };
  run_pass_table(es_harness(true), rows, v2018_09);
}

// Unsupported members are found only while the pass walks a class, so those cases need a full run.
// The unsupported option pair is turned down by decorators_pass itself, before there is a pass to
// run.
TEST(Decorators201809, Refusals) {
  // Runs one input through the 2018-09 pass and returns the failure text of the run. Each call
  // builds a new pass, so one refusal cannot influence the next. The callers search for a part of
  // the text and do not compare it whole, which leaves room for other text around the message.
  auto message = [](std::string_view input) {
    return ast::testing::run_row(
               es_harness(), [] { return ast::BoxedPass::make(v2018_09({})); }, input, false)
        .failure;
  };
  // The member is named.
  EXPECT_NE(message("@d class A { #p = 1; }").find("not implemented: ClassMember::PrivateProp #p"),
            std::string::npos);
  // The refusal concerns this pass only: the 2022-03 table accepts decorated accessors. The name
  // x, like #p above, is part of the expected text, so the message points to the member and not
  // just to its kind.
  EXPECT_NE(message("class A { @d accessor x = 1; }")
                .find("not implemented: ClassMember::AutoAccessor x"),
            std::string::npos);
  // A static block has no name, so the message ends with the kind of member. The class decorator
  // is what makes the pass process this class; the block itself carries none.
  EXPECT_NE(message("@d class A { static {} }").find("not implemented: ClassMember::StaticBlock"),
            std::string::npos);
  // Here the error string is the whole result, so it is compared exactly. Reading error() is valid
  // only because this pair of options fails; with either legacy on or metadata off the factories
  // above take value() instead.
  EXPECT_EQ(decorators_pass({.legacy = false, .emit_metadata = true}).error(),
            "not implemented: emitting decorator metadata while using new proposal");
}

}  // namespace
}  // namespace quarn::transforms::proposal
