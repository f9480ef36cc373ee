// Pure annotations on calls of side-effect-free React and react-dom functions.
#include "passes.h"
#include "support.h"

namespace quarn::transforms::react::testing {
namespace {

// A call is marked by what its callee was imported as, not by how it is spelled: `m(Comp)` counts
// when `m` is react's `memo`, while a parameter named `memo` that shadows the import does not.
// Module and name must fit together, so `createPortal` taken from react stays plain although the
// one on the react-dom default import is marked. Bindings made by `require`, string-named imports,
// optional calls, `(0, memo)(C)` and `new memo(C)` are left alone as well.
TEST(PureAnnotations, Table) {
  struct Case {
    const char* in;
    // Compared with the minified print, so the spacing of the input does not matter and a mark
    // stands directly before its callee.
    const char* out;
  } cases[] = {
      {"import React from 'react'; x = React.memo(Comp)",
       "import React from\"react\";x=/*#__PURE__*/React.memo(Comp);"},
      {"import * as R from 'react'; x = R.createElement('div')",
       "import*as R from\"react\";x=/*#__PURE__*/R.createElement(\"div\");"},
      {"import { memo as m } from 'react'; x = m(Comp)",
       "import{memo as m}from\"react\";x=/*#__PURE__*/m(Comp);"},
      {"import { 'memo' as m } from 'react'; x = m(Comp)",
       "import{\"memo\" as m}from\"react\";x=m(Comp);"},
      {"import { default as R } from 'react'; x = R.forwardRef(f)",
       "import{default as R}from\"react\";x=/*#__PURE__*/R.forwardRef(f);"},
      {"import { Children } from 'react'; x = Children.map(a, f)",
       "import{Children}from\"react\";x=Children.map(a,f);"},
      {"import ReactDOM from 'react-dom'; x = ReactDOM.createPortal(a, b); ReactDOM.render(a, b)",
       "import ReactDOM from\"react-dom\";x=/*#__PURE__*/ReactDOM.createPortal(a,b);ReactDOM."
       "render(a,b);"},
      {"import { createPortal } from 'react'; x = createPortal(a, b)",
       "import{createPortal}from\"react\";x=createPortal(a,b);"},
      {"import { createRoot } from 'react-dom/client'; x = createRoot(a)",
       "import{createRoot}from\"react-dom/client\";x=createRoot(a);"},
      {"const React = require('react'); x = React.memo(Comp)",
       "const React=require(\"react\");x=React.memo(Comp);"},
      {"import { memo } from 'react'; x = memo?.(C); y = (0, memo)(C); z = new memo(C)",
       "import{memo}from\"react\";x=memo?.(C);y=(0,memo)(C);z=new memo(C);"},
      {"import { memo, forwardRef } from 'react'; x = memo(forwardRef(f))",
       "import{memo,forwardRef}from\"react\";x=/*#__PURE__*/memo(/*#__PURE__*/forwardRef(f));"},
      {"import { memo } from 'react'; function f(memo) { return memo(C); }",
       "import{memo}from\"react\";function f(memo){return memo(C)}"},
      {"import { lazy, createContext, createRef, cloneElement, isValidElement, createFactory } "
       "from 'react'; lazy(a); createContext(); createRef(); cloneElement(e); isValidElement(e); "
       "createFactory(t)",
       "import{lazy,createContext,createRef,cloneElement,isValidElement,createFactory}from\"react\""
       ";/*#__PURE__*/lazy(a);/*#__PURE__*/createContext();/*#__PURE__*/createRef();/*#__PURE__*/"
       "cloneElement(e);/*#__PURE__*/isValidElement(e);/*#__PURE__*/createFactory(t);"},
      {"import React from 'react'; x = React.useState(0); y = React.a.memo(C)",
       "import React from\"react\";x=React.useState(0);y=React.a.memo(C);"},
      {"import React from 'react'; x = /*#__PURE__*/ React.memo(C)",
       "import React from\"react\";x=/*#__PURE__*/React.memo(C);"},
      // An annotation after the `;` before, on its line, is the call's already.
      {"import React from 'react'; x; /*#__PURE__*/ React.memo(C); y; /* a */ React.memo(C)",
       "import React from\"react\";x;/*#__PURE__*/React.memo(C);y;/* a *//*#__PURE__*/React."
       "memo(C);"},
      {"import React from 'react'; x; /*@__PURE__*/ React.memo(C); if (a) { y; /*#__PURE__*/ "
       "React.createRef() }",
       "import React from\"react\";x;/*@__PURE__*/React.memo(C);if(a){y;/*#__PURE__*/React."
       "createRef()}"},
      // The JSX lowering's own calls through the imported pragma binding.
      {"import React from 'react'; x = <a/>",
       "import React from\"react\";x=/*#__PURE__*/React.createElement(\"a\",null);"},
  };
  // Every row is compiled twice, the second time with the parser's JSX starts, and both runs must
  // agree. Rows without JSX therefore also check that skipping by those starts does not lose an
  // annotation.
  for (const Case& c : cases) EXPECT_EQ(compile_ok(c.in), c.out) << c.in;
  // A script cannot hold import declarations, so there is no imported binding to match and
  // destructuring a global `React` marks nothing.
  EXPECT_EQ(compile_ok("const { memo } = React; x = memo(C)", "{}", Kind::Script),
            "const{memo}=React;x=memo(C);");
}

// The annotations are added by the JSX walk, before the runtime imports exist: a call that starts
// the first statement after the directives is annotated as if the imports had been put before it
// during the walk.
TEST(PureAnnotations, BesideRuntimeImports) {
  // The rows differ in what stands between the directive and the call. With JSX present and
  // `memo(C)` first, its written annotation shows up twice, before the inserted import and before
  // the call. Without JSX no import is inserted and it is printed once, and with `x;` in front the
  // call is no longer first, so it is printed once too. A key after a spread switches the import
  // from `jsx` to `createElement`.
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"'use client'; /*#__PURE__*/ memo(C);\nimport {memo} from 'react'; x = <a/>;",
       "\"use client\";/*#__PURE__*/import{jsx as _jsx}from\"react/jsx-runtime\";/*#__PURE__*/"
       "memo(C);import{memo}from\"react\";x=/*#__PURE__*/_jsx(\"a\",{});"},
      {"'use client'; /*#__PURE__*/ memo(C);\nimport {memo} from 'react'; x = 1;",
       "\"use client\";/*#__PURE__*/memo(C);import{memo}from\"react\";x=1;"},
      {"'use client'; x; /*#__PURE__*/ memo(C);\nimport {memo} from 'react'; x = <a/>;",
       "\"use client\";import{jsx as _jsx}from\"react/jsx-runtime\";x;/*#__PURE__*/memo(C);"
       "import{memo}from\"react\";x=/*#__PURE__*/_jsx(\"a\",{});"},
      {"'use client'; memo(C); import {memo} from 'react'; x = <a key={memo(a)}/>;",
       "\"use client\";import{jsx as _jsx}from\"react/jsx-runtime\";/*#__PURE__*/memo(C);import{"
       "memo}from\"react\";x=/*#__PURE__*/_jsx(\"a\",{},/*#__PURE__*/memo(a));"},
      {"'use client'; /*#__PURE__*/ memo(C); import {memo} from 'react'; x = <a {...p} key='k'/>;",
       "\"use client\";/*#__PURE__*/import{createElement as "
       "_createElement}from\"react\";/*#__PURE__*/"
       "memo(C);import{memo}from\"react\";x=/*#__PURE__*/_createElement(\"a\",{...p,key:\"k\"});"},
  };
  // The automatic runtime is what inserts an import. Under the default options used above, `<a/>`
  // becomes a call on the user's own `React` binding and nothing is inserted.
  for (const Case& c : cases)
    EXPECT_EQ(compile_ok(c.in, R"({"runtime":"automatic"})"), c.out) << c.in;
}

