// Fast-refresh registration and hook signatures. Most rows ask for full
// signature texts, so that the keys can be read.
#include "support.h"

namespace quarn::transforms::react::testing {
namespace {

// Refresh needs `development` as well as its own option. With full signatures the key is printed
// as text such as `useState{(1)}` instead of a digest, so a failing row shows which hook differs.
const char kFull[] = R"({"development":true,"refresh":{"emitFullSignatures":true}})";

struct Row {
  const char* in;
  // Minified output. Signature handles `_s` are declared at the head of the module, while the `_c`
  // handles are declared and registered after its last statement. Assigning `_c` before its
  // declaration is valid because `var` is hoisted.
  const char* out;
};

// Compares code and failure only. Diagnostics are not checked against an expected list here,
// unlike in `compile_ok`, though the two runs inside `compile` must still report the same ones.
void check_rows(const std::vector<Row>& rows, const char* options = kFull) {
  for (const Row& r : rows) {
    Compiled c = compile(r.in, options, Kind::Module, "input.jsx", true);
    // Also catches a read-back mismatch, which the harness support reports through the same field.
    EXPECT_EQ(c.failure, "") << r.in;
    EXPECT_EQ(c.code, r.out) << r.in;
  }
}

// A function counts as a component when its name starts with an ASCII capital: `Foo` is
// registered, `foo` and the name starting with an accented capital are not, and neither are
// classes. A variable counts only as the sole declarator of its statement, so `const A = () => {},
// b = 1` is passed over. An arrow whose body is directly another arrow is skipped, but the same
// body in parentheses is accepted.
TEST(Refresh, Registration) {
  // Handles are numbered in order of registration: `_c` for the first, then `_c1`, `_c2`. Each is
  // assigned right after the statement that defines its component.
  check_rows({
      {"function Foo(){} function foo(){} function \xC3\x89"
       "a(){} class Bar{}",
       "function Foo(){}_c=Foo;function foo(){}function \xC3\x89"
       "a(){}class Bar{}var _c;"
       "$RefreshReg$(_c,\"Foo\");"},
      {"const A = () => {}, b = 1;", "const A=()=>{},b=1;"},
      {"const Foo = () => () => null; const Bar = () => (() => null); const Baz = function(){}; "
       "let Q = x; var W = () => 1",
       "const Foo=()=>()=>null;const Bar=()=>()=>null;_c=Bar;const Baz=function(){};_c1=Baz;let "
       "Q=x;var W=()=>1;_c2=W;var "
       "_c,_c1,_c2;$RefreshReg$(_c,\"Bar\");$RefreshReg$(_c1,\"Baz\");$RefreshReg$(_c2,\"W\");"},
      {"export const E = () => null; export function F() {} export default function G() {}",
       "export const E=()=>null;_c=E;export function F(){}_c1=F;export default function "
       "G(){}_c2=G;var "
       "_c,_c1,_c2;$RefreshReg$(_c,\"E\");$RefreshReg$(_c1,\"F\");$RefreshReg$(_c2,\"G\");"},
      {"export default Foo; export class K {} export default function () {}",
       "export default Foo;export class K{}export default function(){}"},
      {"let a = 1; a++;", "let a=1;a++;"},
  });
}

// Use as an element makes a binding a component whatever its case, so `foo` and even the tagged
// template `sty` are registered while the unused `other` is not. Values from `require`, `import()`
// or `_interop_require_default` stay out even when they are used that way.
TEST(Refresh, NamesUsedInJsx) {
  // In the last row the use in `jsx(Foo)` takes the place of the wrapper handling: only `Foo`
  // itself is registered, with no extra entry for the function inside `memo`, and only that inner
  // function is signed.
  check_rows({
      // Lowered JSX counts too: the first argument of jsx, jsxs, jsxDEV and
      // createElement calls.
      {"const foo = () => null; const sty = s``; const other = s``; x = jsx(foo); "
       "y = React.createElement(sty);",
       "const foo=()=>null;_c=foo;const sty=s``;_c1=sty;const "
       "other=s``;x=jsx(foo);y=React.createElement(sty);var "
       "_c,_c1;$RefreshReg$(_c,\"foo\");$RefreshReg$(_c1,\"sty\");"},
      {"const Foo = require('./foo'); const Bar = import('./bar'); "
       "const Baz = _interop_require_default(x); x = jsx(Foo); y = jsx(Bar); z = jsx(Baz);",
       "const Foo=require(\"./foo\");const Bar=import(\"./bar\");const Baz=_interop_require_default"
       "(x);x=jsx(Foo);y=jsx(Bar);z=jsx(Baz);"},
      {"const Foo = memo(() => { useState(1); }); x = jsx(Foo);",
       "var _s=$RefreshSig$();const Foo=memo(_s(()=>{_s();useState(1)},\"useState{(1)}\"));_c=Foo;"
       "x=jsx(Foo);var _c;$RefreshReg$(_c,\"Foo\");"},
  });
  // A JSX element's name, before the lowering.
  Compiled c = compile("const item = () => null; x = <item/>;", kFull);
  // `item` is lower case, so its registration can come only from its use as an element name. Just
  // that call is searched for, in unminified output, hence the space after the comma.
  EXPECT_NE(c.code.find("$RefreshReg$(_c, \"item\")"), std::string::npos) << c.code;
}

// Each layer of a wrapper chain is registered, from the inside out. For `memo(forwardRef(fn))` as
// the default export, `_c` is the function, named `%default%$memo$forwardRef`, `_c1` is the
// `forwardRef` result, named `%default%$memo`, and `_c2` is the whole, named `%default%`. When the
// function uses hooks, every layer is signed with the same key.
TEST(Refresh, WrapperChains) {
  // A chain must end in a function or a capitalised name: `memo(Bar)` registers only the outer
  // binding, while `memo(bar)` and an empty `memo()` register nothing. A callee that is itself a
  // call, as in `connect(a)(Bar)`, is not followed.
  check_rows({
      {"export default memo(() => { useState(1); });",
       "var _s=$RefreshSig$();export default "
       "_c1=_s(memo(_c=_s(()=>{_s();useState(1)},\"useState{(1)}\")),\"useState{(1)}\");var "
       "_c,_c1;$RefreshReg$(_c,\"%default%$memo\");$RefreshReg$(_c1,\"%default%\");"},
      {"export default memo(forwardRef(() => { useState(); }))",
       "var _s=$RefreshSig$();export default "
       "_c2=_s(memo(_c1=_s(forwardRef(_c=_s(()=>{_s();useState()},\"useState{}\")),\"useState{}\"))"
       ",\"useState{}\");var "
       "_c,_c1,_c2;$RefreshReg$(_c,\"%default%$memo$forwardRef\");$RefreshReg$(_c1,\"%default%$"
       "memo\");$RefreshReg$(_c2,\"%default%\");"},
      {"const Foo = memo(Bar); const G = memo(bar); const H = connect(a)(Bar);",
       "const Foo=memo(Bar);_c=Foo;const G=memo(bar);const H=connect(a)(Bar);var _c;$RefreshReg$("
       "_c,\"Foo\");"},
      {"const Foo = React.memo(function () {}); export const E = forwardRef(() => null);",
       "const Foo=React.memo(_c=function(){});_c1=Foo;export const "
       "E=forwardRef(_c2=()=>null);_c3=E;var "
       "_c,_c1,_c2,_c3;$RefreshReg$(_c,\"Foo$React.memo\");$RefreshReg$(_c1,\"Foo\");$RefreshReg$(_"
       "c2,\"E$forwardRef\");$RefreshReg$(_c3,\"E\");"},
      {"export default connect(a)(function () {})", "export default connect(a)(function(){});"},
      {"const Foo = memo(); export default memo();", "const Foo=memo();export default memo();"},
  });
}

// The key lists a function's own hooks, joined by line feeds, each as its name and then braces
// around the bound pattern and the argument that matters. That is the first argument for
// `useState` and the second for `useReducer`: `const [a] = useState(1)` gives `useState{[a](1)}`.
// A hook name is `use` followed by a capital letter, so `used`, `use3D` and `usefoo` are not
// hooks. A hook inside a braced `if` body is left out, one in an unbraced body is kept.
TEST(Refresh, Signatures) {
  // Named functions are signed by a separate statement after them, whereas an anonymous function
  // passed as an argument is wrapped in place. The handle of a nested function is declared inside
  // the enclosing body, so each run of the outer function makes a new one. An arrow with an
  // expression body gets a block, because `_s()` has to run before the hooks.
  check_rows({
      {"function A() { useState(1); } function B() { useEffect(); }",
       "var _s=$RefreshSig$(),_s1=$RefreshSig$();function "
       "A(){_s();useState(1)}_s(A,\"useState{(1)}\");_c=A;function "
       "B(){_s1();useEffect()}_s1(B,\"useEffect{}\");_c1=B;var "
       "_c,_c1;$RefreshReg$(_c,\"A\");$RefreshReg$(_c1,\"B\");"},
      {"function App() { if (x) { useState(1); } if (y) useState(2); }",
       "var _s=$RefreshSig$();function App(){_s();if(x){useState(1)}if(y)useState(2)}_s(App,\""
       "useState{(2)}\");_c=App;var _c;$RefreshReg$(_c,\"App\");"},
      {"function App() { function inner() { useState(1); } useEffect(); }",
       "var _s=$RefreshSig$();function App(){_s();var _s1=$RefreshSig$();function "
       "inner(){_s1();useState(1)}_s1(inner,\"useState{(1)}\");useEffect()}_s(App,\"useEffect{}\");"
       "_c=App;var _c;$RefreshReg$(_c,\"App\");"},
      {"function App() { const [a] = useState(1), b = f(), [c] = useState(2); }",
       "var _s=$RefreshSig$();function App(){_s();const[a]=useState(1),b=f(),[c]=useState(2)}_s("
       "App,\"useState{[a](1)}\\nuseState{[c](2)}\");_c=App;var _c;$RefreshReg$(_c,\"App\");"},
      {"function App() { use(); used(); use3D(); usefoo(); React.useState(); a.b.useFoo(); }",
       "var _s=$RefreshSig$();function App(){_s();use();used();use3D();usefoo();React.useState();a."
       "b.useFoo()}_s(App,\"useState{}\\nuseFoo{}\");_c=App;var _c;$RefreshReg$(_c,\"App\");"},
      {"function App() { useState(); useReducer(r); useReducer(r, init); useReducer(r, ...rest); "
       "const [s, set] = useState(...args); }",
       "var _s=$RefreshSig$();function App(){_s();useState();useReducer(r);useReducer(r,init);"
       "useReducer(r,...rest);const[s,set]=useState(...args)}_s(App,\"useState{}\\nuseReducer{}\\n"
       "useReducer{(init)}\\nuseReducer{(...rest)}\\nuseState{[s, set](...args)}\");_c=App;var _c;"
       "$RefreshReg$(_c,\"App\");"},
      // A hook nested in another hook's arguments comes first.
      {"function App() { f(useA(useB())); return useC(useD()); }",
       "var _s=$RefreshSig$();function App(){_s();f(useA(useB()));return useC(useD())}_s(App,\"useB"
       "{}\\nuseA{}\\nuseC{}\",true);_c=App;var _c;$RefreshReg$(_c,\"App\");"},
      {"const App = () => useState(0);",
       "var _s=$RefreshSig$();const App=()=>{_s();return useState(0)};_s(App,\"useState{(0)}\");_c="
       "App;var _c;$RefreshReg$(_c,\"App\");"},
      {"foo(() => { useState(); }); bar(function () { useState(); });",
       "var "
       "_s=$RefreshSig$(),_s1=$RefreshSig$();foo(_s(()=>{_s();useState()},\"useState{}\"));bar(_s1("
       "function(){_s1();useState()},\"useState{}\"));"},
      {"const App = function () { useState(); };",
       "var _s=$RefreshSig$();const App=function(){_s();useState()};_s(App,\"useState{}\");_c=App;"
       "var _c;$RefreshReg$(_c,\"App\");"},
      {"function useThing() { useState(); }",
       "var _s=$RefreshSig$();function useThing(){_s();useState()}_s(useThing,\"useState{}\");"},
      {"function App() { useState(); function Inner() { useEffect(); } }",
       "var _s=$RefreshSig$();function App(){_s();var _s1=$RefreshSig$();useState();function "
       "Inner(){_s1();useEffect()}_s1(Inner,\"useEffect{}\")}_s(App,\"useState{}\");_c=App;var "
       "_c;$RefreshReg$(_c,\"App\");"},
      {"function App() { x = () => 1; return 1; }",
       "function App(){x=()=>1;return 1}_c=App;var _c;"
       "$RefreshReg$(_c,\"App\");"},
  });
}

// Custom hooks add two arguments to the signature call. The third is true when some custom hook
// cannot be reached from the enclosing scopes, and the fourth is a function returning those that
// can. With `useFoo` imported and `store` unbound the call ends in `true` and `[useFoo]`; once
// `store` is imported it ends in `false` and `[store.useBar]`. Being a function, the list reads
// its bindings only when called.
TEST(Refresh, CustomHooksAndReset) {
  // A `@refresh reset` comment acts on the whole module, not on the function nearest to it: placed
  // inside the final array it still sets the third argument for both `App` and `B`.
  check_rows({
      {"import { useFoo } from 'x'; function App() { useFoo(); store.useBar(); }",
       "var _s=$RefreshSig$();import{useFoo}from\"x\";function App(){_s();useFoo();store.useBar()}"
       "_s(App,\"useFoo{}\\nuseBar{}\",true,function(){return[useFoo]});_c=App;var _c;"
       "$RefreshReg$(_c,\"App\");"},
      {"import * as store from 'x'; function App() { store.useBar(); }",
       "var _s=$RefreshSig$();import*as store from\"x\";function App(){_s();store.useBar()}_s(App,"
       "\"useBar{}\",false,function(){return[store.useBar]});_c=App;var _c;$RefreshReg$(_c,\"App\""
       ");"},
      {"function App() { useGlobalThing(); }",
       "var _s=$RefreshSig$();function "
       "App(){_s();useGlobalThing()}_s(App,\"useGlobalThing{}\",true)"
       ";_c=App;var _c;$RefreshReg$(_c,\"App\");"},
      // Custom hooks of an enclosing block are kept; those of the function's
      // own body are not among the enclosing scopes when its call is built.
      {"function Outer() { const useLocal = f; function App() { useLocal(); } useLocal(); }",
       "var _s=$RefreshSig$();function Outer(){_s();var _s1=$RefreshSig$();const "
       "useLocal=f;function "
       "App(){_s1();useLocal()}_s1(App,\"useLocal{}\",false,function(){return[useLocal]});useLocal("
       ")}_s(Outer,\"useLocal{}\",true);_c=Outer;var _c;$RefreshReg$(_c,\"Outer\");"},
      {"/* @refresh reset */ function App() { useState(); }",
       "/* @refresh reset */var _s=$RefreshSig$();function App(){_s();useState()}_s(App,\"useState{"
       "}\",true);_c=App;var _c;$RefreshReg$(_c,\"App\");"},
      // Leading at the end of a node (before its closing brace) or at the
      // start of any node.
      {"function App() { useState();\n/* @refresh reset */\n}",
       "var _s=$RefreshSig$();function App(){_s();useState();/* @refresh reset */}_s(App,\"useState"
       "{}\",true);_c=App;var _c;$RefreshReg$(_c,\"App\");"},
      {"function App() { useState(); } function B() { useEffect(); }\nx = [\n// @refresh reset\n1]",
       "var _s=$RefreshSig$(),_s1=$RefreshSig$();function "
       "App(){_s();useState()}_s(App,\"useState{}\",true);_c=App;function "
       "B(){_s1();useEffect()}_s1(B,\"useEffect{}\",true);_c1=B;x=[// @refresh reset\n1];var "
       "_c,_c1;$RefreshReg$(_c,\"App\");$RefreshReg$(_c1,\"B\");"},
      {"function App() { useState(); } // see @refresh reset (trailing, read nowhere)",
       "var _s=$RefreshSig$();function App(){_s();useState()}// see @refresh reset (trailing, read "
       "nowhere)\n_s(App,\"useState{}\");_c=App;var _c;$RefreshReg$(_c,\"App\");"},
  });
}

// By the rules shown above, the hashed text is `useState{[count, setCount](0)}`, a line feed and
// `useEffect{}`. Renaming a state variable or changing the initial value therefore changes the
// digest, while editing the effect's body does not.
TEST(Refresh, Digests) {
  // The key of the worked example: SHA-1 of the signature text, in Base64.
  check_rows({{"export default function App() { const [count, setCount] = useState(0); "
               "useEffect(() => {}); }",
               "var _s=$RefreshSig$();export default function App(){_s();const[count,setCount]="
               "useState(0);useEffect(()=>{})}_s(App,\"/xL7qdScToREtqzbt5GZ1kHtYjQ=\");_c=App;var "
               "_c;$RefreshReg$(_c,\"App\");"}},
             R"({"development":true,"refresh":true})");
}

TEST(Refresh, OptionsAndGates) {
  const char* code = "function App() { useState(); }";
  // Neither option is enough alone, and an explicit false wins over `development`. In each case
  // the code comes out without handles or registrations.
  for (const char* off : {R"({"refresh":true})", R"({"development":true})",
                          R"({"development":true,"refresh":false})"})
    EXPECT_EQ(compile_ok(code, off), "function App(){useState()}") << off;
  // Both options are on here, so the script kind alone is what keeps the pass from acting.
  EXPECT_EQ(compile_ok(code, R"({"development":true,"refresh":true})", Kind::Script),
            "function App(){useState()}");
  // The names stand verbatim as identifiers, so a member text reads back as
  // another tree.
  Compiled named = compile(code,
                           R"({"development":true,"refresh":{"refreshReg":"reg","refreshSig":)"
                           R"("window.sig","emitFullSignatures":true}})",
                           Kind::Module, "input.jsx", true, false);
  EXPECT_EQ(named.failure, "");
  // The configured names take the place of `$RefreshSig$` where the handle is created and of
  // `$RefreshReg$` in the registration. The `_s` and `_c` handles keep their usual names and
  // order.
  EXPECT_EQ(named.code,
            "var _s=window.sig();function App(){_s();useState()}_s(App,\"useState{}\");_c=App;var "
            "_c;reg(_c,\"App\");");
}

}  // namespace
}  // namespace quarn::transforms::react::testing
