// The injection pass: imports, required and inline copies, after the directives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "helper_test_util.h"
#include "quarn/ecma/transforms/base/helpers/inject_helpers.h"

namespace quarn::helpers {
namespace {

using testing::Compilation;

// Drives the injection pass over small programs and checks the text that is printed or the nodes
// that are made. run() parses a Case, lets simulate_requests() turn `$H_` names into helper
// references, runs the pass, prints the result and parses it again; the table test compares that
// print. The other tests look mainly at syntax contexts, which the print does not show. Requests
// and pass find their Helpers through the HELPERS slot, so both have to run inside HELPERS.set()
// with the same Helpers, requests first.
struct Case {
  const char* name;
  bool module;
  // True makes helpers come from a package, by import in a module and by `require` in a script;
  // false puts copies of the functions into the program.
  bool external;
  const char* input;                // helper calls a pass would write are spelled $H_name
  const char* output;               // minified
  const char* also_requested = "";  // helpers requested besides those of the input, comma-separated
};

std::string run(const Case& c, Mark* unresolved = nullptr) {
  // Comes first, because it installs the globals and the arena for everything below and keeps them
  // until the return.
  Compilation comp;
  Mark global = Mark::make();
  if (unresolved) *unresolved = global;
  Helpers h = new_helpers(c.external);
  ast::Program program = testing::parse_program(c.input, c.module);
  std::string printed = HELPERS.set(h, [&] {
    testing::simulate_requests(program, "$H_");
    std::string_view names = c.also_requested;
    // Each round requests the name before the comma: `a,b` gives `a`, then `b`. Without a comma,
    // substr() takes all that is left and the empty view ends the loop. The names have to be ones
    // find_helper() knows.
    while (!names.empty()) {
      std::size_t comma = names.find(',');
      detail::request_helper(*find_helper(names.substr(0, comma)));
      names = comma == std::string_view::npos ? std::string_view() : names.substr(comma + 1);
    }
    InjectHelpers pass = inject_helpers(global);
    pass.visit_mut_program(program);
    return testing::print(program, true);
  });
  // What is printed parses again as the same kind of program.
  testing::parse_program(printed, c.module);
  return printed;
}

// In an external script `require` gives an object, so each helper reference is rewritten to read
// its `_`, as in `_type_of._(b)`. A module imports `_` under the helper's name, and inline copies
// are plain functions, so there the calls stay as they are. A name without the `$H_` prefix
// requests nothing, even when it is spelled like a helper.
const Case kCases[] = {
    {"module external, nothing requested", true, true, "'use strict';import a from'a';f(a)",
     "\"use strict\";import a from\"a\";f(a);"},
    {"script external, nothing requested", false, true, "'use strict';f(_class_call_check)",
     "\"use strict\";f(_class_call_check);"},
    {"module inline, nothing requested", true, false, "f()", "f();"},
    {"script inline, nothing requested", false, false, "f()", "f();"},
    {"module: imports after two directives", true, true,
     "'use strict';\"use asm\";f();$H_class_call_check(this,A)",
     "\"use strict\";\"use asm\";import{_ as "
     "_class_call_check}from\"@quarn/helpers/_/_class_call_check\";"
     "f();_class_call_check(this,A);"},
    {"module of directives only", true, true, "'a';'b'",
     "\"a\";\"b\";import{_ as _identity}from\"@quarn/helpers/_/_identity\";", "identity"},
    {"script of directives only, inline", false, false, "'use strict'",
     "\"use strict\";function _identity(x){return x}", "identity"},
    {"module: a parenthesised string is no directive", true, true, "('a');$H_type_of(x)",
     "import{_ as _type_of}from\"@quarn/helpers/_/_type_of\";(\"a\");_type_of(x);"},
    {"module: helper imports before the first import", true, true,
     "import a from'a';$H_extends({},a)",
     "import{_ as _extends}from\"@quarn/helpers/_/_extends\";import a from\"a\";_extends({},a);"},
    {"module: table order, not request order", true, true,
     "$H_type_of(a);$H_update(b,c,d,true)._++",
     "import{_ as _update}from\"@quarn/helpers/_/_update\";"
     "import{_ as _type_of}from\"@quarn/helpers/_/_type_of\";"
     "_type_of(a);_update(b,c,d,true)._++;"},
    {"module: the user's own import of a helper stays", true, true,
     "import{_ as "
     "_class_call_check}from\"@quarn/helpers/_/_class_call_check\";$H_class_call_check(a,b)",
     "import{_ as _class_call_check}from\"@quarn/helpers/_/_class_call_check\";"
     "import{_ as _class_call_check}from\"@quarn/helpers/_/_class_call_check\";"
     "_class_call_check(a,b);"},
    {"script: required after the directives, references read _", false, true,
     "'use strict';var A=function(){function A(){$H_class_call_check(this,A)}"
     "$H_create_class(A,[]);return A}()",
     "\"use strict\";var _class_call_check=require(\"@quarn/helpers/_/_class_call_check\");"
     "var _create_class=require(\"@quarn/helpers/_/_create_class\");"
     "var A=function(){function A(){_class_call_check._(this,A)}_create_class._(A,[]);return "
     "A}();"},
    {"script: a user binding of the same name is not rewritten", false, true,
     "var _class_call_check=1;f(_class_call_check,$H_class_call_check)",
     "var _class_call_check=require(\"@quarn/helpers/_/_class_call_check\");"
     "var _class_call_check=1;f(_class_call_check,_class_call_check._);"},
    {"script: references at any depth", false, true, "f(function(){return[{a:$H_type_of(b)}]})",
     "var _type_of=require(\"@quarn/helpers/_/_type_of\");"
     "f(function(){return[{a:_type_of._(b)}]});"},
    {"script inline: copies, nothing rewritten", false, false,
     "'use strict';$H_class_call_check(a,b)",
     "\"use strict\";function _class_call_check(instance,Constructor){if(!(instance instanceof "
     "Constructor))throw new TypeError(\"Cannot call a class as a function\")}"
     "_class_call_check(a,b);"},
    {"module inline: copies after the directives", true, false,
     "'use strict';import a from'a';$H_identity(a)",
     "\"use strict\";function _identity(x){return x}import a from\"a\";_identity(a);"},
};

TEST(InjectHelpers, Table) {
  for (const Case& c : kCases) EXPECT_EQ(run(c), c.output) << c.name;
}

TEST(InjectHelpers, FormsCarryTheirContexts) {
  Compilation comp;
  Mark global = Mark::make();
  Helpers h = new_helpers(true);
  HELPERS.set(h, [&] {
    // One request serves both builders below: the import is still made after the `require`, so
    // building does not use the request up.
    request_helper_class_call_check();
    ast::Vec<ast::Stmt> required;
    build_helper_requires(required, global);
    ASSERT_EQ(required.size(), 1u);
    const ast::VarDeclarator& d = required[0].as_decl().as_var()->decls[0];
    // The declared name has to carry the helper context, since the references to the helper carry
    // it too.
    EXPECT_EQ(d.name.get_ident()->id.ctxt, h.context());
    const ast::CallExpr& call = d.init.value()->as_call();
    const ast::Ident& require = call.callee.as_expr()->as_ident();
    EXPECT_EQ(require.sym, "require");
    // `require` carries the mark passed in, on an otherwise empty context, which tells it apart
    // from a `require` declared in the user's code.
    EXPECT_EQ(require.ctxt, SyntaxContext::empty().apply_mark(global));
    EXPECT_FALSE(call.args[0].expr->as_lit().as_str().raw.has_value());

    ast::Vec<ast::ModuleItem> imports;
    build_helper_imports(imports);
    ASSERT_EQ(imports.size(), 1u);
    const ast::ImportDecl& import = imports[0].as_module_decl().as_import();
    const ast::ImportNamedSpecifier& spec = import.specifiers[0].as_named();
    EXPECT_EQ(spec.local.sym, "_class_call_check");
    EXPECT_EQ(spec.local.ctxt, h.context());
    // The specifier renames: `_` is the exported name and `_class_call_check` the local one.
    EXPECT_EQ(spec.imported->as_ident().sym, "_");
    EXPECT_EQ(import.src->value, "@quarn/helpers/_/_class_call_check");
    EXPECT_FALSE(import.type_only);
    EXPECT_EQ(import.phase, ast::ImportPhase::Evaluation);
  });
}

// Inline copies are named in the helper context: hygiene can tell a user's
// binding of the same text apart from the helper.
TEST(InjectHelpers, InlineCopiesAreApartFromUserNames) {
  Compilation comp;
  Helpers h = new_helpers(false);
  // Once the prefix is gone both names have the text `_class_call_check`, so only their contexts
  // can differ.
  ast::Program program =
      testing::parse_program("var _class_call_check = 1; $H_class_call_check(a, b);", false);
  HELPERS.set(h, [&] {
    testing::simulate_requests(program, "$H_");
    InjectHelpers pass = inject_helpers(Mark::make());
    pass.visit_mut_program(program);
  });
  const ast::Vec<ast::Stmt>& body = program.as_script().body;
  // The inserted copy comes first, followed by the two statements of the input.
  ASSERT_EQ(body.size(), 3u);
  const ast::FnDecl& helper = body[0].as_decl().as_fn();
  const ast::VarDeclarator& user = body[1].as_decl().as_var()->decls[0];
  const ast::Ident& callee = body[2].as_expr().expr->as_call().callee.as_expr()->as_ident();
  EXPECT_EQ(helper.ident.sym, user.name.get_ident()->id.sym);
  EXPECT_EQ(helper.ident.ctxt, h.context());
  EXPECT_EQ(callee.ctxt, h.context());
  // The user's name keeps the empty context it was parsed with, because only identifiers with the
  // prefix are replaced.
  EXPECT_TRUE(user.name.get_ident()->id.ctxt.is_empty());
}

TEST(InjectHelpers, HelperContextOnlyWhenExternalImportsWereMade) {
  Compilation comp;
  Helpers ext = new_helpers(true);
  Helpers inl = new_helpers(false);
  // Each pass object records its own outcome, so the three situations use three of them.
  InjectHelpers a = inject_helpers(Mark::make());
  InjectHelpers b = inject_helpers(Mark::make());
  InjectHelpers c = inject_helpers(Mark::make());
  ast::Vec<ast::ModuleItem> items;
  // Nothing has been requested yet, so no context is recorded although the helpers are external.
  HELPERS.set(ext, [&] { inject_helpers_visit_mut_module(a, items); });
  EXPECT_FALSE(a.helper_ctxt().has_value());
  HELPERS.set(ext, [&] {
    request_helper_identity();
    inject_helpers_visit_mut_module(b, items);
  });
  // The same Helpers with one request: the pass now reports the context that the imported local
  // name carries.
  EXPECT_EQ(b.helper_ctxt(), ext.context());
  ast::Vec<ast::Stmt> stmts;
  HELPERS.set(inl, [&] {
    request_helper_identity();
    inject_helpers_visit_mut_script(c, stmts);
  });
  // A copy was inserted, as the single statement shows, yet an inline helper leaves no context to
  // report.
  EXPECT_FALSE(c.helper_ctxt().has_value());
  EXPECT_EQ(stmts.size(), 1u);
}

}  // namespace
}  // namespace quarn::helpers
