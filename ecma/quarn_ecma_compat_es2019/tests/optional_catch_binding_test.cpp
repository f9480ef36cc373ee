// Catch clauses without a parameter get a private one.

#include "quarn/ecma/compat/es2019/optional_catch_binding.h"

#include <gtest/gtest.h>

#include "quarn/ecma/testing/harness.h"

namespace quarn::compat::es2019 {
namespace {

using ast::testing::Harness;
using ast::testing::NoOptions;
using ast::testing::PassRow;

TEST(OptionalCatchBinding, Table) {
  // The pass names each new parameter `e` and tells it apart only by its mark, so the printed name
  // is settled after the pass. It turns into `e1` where the body reads an outer `e`, which would
  // otherwise be captured. Nested clauses may both print `e`, because neither body refers to it. A
  // clause that has a parameter, be it a name or a pattern, is left alone, and a `try` with only
  // `finally` has no clause to change.
  const PassRow<> rows[] = {
      {.input = "try { a(); } catch { b(); }",
       .readable = "try {\n    a();\n} catch (e) {\n    b();\n}\n",
       .minified = "try{a()}catch(e){b()}"},
      {.input = "try { a(); } catch { b(); } finally { c(); }",
       .readable = "try {\n    a();\n} catch (e) {\n    b();\n} finally{\n    c();\n}\n",
       .minified = "try{a()}catch(e){b()}finally{c()}"},
      {.input = "try { a(); } finally { c(); }",
       .readable = "try {\n    a();\n} finally{\n    c();\n}\n",
       .minified = "try{a()}finally{c()}"},
      {.input = "try {} catch (err) {} try {} catch ({ message }) { log(message); }",
       .readable = "try {} catch (err) {}\ntry {} catch ({ message }) {\n    log(message);\n}\n",
       .minified = "try{}catch(err){}try{}catch({message}){log(message)}"},
      // The new parameter is not the outer `e` the body refers to.
      {.input = "let e = 1; try { x(); } catch { use(e); }",
       .readable = "let e = 1;\ntry {\n    x();\n} catch (e1) {\n    use(e);\n}\n",
       .minified = "let e=1;try{x()}catch(e1){use(e)}"},
      {.input = "try { a(); } catch { try { b(); } catch { c(); } }",
       .readable = "try {\n    a();\n} catch (e) {\n    try {\n        b();\n    } catch (e) {\n   "
                   "     c();\n    }\n}\n",
       .minified = "try{a()}catch(e){try{b()}catch(e){c()}}"},
      {.input = "class A { m() { try {} catch {} } } const f = () => { try {} catch {} };",
       .readable = "class A {\n    m() {\n        try {} catch (e) {}\n    }\n}\nconst f = ()=>{\n "
                   "   try {} catch (e) {}\n};\n",
       .minified = "class A{m(){try{}catch(e){}}}const f=()=>{try{}catch(e){}};"},
      {.input = "a(); b();", .readable = "a();\nb();\n", .minified = "a();b();"},
  };
  // No helper record is set up here, unlike for passes that emit helper calls, because this one
  // only adds an identifier. The options argument is unused, and each call returns a new pass.
  ast::testing::run_pass_table(Harness{}, rows,
                               [](const NoOptions&) { return optional_catch_binding(); });
}

}  // namespace
}  // namespace quarn::compat::es2019
