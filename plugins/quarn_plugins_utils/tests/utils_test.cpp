// The shared plugin utilities over parsed, resolved modules: the declaration
// index, the React component tests, identifier counting and lookup, and the
// removal of emptied statements.
#include <gtest/gtest.h>

#include "quarn/common/hygiene.h"
#include "quarn/common/source_map.h"
#include "quarn/ecma/ast/arena.h"
#include "quarn/ecma/ast/builder.h"
#include "quarn/ecma/codegen/codegen.h"
#include "quarn/ecma/parser/parser.h"
#include "quarn/ecma/transforms/base/resolver.h"
#include "quarn/plugins/utils/decl_index.h"
#include "quarn/plugins/utils/idents.h"
#include "quarn/plugins/utils/react.h"

namespace quarn::plugins {
namespace {

// One parsed and resolved module, alive for one test.
struct Parsed {
  Globals globals;
  // Members are built in order and destroyed in reverse: the globals must exist before they are
  // entered, and the arena and its scope must be there before the module and go after it.
  decltype(GLOBALS.enter(globals)) g = GLOBALS.enter(globals);
  ast::Arena arena;
  ast::ArenaScope scope{arena};
  std::shared_ptr<SourceMap> cm = std::make_shared<SourceMap>();
  ast::Module module;

