// Class fields as assignments, with computed keys evaluated once.

#include "quarn/ecma/transforms/compat/class_fields_use_set.h"

#include <gtest/gtest.h>

#include "quarn/ecma/testing/harness.h"

namespace quarn::transforms::compat {
namespace {

using ast::testing::Harness;
using ast::testing::PassRow;

// An instance field with a value becomes an assignment in the constructor: at the start in a base
// class, after each `super(...)` in a derived one, because `this` cannot be used before `super`
// returns. The third row shows both: `if (c) super(1); else super(2);` gets `this.x = 1` in both
// branches, while class C sets `this.y = 2` before it calls `f()`. A class without a constructor
// gets one, and in a derived class it passes its arguments on through `...args`. A public static
// field with a value turns into a static block at its own place among the members.
TEST(ClassFieldsUseSet, Table) {
  // The key decides whether a temporary is needed. `'a'`, `k`, `!k` and `void k` are used in
  // place, but `f()` may have effects and `obj.k` may run a getter, so a static block stores the
  // value in `prop` when the class is defined and the constructor reads it for each instance. For
  // `[f()] = 1; static [g()] = 2;` one leading block fills `prop`, then `prop1`, ahead of the
  // block that uses `prop1`. Public fields without a value disappear, but `#r` must stay declared,
  // and `#p` keeps its declaration while its value moves.
  const PassRow<bool> rows[] = {
      {.input = "class A { x = 1 }",
       .readable = "class A {\n    constructor(){\n        this.x = 1;\n    }\n}\n",
       .minified = "class A{constructor(){this.x=1}}"},
      {.input = "class B extends A { x = 1 }",
       .readable = "class B extends A {\n    constructor(...args){\n        super(...args), this.x "
                   "= 1;\n    }\n}\n",
       .minified = "class B extends A{constructor(...args){super(...args),this.x=1}}"},
      {.input = "class B extends A { x = 1; constructor() { if (c) super(1); else super(2); } } "
                "class C { y = 2; constructor() { f(); } }",
       .readable = "class B extends A {\n    constructor(){\n        if (c) super(1), this.x = "
                   "1;\n        else super(2), this.x = 1;\n    }\n}\nclass C {\n    "
                   "constructor(){\n        this.y = 2;\n        f();\n    }\n}\n",
       .minified = "class B extends A{constructor(){if(c)super(1),this.x=1;else "
                   "super(2),this.x=1}}class C{constructor(){this.y=2;f()}}"},
      {.input = "class A { a() {} static y = 2; b() {} }",
       .readable =
           "class A {\n    a() {}\n    static{\n        this.y = 2;\n    }\n    b() {}\n}\n",
       .minified = "class A{a(){}static{this.y=2}b(){}}"},
      {.input = "class A { x; static x; }", .readable = "class A {\n}\n", .minified = "class A{}"},
      {.input = "class A { #p = 1; static #q = 1; #r; a = 2; }",
       .readable = "class A {\n    #p;\n    static #q = 1;\n    #r;\n    constructor(){\n        "
                   "this.#p = 1;\n        this.a = 2;\n    }\n}\n",
       .minified = "class A{#p;static #q=1;#r;constructor(){this.#p=1;this.a=2}}"},
      {.input = "class A { [f()] = 1; static [g()] = 2; }",
       .readable = "let prop, prop1;\nclass A {\n    static{\n        prop = f();\n        prop1 = "
                   "g();\n    }\n    static{\n        this[prop1] = 2;\n    }\n    "
                   "constructor(){\n        this[prop] = 1;\n    }\n}\n",
       .minified = "let prop,prop1;class "
                   "A{static{prop=f();prop1=g()}static{this[prop1]=2}constructor(){this[prop]=1}}"},
      {.input = "class A { ['a'] = 1; [k] = 1; [!k] = 2; [void k] = 3; }",
       .readable = "class A {\n    constructor(){\n        this['a'] = 1;\n        this[k] = 1;\n  "
                   "      this[!k] = 2;\n        this[void k] = 3;\n    }\n}\n",
       .minified = "class A{constructor(){this[\"a\"]=1;this[k]=1;this[!k]=2;this[void k]=3}}"},
      {.input = "class A { [obj.k] = 1 }",
       .readable = "let prop;\nclass A {\n    static{\n        prop = obj.k;\n    }\n    "
                   "constructor(){\n        this[prop] = 1;\n    }\n}\n",
       .minified = "let prop;class A{static{prop=obj.k}constructor(){this[prop]=1}}"},
      {.input = "class A { [obj.k] = 1 }",
       .options = true,
       .readable = "class A {\n    constructor(){\n        this[obj.k] = 1;\n    }\n}\n",
       .minified = "class A{constructor(){this[obj.k]=1}}"},
      {.input = "class A { [f()]() {} }",
       .readable = "class A {\n    [f()]() {}\n}\n",
       .minified = "class A{[f()](){}}"},
      {.input = "const a = class { [f()] = 1 }, b = class { [g()] = 2 };",
       .readable =
           "let prop, prop1;\nconst a = class {\n    static{\n        prop = f();\n    }\n    "
           "constructor(){\n        this[prop] = 1;\n    }\n}, b = class {\n    static{\n        "
           "prop1 = g();\n    }\n    constructor(){\n        this[prop1] = 2;\n    }\n};\n",
       .minified = "let prop,prop1;const "
                   "a=class{static{prop=f()}constructor(){this[prop]=1}},b=class{static{prop1=g()}"
                   "constructor(){this[prop1]=2}};"},
      {.input = "function f() { return class { [g()] = 1 }; }",
       .readable = "let prop;\nfunction f() {\n    return class {\n        static{\n            "
                   "prop = g();\n        }\n        constructor(){\n            this[prop] = 1;\n  "
                   "      }\n    };\n}\n",
       .minified =
           "let prop;function f(){return class{static{prop=g()}constructor(){this[prop]=1}}}"},
      {.input = "class A { m() { class B { [g()] = 1 } } }",
       .readable =
           "class A {\n    m() {\n        let prop;\n        class B {\n            static{\n      "
           "          prop = g();\n            }\n            constructor(){\n                "
           "this[prop] = 1;\n            }\n        }\n    }\n}\n",
       .minified = "class A{m(){let prop;class B{static{prop=g()}constructor(){this[prop]=1}}}}"},
      {.input = "class A { x = class { [g()] = 1 } }",
       .readable =
           "class A {\n    constructor(){\n        this.x = class {\n            constructor(){\n  "
           "              this[g()] = 1;\n            }\n        };\n    }\n}\n",
       .minified = "class A{constructor(){this.x=class{constructor(){this[g()]=1}}}}"},
      {.input = "export class A { [f()] = 1 } export default class { [g()] = 2 }",
       .readable = "let prop;\nexport class A {\n    static{\n        prop = f();\n    }\n    "
                   "constructor(){\n        this[prop] = 1;\n    }\n}\nlet prop1;\nexport default "
                   "class {\n    static{\n        prop1 = g();\n    }\n    constructor(){\n        "
                   "this[prop1] = 2;\n    }\n}\n",
       .minified = "let prop;export class A{static{prop=f()}constructor(){this[prop]=1}}let "
                   "prop1;export default class{static{prop1=g()}constructor(){this[prop1]=2}}"},
  };
  // The row's option reaches the pass as `pure_getters`, which is all that separates the inputs of
  // the two `[obj.k] = 1` rows: left out, the key is stored in `prop` first; set to true, a
  // property read counts as free of effects and the constructor uses `this[obj.k]` directly. Both
  // printings of a row describe the same tree, so a change to the pass means editing both, with
  // only printer differences between them, such as `'a'` against `"a"`. Temporaries start again at
  // `prop` in each row that has them, so numbering must not carry over between rows.
  ast::testing::run_pass_table(
      Harness{}, rows, [](bool pure_getters) { return class_fields_use_set(pure_getters); });
}

}  // namespace
}  // namespace quarn::transforms::compat
