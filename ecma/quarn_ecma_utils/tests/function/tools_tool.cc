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
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "hoist_arrows.h"
#include "inject_after_super.h"
#include "quarn/common/hygiene.h"
#include "quarn/common/source_file.h"
#include "quarn/ecma/ast/arena.h"
#include "quarn/ecma/codegen/codegen.h"
#include "quarn/ecma/parser/parser.h"
#include "quarn/ecma/transforms/base/resolver.h"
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
  const char* path = argv[2];
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "tools_tool: cannot read %s\n", path);
    return 2;
  }
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Globals globals;
  auto g = GLOBALS.enter(globals);
  ast::Arena arena;
  ast::ArenaScope scope(arena);
  auto name = std::make_shared<const FileName>(FileName::real(path));
  SourceFile file(name, false, name, std::make_shared<const std::string>(text), BytePos(1));
  std::vector<ecma::ParseError> errors;
  auto parsed = ecma::parse_file_as_script(file, Syntax(), EsVersion::EsNext, nullptr, errors);
  if (!parsed.is_ok() || !errors.empty()) {
    std::fputs("tools_tool: syntax error\n", stderr);
    return 1;
  }
  ast::Program program(std::move(parsed).value());
  Mark unresolved = Mark::make();
  transforms::ScopeResolver resolver(unresolved, Mark::make(), false);
  resolver.visit_mut_program(program);
  SyntaxContext unresolved_ctxt = SyntaxContext::empty().apply_mark(unresolved);
  if (mode == "hoist" || mode == "hoist-subclass") {
    utils::testing::HoistArrows pass(unresolved_ctxt,
                                     {.to_function = true, .subclass = mode == "hoist-subclass"});
    pass.visit_mut_program(program);
  } else if (mode == "fields") {
    utils::testing::InjectAfterSuper pass(unresolved_ctxt, {.fields = true});
    pass.visit_mut_program(program);
  } else if (mode == "wrap") {
    utils::testing::WrapAsync pass({});
    pass.visit_mut_program(program);
  } else {
    std::fprintf(stderr, "tools_tool: unknown mode %s\n", argv[1]);
    return 2;
  }
  ParenObjectBodies parens;
  parens.visit_mut_program(program);
  std::string out;
  if (!codegen::print_program(codegen::CodegenConfig{}, nullptr, nullptr, program, out).is_ok()) {
    std::fputs("tools_tool: print error\n", stderr);
    return 1;
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tools_tool: %s\n", e.what());
    return 3;
  }
}
