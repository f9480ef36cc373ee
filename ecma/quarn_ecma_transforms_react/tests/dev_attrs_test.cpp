// Development `__source` and `__self` attributes, seen through the classic
// runtime (which keeps them as properties).
#include "passes.h"
#include "support.h"

namespace quarn::transforms::react::testing {
namespace {

const char kDev[] = R"({"development":true})";

std::string source(int line, int column, const char* file = "input.jsx") {
  return std::string("__source:{fileName:\"") + file + "\",lineNumber:" + std::to_string(line) +
         ",columnNumber:" + std::to_string(column) + "}";
}

TEST(DevAttrs, Table) {
  struct Case {
    const char* in;
    std::string out;
  } cases[] = {
      {"x=<a/>", "x=/*#__PURE__*/React.createElement(\"a\",{" + source(1, 3) + ",__self:this});"},
      {"\n\nx = <a/>",
       "x=/*#__PURE__*/React.createElement(\"a\",{" + source(3, 5) + ",__self:this});"},
      // A tab and characters of the Basic Multilingual Plane count one column,
      // others two.
      {"\tx=<a/>", "x=/*#__PURE__*/React.createElement(\"a\",{" + source(1, 4) + ",__self:this});"},
      {"x=[\"\xE2\x82\xAC\",<a/>]", "x=[\"\xE2\x82\xAC\",/*#__PURE__*/React.createElement(\"a\",{" +
                                        source(1, 8) + ",__self:this})];"},
      // The minified print spells a character beyond the BMP as an ES5 escape pair.
      {"x=[\"\xF0\x9F\x98\x80\",<a/>]",
       "x=[\"\\uD83D\\uDE00\",/*#__PURE__*/React.createElement(\"a\",{" + source(1, 9) +
           ",__self:this})];"},
      // Elements inside attribute values get __source but no __self.
      {"x=<A r={<B/>}/>",
       "x=/*#__PURE__*/React.createElement(A,{r:/*#__PURE__*/React."
       "createElement(B,{" +
           source(1, 9) + "})," + source(1, 3) + ",__self:this});"},
      {"x=<A>{<B/>}<C/></A>", "x=/*#__PURE__*/React.createElement(A,{" + source(1, 3) +
                                  ",__self:this},/*#__PURE__*/React.createElement(B,{" +
                                  source(1, 7) +
                                  ",__self:this}),/*#__PURE__*/React.createElement(C,{" +
                                  source(1, 12) + ",__self:this}));"},
      {"x=<><a/></>",
       "x=/*#__PURE__*/React.createElement(React.Fragment,null,/*#__PURE__*/React."
       "createElement(\"a\",{" +
           source(1, 5) + ",__self:this}));"},
      // Written attributes are kept: the lowering decides what a duplicate means.
      {"x=<a __source={s}/>",
       "x=/*#__PURE__*/React.createElement(\"a\",{__source:s," + source(1, 3) + ",__self:this});"},
  };
  for (const Case& c : cases) EXPECT_EQ(compile_ok(c.in, kDev), c.out) << c.in;
  EXPECT_EQ(compile_ok("x=<a/>", R"({"development":false})"),
            "x=/*#__PURE__*/React.createElement(\"a\",null);");
  Compiled named = compile("x=<a/>", kDev, Kind::Module, "src/App.jsx", true);
  EXPECT_EQ(named.code, "x=/*#__PURE__*/React.createElement(\"a\",{" + source(1, 3, "src/App.jsx") +
                            ",__self:this});");
}

TEST(DevAttrs, GeneratedElementsGetNoSource) {
  Globals globals;
  auto g = GLOBALS.enter(globals);
  ast::Arena arena;
  ast::ArenaScope scope(arena);
  auto cm = std::make_shared<SourceMap>();
  SourceFilePtr file = cm->new_source_file(std::make_shared<const FileName>(FileName::anon()),
                                           "<a r={<b/>}><c/></a>");
  EsSyntax es;
  es.jsx = true;
  std::vector<ecma::ParseError> errors;
  auto e = ecma::parse_file_as_expr(*file, Syntax::make_es(es), EsVersion::EsNext, nullptr, errors);
  ASSERT_TRUE(e.is_ok());
  ast::JSXElement& a = *e.value()->as_jsx_element();
  a.opening.span = Span();
  JsxSrc src(cm, true);
  src.visit_mut_expr(*e.value());
  JsxSelf self(true);
  self.visit_mut_expr(*e.value());
  // a: only __self; b (in a's attributes, not walked): nothing; c: both.
  ASSERT_EQ(a.opening.attrs.size(), 2u);
  EXPECT_EQ(a.opening.attrs[1].as_jsx_attr().name.as_ident().sym, "__self");
  ast::JSXElement& b = *a.opening.attrs[0]
                            .as_jsx_attr()
                            .value->as_jsx_expr_container()
                            .expr.as_expr()
                            ->as_jsx_element();
  EXPECT_EQ(b.opening.attrs.size(), 0u);
  EXPECT_EQ(a.children[0].as_jsx_element()->opening.attrs.size(), 2u);
}

}  // namespace
}  // namespace quarn::transforms::react::testing
