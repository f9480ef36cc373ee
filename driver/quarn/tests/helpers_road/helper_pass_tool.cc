// Compiles one file through the transform road with a test pass in the build
// tool's place that asks for a runtime helper: each call of `classCallCheck`
// becomes a call of the class_call_check helper, requested from the
// compilation's record. The helper then reaches the output only through the
// chain's helper injection. A .cc file, so that the package's test glob
// leaves it out of the tests.
//
//   helper_pass_tool OPTIONS_JSON FILE
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "quarn/common/hygiene.h"
#include "quarn/compiler_base/config.h"
#include "quarn/driver/compiler.h"
#include "quarn/ecma/transforms/base/helpers/helpers.h"
#include "quarn/ecma/visit/pass.h"
#include "quarn/ecma/visit/visit.h"
#include "quarn/error_reporters/text_report.h"

namespace {

using namespace quarn;

class RequestsClassCallCheck : public ast::VisitMut {
 public:
  void visit_mut_call_expr(ast::CallExpr& n) override {
    ast::VisitMut::visit_mut_call_expr(n);
    if (!n.callee.is_expr()) return;
    ast::Expr& callee = *n.callee.as_expr();
    if (!callee.is_ident() || callee.as_ident().sym.str() != "classCallCheck") return;
    helpers::request_helper_class_call_check();
    callee =
        ast::Expr(helpers::helper_ident(helpers::HelperId::ClassCallCheck, callee.as_ident().span));
  }
};

int run(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: helper_pass_tool OPTIONS_JSON FILE\n", stderr);
    return 2;
  }
  std::ifstream in(argv[2], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "helper_pass_tool: cannot read %s\n", argv[2]);
    return 2;
  }
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto opts = options::read_options(argv[1]);
  if (!opts.is_ok()) {
    std::fprintf(stderr, "helper_pass_tool: %s\n", opts.error().c_str());
    return 2;
  }
  driver::Compiler compiler(std::make_shared<SourceMap>());
  Globals globals;
  auto g = GLOBALS.enter(globals);
  auto cm = compiler.new_call_source_map();
  SourceFilePtr fm =
      cm->new_source_file(std::make_shared<const FileName>(FileName::real(argv[2])), text);
  SingleThreadedComments comments;
  auto out = run_with_text_report<driver::TransformOutput>(
      cm, [&](Handler& handler) -> Result<driver::TransformOutput, Error> {
        auto before = [](const ast::Program&) -> std::unique_ptr<ast::Fold> {
          return std::make_unique<ast::VisitMutAsFold<RequestsClassCallCheck>>(
              RequestsClassCallCheck());
        };
        return compiler.process_js_with_custom_pass(cm, fm, std::nullopt, handler, opts.value(),
                                                    comments, before, nullptr);
      });
  if (!out.is_ok()) {
    std::fprintf(stderr, "helper_pass_tool: %s\n", out.error().to_string().c_str());
    return 1;
  }
  std::fwrite(out.value().code.data(), 1, out.value().code.size(), stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const InternalError& e) {
    std::fprintf(stderr, "helper_pass_tool: internal error: %s\n", e.message().c_str());
    return 3;
  }
}
