// Applies one rewriting tool to a script for tools.test.mjs, which runs the
// result against the original. (A .cc file, so the package's test glob leaves
// it out of the unit tests.)
//
//   tools_tool hoist FILE            arrows become function expressions, their
//                                    this, arguments, new.target and super
//                                    hoisted into the enclosing function
//   tools_tool hoist-subclass FILE   the same, derived constructors declaring
//                                    var _this; and assigning it after super()
//   tools_tool fields FILE           public fields move after super() calls
//   tools_tool wrap FILE             async functions go through the wrapper
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "hoist_arrows.h"
#include "inject_after_super.h"
#include "quarn/ecma/testing/tool.h"
#include "wrap_async.h"

namespace {

using namespace quarn;

// Stands in for the fixer, which this package's tests do not run yet: an
// arrow's object-literal body needs its parentheses to read back as one.
class ParenObjectBodies : public ast::VisitMut {
 public:
  void visit_mut_arrow_expr(ast::ArrowExpr& a) override {
    ast::VisitMut::visit_mut_arrow_expr(a);
    if (!a.body->is_expr() || !a.body->as_expr()->is_object()) return;
    ast::Box<ast::Expr>& body = a.body->as_expr();
    body = ast::Box<ast::Expr>(ast::build::expr_paren(ast::take(body)));
  }
};

int run(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: tools_tool hoist|hoist-subclass|fields|wrap FILE\n", stderr);
    return 2;
  }
  std::string_view mode = argv[1];
  if (mode != "hoist" && mode != "hoist-subclass" && mode != "fields" && mode != "wrap") {
    std::fprintf(stderr, "tools_tool: unknown mode %s\n", argv[1]);
    return 2;
  }
  return ast::testing::rewrite_script(
      "tools_tool", argv[2], [&](ast::Program& program, SyntaxContext unresolved_ctxt) {
        if (mode == "hoist" || mode == "hoist-subclass") {
          utils::testing::HoistArrows pass(
              unresolved_ctxt, {.to_function = true, .subclass = mode == "hoist-subclass"});
          pass.visit_mut_program(program);
        } else if (mode == "fields") {
          utils::testing::InjectAfterSuper pass(unresolved_ctxt, {.fields = true});
          pass.visit_mut_program(program);
        } else {
          utils::testing::WrapAsync pass({});
          pass.visit_mut_program(program);
        }
        ParenObjectBodies parens;
        parens.visit_mut_program(program);
      });
}

}  // namespace

int main(int argc, char** argv) {
  return quarn::ast::testing::tool_main("tools_tool", run, argc, argv);
}