  explicit Parsed(std::string_view code) {
    SourceFilePtr file = cm->new_source_file(
        std::make_shared<const FileName>(FileName::real("input.js")), std::string(code));
    EsSyntax es;
    es.jsx = true;
    std::vector<ecma::ParseError> errors;
    auto r =
        ecma::parse_file_as_module(*file, Syntax::make_es(es), EsVersion::EsNext, nullptr, errors);
    EXPECT_TRUE(r.is_ok()) << code;
    module = std::move(r).value();
    // Resolving must come before an index is built or identifiers are compared, because an id is a
    // symbol together with its syntax context.
    transforms::resolver(Mark::make(), Mark::make(), false).visit_mut_module(module);
  }
  // The initialiser of the top-level declarator named `name`.
  const ast::Expr* init(std::string_view name) const {
    // Items that are not plain statements, such as imports, are passed over. The tests dereference
    // the result at once, so the name has to exist in the source with an initialiser.
    for (const ast::ModuleItem& item : module.body) {
      const ast::Stmt* s = item.get_stmt();
      const ast::Decl* d = s ? s->get_decl() : nullptr;
      const ast::Box<ast::VarDecl>* v = d ? d->get_var() : nullptr;
      if (!v) continue;
      for (const ast::VarDeclarator& x : (*v)->decls)
        if (x.name.get_ident() && x.name.get_ident()->id.sym == name && x.init) return &**x.init;
    }
    ADD_FAILURE() << name;
    return nullptr;
  }
  // Finds class declarations; a class expression bound to a variable is reached through init
  // instead.
  const ast::Class* class_named(std::string_view name) const {
    for (const ast::ModuleItem& item : module.body) {
      const ast::Stmt* s = item.get_stmt();
      const ast::Decl* d = s ? s->get_decl() : nullptr;
      const ast::ClassDecl* c = d ? d->get_class() : nullptr;
      if (c && c->ident.sym == name) return &*c->class_;
    }
    ADD_FAILURE() << name;
    return nullptr;
  }
  std::string print() const {
    std::string out;
    codegen::CodegenConfig cfg;
    // Minified output has no layout, which keeps the expected strings short.
    cfg.minify = true;
    EXPECT_TRUE(
        codegen::print_program(cfg, cm.get(), nullptr, ast::Program(ast::clone(module)), out)
            .is_ok());
    return out;
  }
};

// Pins which declarations get a record. The second var A leaves A without an initialiser, while B
// keeps x from the exported declarator. Destructured a and b get none, nor does inner inside a
// declared function, yet cb inside a function passed to a call does. Assigning to C before its let
// still counts as reassignment, as does the flat pattern [E, F]; D.x = 1, D++ and the nested [[G]]
// do not.
TEST(DeclIndex, Records) {
  Parsed p(
      "var A = f(); var A; export var B = x; var B = y; const {a} = obj; const [b] = list;"
      "function outer() { function inner() {} } run(function () { function cb() {} });"
      "export default class Page extends Base {} C = other; let C = 1; D.x = 1; D++; let D;"
      "[E, F] = pair; [[G]] = x; let E, F, G;");
  DeclIndex index = collect_decl_index(p.module.body).value();
  // Goes by symbol alone and returns the first match, so the source must not bind a queried name
  // in two scopes that both get records.
  auto find = [&](std::string_view name) -> const DeclRecord* {
    for (const auto& [id, r] : index)
      if (id.sym == name) return &r;
    return nullptr;
  };
  // An assertion stops the test here, so the dereference below does not run on a null record.
  ASSERT_NE(find("A"), nullptr);
  EXPECT_EQ(find("A")->kind, DeclRecord::Kind::VarNoInit);
  ASSERT_EQ(find("B")->kind, DeclRecord::Kind::VarInit);
  EXPECT_TRUE(find("B")->init.get_ident()->sym == "x");
  EXPECT_EQ(find("a"), nullptr);
  EXPECT_EQ(find("b"), nullptr);
  EXPECT_EQ(find("outer")->kind, DeclRecord::Kind::Fn);
  EXPECT_EQ(find("inner"), nullptr);
  EXPECT_EQ(find("cb")->kind, DeclRecord::Kind::Fn);
  EXPECT_EQ(find("Page")->kind, DeclRecord::Kind::Class);
  EXPECT_TRUE(find("C")->reassigned);
  EXPECT_FALSE(find("D")->reassigned);
  EXPECT_TRUE(find("E")->reassigned);
  EXPECT_TRUE(find("F")->reassigned);
  EXPECT_FALSE(find("G")->reassigned);
}

// Each letter is one shape of component. The rows with no kind show the limits: e uses &&, which
// is not followed; g returns its element inside an if; i calls an arrow and not a declaration; k
// returns a variable local to its own body; q has a parenthesised callee; r calls a member named
// call.
TEST(React, ComponentKinds) {
  Parsed p(
      "const el = <div/>; function renderRow() { return <tr/>; } const rowArrow = () => <tr/>;"
      "const a = () => <div/>; const b = () => (<div/>); const c = () => cond ? <a/> : null;"
      "const d = () => [<li/>, <li/>]; const e = () => cond && <div/>; const f = () => null;"
      "const g = function () { if (x) { return <div/>; } return null; };"
      "const h = function () { return renderRow(); }; const i = () => rowArrow();"
      "const j = () => el; const k = () => { const el2 = <div/>; return el2; };"
      "const l = class extends Component {}; const m = class extends Base {};"
      "const n = () => React.createElement('div'); const o = () => document.createElement('div');"
      "const q = () => (React.createElement)('div');"
      "const r = () => React.createElement.call(null, 'div');"
      "const s = () => x = React.createElement('div');"
      "const t = () => (cond ? null : React.cloneElement(el));"
      "function loop() { return loop(); } const u = () => loop();");
  DeclIndex index = collect_decl_index(p.module.body).value();
  // The row for o is a component although its object is document, since the property name
  // createElement decides. The row for u calls a function that returns itself, and ends with no
  // kind when the depth limit is reached.
  const std::pair<const char*, std::optional<ComponentKind>> rows[] = {
      {"a", ComponentKind::FnComponent},
      {"b", ComponentKind::FnComponent},
      {"c", ComponentKind::FnComponent},
      {"d", ComponentKind::FnComponent},
      {"e", std::nullopt},
      {"f", std::nullopt},
      {"g", std::nullopt},
      {"h", ComponentKind::FnComponent},
      {"i", std::nullopt},
      {"j", ComponentKind::FnComponent},
      {"k", std::nullopt},
      {"l", ComponentKind::ClassComponent},
      {"m", std::nullopt},
      {"n", ComponentKind::FnComponent},
      {"o", ComponentKind::FnComponent},
      {"q", std::nullopt},
      {"r", std::nullopt},
      {"s", ComponentKind::FnComponent},
      {"t", ComponentKind::FnComponent},
      {"u", std::nullopt},
  };
  // The streamed name tells which row failed.
  for (auto [name, kind] : rows) EXPECT_EQ(component_kind(*p.init(name), &index), kind) << name;
  // Without an index identifiers and local calls yield nothing.
  EXPECT_EQ(component_kind(*p.init("h"), nullptr), std::nullopt);
  // The element held by el is out of reach here, because the returned identifier can't be traced
  // to its initialiser.
  EXPECT_EQ(component_kind(*p.init("j"), nullptr), std::nullopt);
}

// A2 passes because the object Foo is not compared. A5 and A6 fail since a parenthesised or called
// superclass is neither a member nor an identifier, and A8 fails because R is reassigned. A9 is
// followed through Mid and Base to PureComponent. A10 stops at E: its initialiser is a class
// expression whose direct superclass is Base, and that is not followed further. A11 runs into the
// cycle of L1 and L2.
TEST(React, Classes) {
  Parsed p(
      "class A1 extends React.Component {} class A2 extends Foo.PureComponent {}"
      "class A3 extends React['Component'] {} class A4 extends Component {}"
      "class A5 extends (Component) {} class A6 extends mixin(Component) {}"
      "const B = class extends Component {}; class A7 extends B {}"
      "let R = class extends Component {}; R = other; class A8 extends R {}"
      "class Base extends PureComponent {} class Mid extends Base {} class A9 extends Mid {}"
      "const E = class extends Base {}; class A10 extends E {}"
      "class L1 extends L2 {} class L2 extends L1 {} class A11 extends L1 {}");
  DeclIndex index = collect_decl_index(p.module.body).value();
  const std::pair<const char*, bool> rows[] = {
      {"A1", true}, {"A2", true},  {"A3", true}, {"A4", true},   {"A5", false},  {"A6", false},
      {"A7", true}, {"A8", false}, {"A9", true}, {"A10", false}, {"A11", false},
  };
  for (auto [name, expected] : rows)
    EXPECT_EQ(is_react_class(*p.class_named(name), &index), expected) << name;
  // A7 extends the variable B, which can't be resolved without an index.
  EXPECT_FALSE(is_react_class(*p.class_named("A7"), nullptr));
}

TEST(Idents, CountsFinderRebinder) {
  Parsed p(
      "import { a as b } from 'm'; import B from 'n'; import C from 'o';"
      "<Foo></Foo>; <Bar />; <Baz.Qux />; obj.b; ({ q: 1 }); ({ B }); f(x => x.React, React);");
  UsageCounter counter;
  counter.visit_module_items(p.module.body);
  // Adds up all ids that share the symbol, whatever their syntax contexts.
  auto count = [&](std::string_view name) {
    uint64_t n = 0;
    for (const auto& [id, c] : counter.counts)
      if (id.sym == name) n += c;
    return n;
  };
  // The opening and the closing tag each count. For the member name Baz.Qux the object counts and
  // the property does not.
  EXPECT_EQ(count("Foo"), 2u);
  EXPECT_EQ(count("Bar"), 1u);
  EXPECT_EQ(count("Baz"), 1u);
  EXPECT_EQ(count("Qux"), 0u);
  // The imported name a counts once although the local binding is b.
  EXPECT_EQ(count("a"), 1u);
  EXPECT_EQ(count("b"), 1u);  // obj.b is a property name
  // One use is the import, the other the shorthand property, which is a reference as well as a
  // key.
  EXPECT_EQ(count("B"), 2u);
  EXPECT_EQ(count("C"), 1u);
  EXPECT_EQ(count("q"), 0u);
  // The call to f must stay the last statement of the source, because it is found by position.
  const ast::Stmt& last = *p.module.body[p.module.body.size() - 1].get_stmt();
  const ast::Expr& call = *last.get_expr()->expr;
  const ast::Expr& react_arg = *call.get_call()->args[1].expr;
  ast::Id react = ast::to_id(*react_arg.get_ident());
  EXPECT_TRUE(expr_uses_ident(react, call));
  // The first argument is x => x.React, where React is a property name and not a reference.
  EXPECT_FALSE(expr_uses_ident(react, *call.get_call()->args[0].expr));
  // The same symbol under another syntax context is a different identifier.
  EXPECT_FALSE(expr_uses_ident(ast::Id{react.sym, SyntaxContext(react.ctxt.value + 1000)}, call));
  CtxtRebinder rebinder(ast::Id{Atom("React"), SyntaxContext(12345)});
  rebinder.visit_mut_module_items(p.module.body);
  // react_arg refers into the module, so it shows the context the rebinder wrote.
  EXPECT_EQ(react_arg.get_ident()->ctxt, SyntaxContext(12345));
}

TEST(Idents, InvalidStatementsGo) {
  Parsed p("a; b; c; function f() { x; y; } switch (k) { case 1: z; } if (t) w;");
  namespace b = ast::build;
  // Mark b, c, y, z and w, as a pass that took their expressions would.
  auto mark = [](ast::Stmt& s) { s.get_expr()->expr = b::expr_invalid(); };
  // The indexes follow the source: b and c are items 1 and 2, the function is 3, the switch 4 and
  // the if 5.
  mark(*p.module.body[1].get_stmt());
  mark(*p.module.body[2].get_stmt());
  ast::FnDecl& f = *p.module.body[3].get_stmt()->get_decl()->get_fn();
  mark(f.function->body->stmts[1]);
  mark(p.module.body[4].get_stmt()->get_switch()->cases[0].cons[0]);
  mark(*p.module.body[5].get_stmt()->get_if()->cons);
  remove_invalid_module_items(p.module);
  // Of six items b and c are gone, which moves the switch from index 4 to 2.
  ASSERT_EQ(p.module.body.size(), 4u);
  // The switch case and the single statement keep theirs.
  EXPECT_TRUE(
      p.module.body[2].get_stmt()->get_switch()->cases[0].cons[0].get_expr()->expr->is_invalid());
  // The switch and the if still hold invalid expressions, so they are dropped before printing.
  // What remains also shows that y was removed inside the function body.
  p.module.body.truncate(2);
  EXPECT_EQ(p.print(), "a;function f(){x}");
}

}  // namespace
}  // namespace quarn::plugins
