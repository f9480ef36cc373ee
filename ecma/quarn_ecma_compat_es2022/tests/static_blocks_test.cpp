// Static blocks as static private fields, for targets with class fields.

#include "quarn/ecma/compat/es2022/static_blocks.h"

#include <gtest/gtest.h>

#include "quarn/ecma/testing/harness.h"

namespace quarn::compat::es2022 {
namespace {

using ast::testing::NoOptions;
using ast::testing::PassRow;

TEST(StaticBlocks, Table) {
  const PassRow<> rows[] = {
      // In place among the static elements; the new name differs from the
      // names the class spells.
      {.input = "class A { static x = 1; static { this.y = this.x; } static #_ = 2; static { var z "
                "= A.#_; } }",
       .readable = "class A {\n    static x = 1;\n    static #_2 = (()=>{\n        this.y = "
                   "this.x;\n    })();\n    static #_ = 2;\n    static #_3 = (()=>{\n        var z "
                   "= A.#_;\n    })();\n}\n",
       .minified = "class A{static x=1;static #_2=(()=>{this.y=this.x})();static #_=2;static "
                   "#_3=(()=>{var z=A.#_})()}"},
      // Nested classes first, each with names of its own.
      {.input = "class A { static { class B { static { B.b = 1; } } A.a = B; } }",
       .readable = "class A {\n    static #_2 = (()=>{\n        class B {\n            static #_ = "
                   "(()=>{\n                B.b = 1;\n            })();\n        }\n        A.a = "
                   "B;\n    })();\n}\n",
       .minified = "class A{static #_2=(()=>{class B{static #_=(()=>{B.b=1})()}A.a=B})()}"},
      {.input = "class A { static m() {} }",
       .readable = "class A {\n    static m() {}\n}\n",
       .minified = "class A{static m(){}}"},
  };
  ast::testing::run_pass_table(ast::testing::Harness{}, rows,
                               [](const NoOptions&) { return static_blocks(); });
}

}  // namespace
}  // namespace quarn::compat::es2022
