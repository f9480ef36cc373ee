// Display names of class components made by createReactClass or
// React.createClass.
#include "support.h"

namespace quarn::transforms::react::testing {
namespace {

// The name comes from what the class is bound to: the declared variable, the last property of a
// member target (`module.exports` gives "exports") or the key of the enclosing property. In `a = b
// = ...` the innermost target wins, so the name is "b". A default export has no binding and gets
// "input", the file name without its extension. A computed member target, a compound assignment
// and a destructuring pattern yield no name, so those rows expect the call unchanged.
TEST(DisplayName, Table) {
  // A property key is reused as the value in its own kind: the key `1` gives `displayName:1` and
  // `[k]` gives the identifier `k`. A computed `['displayName']` does not count as an existing
  // name, so that row expects a second one to be appended. The argument must be an object literal;
  // with a nested factory call the outer one has none, and only the inner object gets the name.
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"var Foo = React.createClass({ render() { return null; } })",
       "var Foo=React.createClass({render(){return null},displayName:\"Foo\"});"},
      {"var Foo = createReactClass({})", "var Foo=createReactClass({displayName:\"Foo\"});"},
      // Already named: by key, string key, getter, method or shorthand.
      {"var Foo = createReactClass({ displayName: 'Bar' })",
       "var Foo=createReactClass({displayName:\"Bar\"});"},
      {"var Foo = createReactClass({ 'displayName': 'Bar' })",
       "var Foo=createReactClass({\"displayName\":\"Bar\"});"},
      {"var Foo = createReactClass({ get displayName() {} })",
       "var Foo=createReactClass({get displayName(){}});"},
      {"var Foo = createReactClass({ displayName() {} })",
       "var Foo=createReactClass({displayName(){}});"},
      {"var Foo = createReactClass({ displayName })", "var Foo=createReactClass({displayName});"},
      {"var Foo = createReactClass({ ['displayName']: 1 })",
       "var Foo=createReactClass({[\"displayName\"]:1,displayName:\"Foo\"});"},
      {"var Foo = React.createClass(options)", "var Foo=React.createClass(options);"},
      {"var Foo = React.createClass()", "var Foo=React.createClass();"},
      {"Foo = React.createClass({})", "Foo=React.createClass({displayName:\"Foo\"});"},
      {"this.Foo = React.createClass({})", "this.Foo=React.createClass({displayName:\"Foo\"});"},
      {"exports.Foo = React.createClass({})",
       "exports.Foo=React.createClass({displayName:\"Foo\"});"},
      {"module.exports = React.createClass({})",
       "module.exports=React.createClass({displayName:\"exports\"});"},
      {"a[b] = React.createClass({})", "a[b]=React.createClass({});"},
      {"a += React.createClass({})", "a+=React.createClass({});"},
      {"var { a } = React.createClass({})", "var{a}=React.createClass({});"},
      {"a = b = React.createClass({})", "a=b=React.createClass({displayName:\"b\"});"},
      {"export default React.createClass({})",
       "export default React.createClass({displayName:\"input\"});"},
      {"x = { Foo: React.createClass({}) }", "x={Foo:React.createClass({displayName:\"Foo\"})};"},
      {"x = { 'foo-bar': React.createClass({}) }",
       "x={\"foo-bar\":React.createClass({displayName:\"foo-bar\"})};"},
      {"x = { 1: React.createClass({}) }", "x={1:React.createClass({displayName:1})};"},
      {"x = { [k]: React.createClass({}) }", "x={[k]:React.createClass({displayName:k})};"},
      {"x = { 10n: React.createClass({}) }", "x={10n:React.createClass({displayName:10n})};"},
      {"export default { Foo: React.createClass({}) }",
       "export default{Foo:React.createClass({displayName:\"Foo\"})};"},
      // The declarator's search does not enter object or array literals.
      {"var x = { Foo: React.createClass({}) }", "var x={Foo:React.createClass({})};"},
      {"var x = [React.createClass({})]", "var x=[React.createClass({})];"},
      // It enters function bodies, and the pass does not walk declarators itself.
      {"var A = function () { var B = React.createClass({}); }",
       "var A=function(){var B=React.createClass({displayName:\"A\"})};"},
      {"function f() { var B = React.createClass({}); }",
       "function f(){var B=React.createClass({displayName:\"B\"})}"},
      {"var A = createReactClass(createReactClass({}))",
       "var A=createReactClass(createReactClass({displayName:\"A\"}));"},
      {"var Foo = R.createClass({})", "var Foo=R.createClass({});"},
      {"var Foo = React.createClass?.({})", "var Foo=React.createClass?.({});"},
      {"var Foo = React['createClass']({})", "var Foo=React[\"createClass\"]({});"},
      {"var Foo", "var Foo;"},
  };
  // The rows share this one assertion, so the streamed source is what tells which of them failed.
  for (const Case& c : cases) EXPECT_EQ(compile_ok(c.in), c.out) << c.in;
}

// Factory calls that sit among JSX, or that the lowering itself makes.
TEST(DisplayName, AfterJsxLowering) {
  // In the classic output the child is a plain call argument, where the declarator's search can
  // reach it. The name it puts there is the declarator's `A`, although the nearer assignment
  // target is `x`.
  struct Case {
    const char* in;
    const char* react;
    const char* out;
  } cases[] = {
      {"var A = <div>{(x = createReactClass({}))}</div>", "{\"runtime\":\"classic\"}",
       "var "
       "A=/*#__PURE__*/React.createElement(\"div\",null,x=createReactClass({displayName:\"A\"}));"},
      {"var A = f(<b/>, createReactClass({}))", "{\"runtime\":\"automatic\"}",
       "import{jsx as _jsx}from\"react/jsx-runtime\";var "
       "A=f(/*#__PURE__*/_jsx(\"b\",{}),createReactClass({displayName:\"A\"}));"},
      // A call the lowering makes has the element's name first, never an object.
      {"var A = <b/>", "{\"runtime\":\"classic\",\"pragma\":\"createReactClass\"}",
       "var A=/*#__PURE__*/createReactClass(\"b\",null);"},
  };
  for (const Case& c : cases) EXPECT_EQ(compile_ok(c.in, c.react), c.out) << c.in;
}

}  // namespace
}  // namespace quarn::transforms::react::testing