// Comments are stored by byte position, so a call without one has nowhere to hang its annotation.
// The pass must first give such a call a position and then record the flag under it.
TEST(PureAnnotations, GeneratedCallGetsAPositionOfItsOwn) {
  Globals globals;
  auto g = GLOBALS.enter(globals);
  ast::Arena arena;
  ast::ArenaScope scope(arena);
  auto cm = std::make_shared<SourceMap>();
  SourceFilePtr file = cm->new_source_file(std::make_shared<const FileName>(FileName::anon()),
                                           "import { memo } from 'react'; x = memo(C);");
  // One comment store goes through the parser, the pass and the printer. The annotation is never
  // part of the tree, so the printer finds it only through this shared object.
  SingleThreadedComments comments;
  std::vector<ecma::ParseError> errors;
  auto m =
      ecma::parse_file_as_module(*file, Syntax::make_es({}), EsVersion::EsNext, &comments, errors);
  ASSERT_TRUE(m.is_ok());
  ast::Program program(std::move(m).value());
  // Names are resolved before the pass runs, since it has to tell the imported `memo` from any
  // other binding of that name.
  resolver(Mark::make(), Mark::make(), false).visit_mut_program(program);
  // Statement 0 is the import and statement 1 is `x = memo(C)`. The reference is kept because the
  // pass changes the call in place and its span is read again afterwards.
  ast::CallExpr& call =
      program.as_module().body[1].as_stmt().as_expr().expr->as_assign().right->as_call();
  // Drops the parsed position, leaving the call as a transform would build it.
  call.span = Span();
  PureAnnotations pure(comments);
  pure.visit_mut_program(program);
  EXPECT_TRUE(call.span.lo.is_reserved());
  // The flag has to sit under exactly the position now held by the call, or the printer would not
  // come across it.
  EXPECT_TRUE(comments.has_flag(call.span.lo, "PURE"));
  std::string out;
  ASSERT_TRUE(codegen::print_program({}, cm.get(), &comments, program, out).is_ok());
  // The default printer settings do not minify, hence the spaces around `=` and after the comment,
  // unlike the rows of the first test.
  EXPECT_NE(out.find("x = /*#__PURE__*/ memo(C)"), std::string::npos) << out;
}

// The lookup takes the module and the exported name as a pair and respects case: `memo` belongs to
// react but not to react-dom, and `Memo` to neither.
TEST(PureAnnotations, Callees) {
  EXPECT_TRUE(is_pure_react_callee("react", "memo"));
  EXPECT_TRUE(is_pure_react_callee("react-dom", "createPortal"));
  EXPECT_FALSE(is_pure_react_callee("react-dom", "memo"));
  EXPECT_FALSE(is_pure_react_callee("react", "Memo"));
  EXPECT_FALSE(is_pure_react_callee("react", "useState"));
}

}  // namespace
}  // namespace quarn::transforms::react::testing
