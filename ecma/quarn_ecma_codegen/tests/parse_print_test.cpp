// Source -> parse -> print, readable and minified, for the forms whose
// spacing, escaping and parentheses matter.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "quarn/common/comments.h"
#include "quarn/common/file_name.h"
#include "quarn/common/source_map.h"
#include "quarn/ecma/ast/arena.h"
#include "quarn/ecma/codegen/codegen.h"
#include "quarn/ecma/codegen/text_writer.h"
#include "quarn/ecma/parser/parser.h"

namespace quarn::codegen {
namespace {

// Parses short sources, prints them and compares the exact text with what is expected, readable
// and minified. The table tests hand rows to check_all, which runs round_trip twice on each row,
// the second time with minify switched on. The later tests print one tree through print_program
// and through emit_program behind different TextWriter objects, and compare text, source-map
// entries or the positions seen. Each run has its own arena, source map and comment store, so no
// state passes from one run to the next. In each run the arena scope is opened before parsing and
// stays open until the tree has been printed.
struct Case {
  const char* src;
  const char* readable;
  const char* minified;
};

// JSX is on for all callers that take the default, so a "<" where an operand is expected begins an
// element, and `with { type: 'json' }` parses after an import. Tests of TypeScript forms pass
// their own Syntax instead.
Syntax es_syntax() {
  EsSyntax es;
  es.jsx = true;
  es.import_attributes = true;
  return Syntax::make_es(es);
}

// Failures come back as text in angle brackets instead of as assertions, so the EXPECT_EQ in the
// caller shows the parser's or printer's message beside the source. With `with_comments` false,
// both the parser and the printer get a null comment store.
std::string round_trip(const char* src, CodegenConfig cfg, bool with_comments = true,
                       Syntax syntax = es_syntax()) {
  ast::Arena arena;
  // Declared before `program`, so by the reverse order of destruction the tree is gone before the
  // scope closes and the arena is freed.
  ast::ArenaScope scope(arena);
  SourceMap cm;
  auto file = cm.new_source_file(std::make_shared<const FileName>(FileName::anon()), src);
  SingleThreadedComments comments;
  std::vector<ecma::ParseError> errors;
  auto program = ecma::parse_file_as_program(*file, syntax, EsVersion::EsNext,
                                             with_comments ? &comments : nullptr, errors);
  if (!program.is_ok()) return "<parse error " + program.error().debug() + ">";
  // The parser can return a program and still have recorded errors on the way. Such a program is
  // not printed, and the first recorded error is the result.
  if (!errors.empty()) return "<error " + errors[0].debug() + ">";
  std::string out;
  // The store the parser filled is the one the printer reads, so comments find their places by
  // positions from the same source map.
  auto r = print_program(cfg, &cm, with_comments ? &comments : nullptr, *program, out);
  if (!r.is_ok()) return "<emit error " + r.error().message + ">";
  return out;
}

// Only `minify` differs between the two prints of a row; other options in `base`, such as the
// target or `ascii_only`, hold for both. The checks are EXPECT, so one wrong row does not hide the
// rows after it, and the streamed source tells which row failed.
void check_all(const std::vector<Case>& cases, CodegenConfig base = {},
               Syntax syntax = es_syntax()) {
  for (const Case& c : cases) {
    CodegenConfig min = base;
    min.minify = true;
    EXPECT_EQ(round_trip(c.src, base, true, syntax), c.readable) << c.src;
    EXPECT_EQ(round_trip(c.src, min, true, syntax), c.minified) << c.src;
  }
}

TEST(ParsePrint, Expressions) {
  // Many minified spaces keep tokens apart. `a- -b` without its space would read as `a--b`, `a--
  // >b` would contain `-->`, and `a< !--b` would contain `<!--`, the marks of HTML-like comments.
  // `new A()` loses its empty list when it stands alone, but `new A().b` keeps it, since `new A.b`
  // would construct `A.b`. In `1..toString()` the first dot belongs to the number.
  check_all({
      {"a - -b; a + +b; a - --b; a + ++b; a - -1;",
       "a - -b;\na + +b;\na - --b;\na + ++b;\na - -1;\n", "a- -b;a+ +b;a- --b;a+ ++b;a- -1;"},
      {"a-- > b; a-- >> b; a-- + b; a++ > b;", "a-- > b;\na-- >> b;\na-- + b;\na++ > b;\n",
       "a-- >b;a-- >>b;a--+b;a++>b;"},
      {"a < !--b; a << !--b;", "a < !--b;\na << !--b;\n", "a< !--b;a<< !--b;"},
      {"a[0] in b; this in b; a in [b]; 'a' instanceof b;",
       "a[0] in b;\nthis in b;\na in [\n    b\n];\n'a' instanceof b;\n",
       "a[0]in b;this in b;a in[b];\"a\"instanceof b;"},
      {"typeof a; typeof (a); void 0; delete a.b; !!a; ~a;",
       "typeof a;\ntypeof (a);\nvoid 0;\ndelete a.b;\n!!a;\n~a;\n",
       "typeof a;typeof(a);void 0;delete a.b;!!a;~a;"},
      {"new A(); new A()(); new A().b; new A;", "new A();\nnew A()();\nnew A().b;\nnew A;\n",
       "new A;new A()();new A().b;new A;"},
      {"1..toString(); 1.5.x; 1e3.x; 1[x];", "1..toString();\n1.5.x;\n1e3.x;\n1[x];\n",
       "1..toString();1.5.x;1e3.x;1[x];"},
      {"x = a ? b : c, d;", "x = a ? b : c, d;\n", "x=a?b:c,d;"},
      {"f = async (a, b) => a; g = async a => a; h = (a = 1) => a;",
       "f = async (a, b)=>a;\ng = async (a)=>a;\nh = (a = 1)=>a;\n",
       "f=async(a,b)=>a;g=async a=>a;h=(a=1)=>a;"},
      {"function* g() { yield* a; yield a; yield [a]; yield {}; }",
       "function* g() {\n    yield* a;\n    yield a;\n    yield [\n        a\n    ];\n    yield "
       "{};\n}\n",
       "function*g(){yield*a;yield a;yield[a];yield{}}"},
      {"async function f() { await (a); }", "async function f() {\n    await (a);\n}\n",
       "async function f(){await (a)}"},
      {"import.meta; function f() { new.target; }",
       "import.meta;\nfunction f() {\n    new.target;\n}\n",
       "import.meta;function f(){new.target}"},
      {"[a, , b, ,];", "[\n    a,\n    ,\n    b,\n    , \n];\n", "[a,,b,,];"},
      {"x = {a: 1, b, ...c, get d() {}, set e(v) {}, f() {}, async *g() {}, [h]: 2, 'i': 3};",
       "x = {\n    a: 1,\n    b,\n    ...c,\n    get d () {},\n    set e (v){},\n    f () {},\n"
       "    async *g () {},\n    [h]: 2,\n    'i': 3\n};\n",
       "x={a:1,b,...c,get d(){},set e(v){},f(){},async *g(){},[h]:2,\"i\":3};"},
      {"x = {get 'a'() {}, get [b]() {}, get 1() {}};",
       "x = {\n    get 'a' () {},\n    get [b] () {},\n    get 1 () {}\n};\n",
       "x={get\"a\"(){},get[b](){},get 1(){}};"},
      {"t = `a${b}c`; tag`x\\ny${z}`;", "t = `a${b}c`;\ntag`x\\ny${z}`;\n",
       "t=`a${b}c`;tag`x\\ny${z}`;"},
  });
}

TEST(ParsePrint, Literals) {
  // Readable output keeps each literal as written; minified output takes a shorter form.
  // 1099511627775 has 13 characters and 0xffffffffff has 12, so hex wins. 10000000000000000n has
  // 17 digits against 16 characters in hex, while 9999999999999999n has 16 either way and stays
  // decimal. The directive 'use\x20strict' keeps its escape even when minified: with a plain space
  // it would turn on strict mode.
  check_all({
      {"'a'; \"b\"; 'it\\'s'; \"\\u00e9\";", "'a';\n\"b\";\n'it\\'s';\n\"\\u00e9\";\n",
       "\"a\";\"b\";\"it's\";\"\xC3\xA9\";"},
      {"'use\\x20strict'; a;", "'use\\x20strict';\na;\n", "'use\\x20strict';a;"},
      {"0x1F; 1_000; 0b101; .5; 1e21; 1000000; 0.000001; 1099511627775;",
       "0x1F;\n1_000;\n0b101;\n.5;\n1e21;\n1000000;\n0.000001;\n1099511627775;\n",
       "31;1e3;5;.5;1e21;1e6;1e-6;0xffffffffff;"},
      {"10000000000000000n; 9999999999999999n; 1_0n;",
       "10000000000000000n;\n9999999999999999n;\n1_0n;\n",
       "0x2386f26fc10000n;9999999999999999n;10n;"},
      {"/a\\/b/gi.test(x);", "/a\\/b/gi.test(x);\n", "/a\\/b/gi.test(x);"},
  });
  CodegenConfig es5;
  es5.target = EsVersion::Es5;
  check_all({{"0b101; 1_000; '\xF0\x9F\x98\x80';", "5;\n1000;\n'\xF0\x9F\x98\x80';\n",
              "5;1e3;\"\\uD83D\\uDE00\";"}},
            es5);
  // With `ascii_only` the name is escaped in place, while the object key turns into a quoted
  // string. The string literal can no longer be copied from the source, so it comes out in double
  // quotes even in readable output.
  CodegenConfig ascii;
  ascii.ascii_only = true;
  check_all({{"caf\xC3\xA9 = '\xE4\xB8\xAD'; x = {caf\xC3\xA9: 1};",
              "caf\\u00e9 = \"\\u4E2D\";\nx = {\n    \"caf\\xe9\": 1\n};\n",
              "caf\\u00e9=\"\\u4E2D\";x={\"caf\\xe9\":1};"}},
            ascii);
}

TEST(ParsePrint, Statements) {
  // A minified keyword keeps its space only where the next character could join it: `return"x"`
  // but `return 1`. The last semicolon in a block goes, as in `continue l}`. The empty statement
  // in `a; ; b` stays in readable output but merges with the semicolon before it when minified. No
  // semicolon follows `do x;while(a)`, because the grammar supplies one after the closing
  // parenthesis.
  check_all({
      {"if (a) b; else c;", "if (a) b;\nelse c;\n", "if(a)b;else c;"},
      {"if (a) {} else if (b) {}", "if (a) {} else if (b) {}\n", "if(a){}else if(b){}"},
      {"do {} while (a); do x; while (a)", "do {}while (a)\ndo x;\nwhile (a)\n",
       "do{}while(a)do x;while(a)"},
      {"for (;;); for (var i = 0; i < n; i++) {}", "for(;;);\nfor(var i = 0; i < n; i++){}\n",
       "for(;;);for(var i=0;i<n;i++){}"},
      {"for (const [a] of b); for await (x of y); for (k in {});",
       "for (const [a] of b);\nfor await (x of y);\nfor(k in {});\n",
       "for(const[a]of b);for await(x of y);for(k in{});"},
      {"switch (x) { case 1: a(); break; default: }",
       "switch(x){\n    case 1:\n        a();\n        break;\n    default:\n}\n",
       "switch(x){case 1:a();break;default:}"},
      {"try {} catch {} try {} catch (e) {} finally {}",
       "try {} catch  {}\ntry {} catch (e) {} finally{}\n", "try{}catch{}try{}catch(e){}finally{}"},
      {"l: for (;;) { break l; continue l; }", "l: for(;;){\n    break l;\n    continue l;\n}\n",
       "l:for(;;){break l;continue l}"},
      {"function f() { return 'x'; } function g() { return 1; }",
       "function f() {\n    return 'x';\n}\nfunction g() {\n    return 1;\n}\n",
       "function f(){return\"x\"}function g(){return 1}"},
      {"with (a) b;", "with (a)b;\n", "with(a)b;"},
      {"throw new Error(a);", "throw new Error(a);\n", "throw new Error(a);"},
      {"var [a, b] = c, {d, e: f = 1, ...g} = h;", "var [a, b] = c, { d, e: f = 1, ...g } = h;\n",
       "var[a,b]=c,{d,e:f=1,...g}=h;"},
      {"a; ; b", "a;\n;\nb;\n", "a;b;"},
  });
}

TEST(ParsePrint, FunctionsAndClasses) {
  // The parentheses here carry meaning. A statement that begins with `function` is a declaration,
  // so the function expressions must stay wrapped. A field initializer and an `extends` clause do
  // not accept a bare comma expression, so `(a, b)` keeps its pair. The semicolon after `#p = 1`
  // remains when minified, because `static` would otherwise follow the value directly.
  check_all({
      {"(function () {}); (function* () {}); (function* g() {});",
       "(function() {});\n(function*() {});\n(function* g() {});\n",
       "(function(){});(function*(){});(function* g(){});"},
      {"class A extends B { constructor(a) { super(a); } static *g() {} static async h() {} "
       "static get x() {} static 'y'() {} #p = 1; static { } m = (a, b); }",
       "class A extends B {\n    constructor(a){\n        super(a);\n    }\n    static *g() {}\n"
       "    static async h() {}\n    static get x() {}\n    static 'y'() {}\n    #p = 1;\n"
       "    static{}\n    m = (a, b);\n}\n",
       "class A extends B{constructor(a){super(a)}static*g(){}static async h(){}static get x(){}"
       "static\"y\"(){}#p=1;static{}m=(a,b)}"},
      {"x = class extends (a, b) {};", "x = class extends (a, b) {\n};\n",
       "x=class extends(a,b){};"},
      {"class A { get [k]() {} set 'v'(x) {} }",
       "class A {\n    get [k]() {}\n    set 'v'(x) {}\n}\n", "class A{get[k](){}set\"v\"(x){}}"},
  });
}

TEST(ParsePrint, Modules) {
  // Quotes, braces and `*` separate tokens by themselves, which is why `from"m"` and `}from` need
  // no space while `ns from` does. `export default (a, b)` keeps its parentheses, since the form
  // takes a single assignment expression and a bare comma would end it.
  check_all({
      {"import d, * as ns from 'm';", "import d, * as ns from 'm';\n",
       "import d,*as ns from\"m\";"},
      {"import d, {a as b, c} from 'm'; import 'n';",
       "import d, { a as b, c } from 'm';\nimport 'n';\n",
       "import d,{a as b,c}from\"m\";import\"n\";"},
      {"export {a as 'x y', b}; export * from 'm'; export * as ns from 'm';",
       "export { a as 'x y', b };\nexport * from 'm';\nexport * as ns from 'm';\n",
       "export{a as \"x y\",b};export*from\"m\";export*as ns from\"m\";"},
      {"export default function () {} export const x = 1;",
       "export default function() {}\nexport const x = 1;\n",
       "export default function(){}export const x=1;"},
      {"export default (a, b);", "export default (a, b);\n", "export default(a,b);"},
      {"import x from 'm' with { type: 'json' };",
       "import x from 'm' with {\n    type: 'json'\n};\n",
       "import x from\"m\"with{type:\"json\"};"},
      {"export { a, }", "export { a,  };\n", "export{a,};"},
      {"export { a, };", "export { a };\n", "export{a};"},
      {"import { a, } from 'm';", "import { a } from 'm';\n", "import{a}from\"m\";"},
  });
  // The option changes only the printed keyword. The source still says `with`, and the attributes
  // print the same way as in the row above that uses `with`.
  CodegenConfig assert_cfg;
  assert_cfg.emit_assert_for_import_attributes = true;
  check_all({{"export * from 'm' with { type: 'json' };",
              "export * from 'm' assert {\n    type: 'json'\n};\n",
              "export*from\"m\"assert{type:\"json\"};"}},
            assert_cfg);
}

TEST(ParsePrint, Jsx) {
  // Whitespace between JSX children can be content, so readable output adds none there: both
  // prints of `x{y}{}` are alike. Attribute strings do change to double quotes when minified. In
  // the last row the second CR and the LF read as one line feed, which leaves the first CR as a
  // character of its own.
  check_all({
      {"<br/>; <div a b {...c}>x{y}{}</div>; <><a.b.c/><svg:rect/></>;",
       "<br/>;\n<div a b {...c}>x{y}{}</div>;\n<><a.b.c/><svg:rect/></>;\n",
       "<br/>;<div a b {...c}>x{y}{}</div>;<><a.b.c/><svg:rect/></>;"},
      {"<a b='c' d={e}/>;", "<a b='c' d={e}/>;\n", "<a b=\"c\" d={e}/>;"},
      // A CR before a line feed in the text's value must not print as a CRLF pair, which
      // would read back as one line feed.
      {"<a>x\r\r\ny</a>;", "<a>x&#13;\ny</a>;\n", "<a>x&#13;\ny</a>;"},
  });
}

// Tokens that depend on where they stand: the parser tells the lexer what a
// "<", a "/" or a "}" begins.
TEST(ParsePrint, ContextDependentTokens) {
  // In the nested template, the "}" after `d` ends the inner substitution, the next one ends the
  // object literal and the last one ends the outer substitution; a lexer without context could not
  // tell them apart. `y < z > w` is two comparisons, because "<" opens an element only where an
  // operand may begin.
  check_all({
      // After an HTML-like comment the regular expression starts at its "/".
      {"x = <!-- c\n/re/g;", "x = // c\n/re/g;\n", "x=// c\n/re/g;"},
      // An identifier yield before "<": a comparison, also when printed with spaces.
      {"yield<!c", "yield < !c;\n", "yield<!c;"},
      {"yield < !c", "yield < !c;\n", "yield<!c;"},
      {"a = <div>{`t${x}`}</div>;", "a = <div>{`t${x}`}</div>;\n", "a=<div>{`t${x}`}</div>;"},
      {"x = <a b=<c/> d={<e>{`${f}`}</e>} />;", "x = <a b=<c/> d={<e>{`${f}`}</e>}/>;\n",
       "x=<a b=<c/> d={<e>{`${f}`}</e>}/>;"},
      {"`a${{b: `c${d}`}}e`;", "`a${{\n    b: `c${d}`\n}}e`;\n", "`a${{b:`c${d}`}}e`;"},
      {"if (a) <b/>; else x = y < z > w;", "if (a) <b/>;\nelse x = y < z > w;\n",
       "if(a)<b/>;else x=y<z>w;"},
  });
  // In TSX, `<T extends U>(` must be read as type parameters although `<T` could begin an element;
  // the `extends` settles it. The elements in the same row check that both readings work side by
  // side.
  TsSyntax tsx;
  tsx.tsx = true;
  check_all({{"x = <a>{c satisfies D}</a>; f = <T extends U>(y: T) => <b>{y}</b>;",
              "x = <a>{c satisfies D}</a>;\nf = <T extends U>(y: T)=><b>{y}</b>;\n",
              "x=<a>{c satisfies D}</a>;f=<T extends U>(y:T)=><b>{y}</b>;"}},
            {}, Syntax::make_ts(tsx));
}

// TypeScript forms found wrong by round trips of real code.
TEST(ParsePrint, TypeScript) {
  // Arrow parameters lose their parentheses only when nothing but a plain name is inside:
  // `m=x=>x`, but `(x:T)=>x` and `(x?)=>x` keep them. The space after a non-null "!" stops it from
  // joining an "=": `a! =b` would become the inequality `a!=b`, and `a! ===0` would begin with the
  // token `!==`. Before `+=` no space is needed.
  check_all({{"f = <T>(x) => x; g = (x: T) => x; h = (x?) => x; k = (x): T => x; m = x => x;",
              "f = <T>(x)=>x;\ng = (x: T)=>x;\nh = (x?)=>x;\nk = (x): T =>x;\nm = (x)=>x;\n",
              "f=<T>(x)=>x;g=(x:T)=>x;h=(x?)=>x;k=(x):T=>x;m=x=>x;"},
             {"x = new A<T>(); y = new A<T>; z = new A();",
              "x = new A<T>();\ny = new A<T>;\nz = new A();\n", "x=new A<T>();y=new A<T>;z=new A;"},
             // `new A!` would read as `new (A!)`.
             {"x = new A()!; y = new A!;", "x = new A()!;\ny = new A!;\n", "x=new A()!;y=new A!;"},
             {"a! === 0; a + b! == c; a! = b; a! += b;",
              "a! === 0;\na + b! == c;\na! = b;\na! += b;\n", "a! ===0;a+b! ==c;a! =b;a!+=b;"},
             // A regular expression that begins the right operand of "/", under a
             // TypeScript wrapper, still needs the space: "//" opens a comment.
             {"a / /r/!; a / /r/ as T; a / /r/`t`; a / /r/.x++;",
              "a / /r/!;\na / /r/ as T;\na / /r/`t`;\na / /r/.x++;\n",
              "a/ /r/!;a/ /r/ as T;a/ /r/`t`;a/ /r/.x++;"}},
            {}, Syntax::make_ts({}));
}

TEST(ParsePrint, Comments) {
  // A line comment needs its line break even in minified output, or it would swallow the code
  // after it. That is also why `return (// c` keeps its parenthesis: without it the line break
  // would end the statement at `return` and the sum would never be returned.
  check_all({
      {"// a\nx;\n/* b */ y; /* c */\n", "// a\nx;\n/* b */ y; /* c */ \n",
       "// a\nx;/* b */y;/* c */"},
      {"function f() {\n  return (\n  // c\n  a + b);\n}",
       "function f() {\n    return (// c\n    a + b);\n}\n", "function f(){return(// c\na+b)}"},
      {"function f() {\n  return /* c */ a;\n}", "function f() {\n    return /* c */ a;\n}\n",
       "function f(){return /* c */a}"},
      // A comment alone in an object literal prints inside it.
      {"x = {\n  // only\n};", "x = {\n    // only\n};\n", "x={// only\n};"},
      {"f(/* a */ 1);", "f(/* a */ 1);\n", "f(/* a */1);"},
  });
}

// Parser and printer must both get through 20000 levels without running out of stack. Only
// minified output is checked, where the print equals the source; readable output indents nested
// arrays one step further at each level, so its size would grow with the square of the depth.
TEST(ParsePrint, DeepNesting) {
  std::string src;
  for (int i = 0; i < 20000; ++i) src += "[";
  for (int i = 0; i < 20000; ++i) src += "]";
  src += ";";
  CodegenConfig min;
  min.minify = true;
  EXPECT_EQ(round_trip(src.c_str(), min, false), src);
  // The same depth again for elements, which take a different path: each level has children and a
  // closing tag that must match its opening tag.
  std::string jsx;
  for (int i = 0; i < 20000; ++i) jsx += "<a>";
  for (int i = 0; i < 20000; ++i) jsx += "</a>";
  jsx += ";";
  EXPECT_EQ(round_trip(jsx.c_str(), min, false), jsx);
}

// Names of every length, short ones in the fast path and long ones past it,
// over many growths of the output, before and after comments, and with a ";"
// held back when minified.
TEST(ParsePrint, NamesOfEveryLengthAcrossOutputGrowth) {
  std::string src, readable, minified;
  for (int round = 0; round < 120; ++round)
    for (int len = 1; len <= 40; ++len) {
      // One letter is repeated `len` times and the round number follows, so length 2 in round 5
      // gives `cc5`. The digits keep names of different rounds apart and make the longest name 43
      // characters.
      std::string name(static_cast<size_t>(len), static_cast<char>('a' + len % 26));
      name += std::to_string(round);
      // Lengths 13, 26 and 39 get a leading comment, which puts names after comments at regular
      // points of the output.
      bool comment = len % 13 == 0;
      src += (comment ? "/*c*/ " : "") + name + ";\n";
      readable += (comment ? "/*c*/ " : "") + name + ";\n";
      // The separator goes before each name but the first, the way the minifying printer holds a
      // semicolon back until more text comes; the last one is added after the loop. No comments
      // appear here because the minified run is made without them.
      minified += (minified.empty() ? "" : ";") + name;
    }
  minified += ";";
  CodegenConfig min;
  min.minify = true;
  // Compared as a whole, reported at the first difference.
  auto first_difference = [](const std::string& got, const std::string& want) {
    // The form with both end iterators stops at the end of the shorter string, so neither is read
    // past its end. The result is cut to 40 characters, since a failure would otherwise print the
    // rest of a very long text.
    auto at = std::mismatch(got.begin(), got.end(), want.begin(), want.end());
    return std::string(at.first, got.end()).substr(0, 40);
  };
  EXPECT_EQ(first_difference(round_trip(src.c_str(), {}), readable), "");
  EXPECT_EQ(first_difference(round_trip(src.c_str(), min, false), minified), "");
}

// Passes every operation on to another writer: emit_program cannot see the
// BasicTextWriter behind it, so it prints through the interface.
class Forwarding : public TextWriter {
 public:
  // Every call goes straight through, queries included. The forwarder keeps no state, so pending
  // semicolons, indentation and column all live in the wrapped writer.
  explicit Forwarding(TextWriter& w) : w_(w) {}
  void increase_indent() override { w_.increase_indent(); }
  void decrease_indent() override { w_.decrease_indent(); }
  void write_semi(Span s) override { w_.write_semi(s); }
  void write_space() override { w_.write_space(); }
  void write_keyword(Span s, std::string_view t) override { w_.write_keyword(s, t); }
  void write_operator(Span s, std::string_view t) override { w_.write_operator(s, t); }
  void write_param(std::string_view t) override { w_.write_param(t); }
  void write_property(std::string_view t) override { w_.write_property(t); }
  void write_line() override { w_.write_line(); }
  void write_lit(Span s, std::string_view t) override { w_.write_lit(s, t); }
  void write_comment(std::string_view t) override { w_.write_comment(t); }
  void write_str_lit(Span s, std::string_view t) override { w_.write_str_lit(s, t); }
  void write_str(std::string_view t) override { w_.write_str(t); }
  void write_symbol(Span s, std::string_view t) override { w_.write_symbol(s, t); }
  void write_punct(Span s, std::string_view t) override { w_.write_punct(s, t); }
  bool care_about_srcmap() const override { return w_.care_about_srcmap(); }
  void add_srcmap(BytePos p) override { w_.add_srcmap(p); }
  // Must be passed on like the writes: a semicolon held by the wrapped writer would otherwise be
  // missing from the end of the text.
  void commit_pending_semi() override { w_.commit_pending_semi(); }
  bool can_ignore_invalid_unicodes() const override { return w_.can_ignore_invalid_unicodes(); }

 private:
  // Not owned; the wrapped writer has to outlive this object.
  TextWriter& w_;
};

// print_program writes through its own buffered writer, emit_program through
// any TextWriter (a BasicTextWriter, bare or wrapped for minified output,
// through the same buffered core). All must give the same text and the same
// source-map entries, readable and minified, with comments, line breaks
// inside literals and text beyond ASCII. A BasicTextWriter's state after the
// print (line, column, a held-back ";") must be what the interface leaves:
// text written after it, and a second print, continue alike.
TEST(ParsePrint, BufferedAndInterfaceWritersAgree) {
  const char* sources[] = {
      "a;\nb;\n{\n  c(); /* x */\n}\nif (d) e; else { f; }\n",
      "// lead\nfunction f(a, b) {\n  return `x\n${a}\u00e9` + 'é' + \"\\\n\";\n}\n/* tail */",
      "for (;;) { break; }\nx = { a: 1, b: [2, 3], ...c };\nclass K { m() {} static #p = 1; }",
      "label: for (const [k, v] of m) if (k) continue label; else ;\n;;\nx++\n+y",
      // Lines that begin deeper than the inline indentation reaches, and
      // with held marks before a keyword, a punctuator and a string.
      "{{{{{{{{{{{{{{{{{{if (a) b;\n'c';\n[d];\n}}}}}}}}}}}}}}}}}}\nreturn_;\n'e';\n[f];",
      // A comment inside an expression: spaced by what precedes it, which
      // only the buffered writer can see.
      "u = typeof O !== 'undefined'\n  // c\n  && (new O(1)) !== null;\n",
  };
  for (const char* src : sources) {
    for (bool minify : {false, true}) {
      std::string text[3];
      std::vector<SrcmapEntry> entries[3];
      uint32_t lines[3] = {}, columns[3] = {};
      // Way 0 is print_program, way 1 is emit_program on the writer itself, and way 2 is
      // emit_program behind Forwarding. Each way parses anew with a fresh source map, which gives
      // the file the same start position and makes the entries comparable.
      for (int way = 0; way < 3; ++way) {
        ast::Arena arena;
        ast::ArenaScope scope(arena);
        SourceMap cm;
        auto file = cm.new_source_file(std::make_shared<const FileName>(FileName::anon()), src);
        SingleThreadedComments comments;
        std::vector<ecma::ParseError> errors;
        auto program =
            ecma::parse_file_as_program(*file, es_syntax(), EsVersion::EsNext, &comments, errors);
        ASSERT_TRUE(program.is_ok() && errors.empty()) << src;
        CodegenConfig cfg;
        cfg.minify = minify;
        cfg.omit_last_semi = true;
        if (way == 0) {
          ASSERT_TRUE(print_program(cfg, &cm, &comments, *program, text[0], &entries[0]).is_ok());
          continue;
        }
        BasicTextWriter basic("\n", text[way], &entries[way]);
        // The line break inside the preamble means that the printer starts on a later line and not
        // at column 0, so the writer's line and column must already be right before the first
        // token.
        basic.write_preamble("/* pre\n */ ");
        SemiOmittingWriter semi(basic);
        // The cast gives both arms the interface type, so the reference binds to the chosen writer
        // itself and not to a copy. `semi` writes into `basic`, which is why the line and column
        // can be read from `basic` in both modes.
        TextWriter& inner = minify ? static_cast<TextWriter&>(semi) : basic;
        Forwarding forward(inner);
        TextWriter& w = way == 1 ? inner : forward;
        ASSERT_TRUE(emit_program(cfg, &cm, &comments, w, *program).is_ok());
        // These writes and the second print start from whatever state the first print left. A
        // wrong column, a lost line start or a forgotten semicolon would show here even if the
        // first text was right.
        w.write_punct(Span(1, 2), "(");
        w.write_line();
        w.write_str("after");
        ASSERT_TRUE(emit_program(cfg, &cm, &comments, w, *program).is_ok());
        // Writes out a semicolon still held back, which must happen before the line, the column
        // and the text are read.
        w.commit_pending_semi();
        lines[way] = basic.lines_written();
        columns[way] = basic.column();
      }
      EXPECT_EQ(text[1], text[2]) << src;
      EXPECT_EQ(entries[1], entries[2]) << src;
      EXPECT_EQ(lines[1], lines[2]) << src;
      EXPECT_EQ(columns[1], columns[2]) << src;
      // Compares pointers, not text, to leave out the last source, whose comment is spaced
      // differently by the buffered writer.
      if (src != sources[std::size(sources) - 1]) {
        EXPECT_EQ(text[1].substr(text[1].find("*/ ") + 3, text[0].size()), text[0]) << src;
      }
    }
  }
}

// With a map, the buffered writer prints an ASCII name of up to 32 bytes
// away from a line start with its entry inline, and every other name the
// long way; the interface writer always goes the long way. Both must give the
// same text and entries: names of 16, 17, 32 and 33 bytes, beyond ASCII
// (columns in UTF-16 units), escaped, at a line start, after a comment, at a
// place with other entries.
TEST(ParsePrint, NameEntriesAgreeAcrossWriters) {
  // The long names in the first source have 16, 17, 33 and 32 bytes; the last one starts with a
  // two-byte letter and has 32 bytes but 31 UTF-16 units. Names that begin a line in readable
  // output mostly do not when minified, so the two modes send the same name along different paths.
  const char* sources[] = {
      ("a.b.c(d);\nabcdefghijklmnop.abcdefghijklmnopq(x);\nabcdefghijklmnopqrstuvwxyzABCDEFG.y;\n"
       "abcdefghijklmnopqrstuvwxyzABCDEF.\u00e9abcdefghijklmnopqrstuvwxyzABCD;"),
      "\u00f1ame.x = \u00e9 + y;\n\xF0\x90\x90\x80z.w = \xF0\x90\x90\x80;",
      "\\u0061bc.d; a\\u0062 = 1; \\u{62}c;",
      "if (x) {\n  yy;\n  /* c */ zz.w;\n}\nfoo(bar)(baz)\n// e\nq",
      "class K { m() { return this.m; } }\nlet [p, q] = r, {s: t} = u;\nv?.w?.(x);",
  };
  for (const char* src : sources) {
    for (bool minify : {false, true}) {
      std::string text[2];
      std::vector<SrcmapEntry> entries[2];
      for (int way = 0; way < 2; ++way) {
        ast::Arena arena;
        ast::ArenaScope scope(arena);
        SourceMap cm;
        auto file = cm.new_source_file(std::make_shared<const FileName>(FileName::anon()), src);
        SingleThreadedComments comments;
        std::vector<ecma::ParseError> errors;
        auto program =
            ecma::parse_file_as_program(*file, es_syntax(), EsVersion::EsNext, &comments, errors);
        ASSERT_TRUE(program.is_ok() && errors.empty()) << src;
        CodegenConfig cfg;
        cfg.minify = minify;
        if (way == 0) {
          ASSERT_TRUE(print_program(cfg, &cm, &comments, *program, text[0], &entries[0]).is_ok());
          continue;
        }
        BasicTextWriter basic("\n", text[1], &entries[1]);
        SemiOmittingWriter semi(basic);
        TextWriter& w = minify ? static_cast<TextWriter&>(semi) : basic;
        ASSERT_TRUE(emit_program(cfg, &cm, &comments, w, *program).is_ok());
        // Without this the minified text of the interface writer could lack its last semicolon and
        // differ from print_program for that reason alone.
        w.commit_pending_semi();
      }
      EXPECT_EQ(text[0], text[1]) << src;
      EXPECT_EQ(entries[0], entries[1]) << src << (minify ? " (minified)" : "");
      // Two empty lists would also compare equal, so the check above means something only if
      // entries were made.
      ASSERT_FALSE(entries[0].empty()) << src;
    }
  }
  // The columns themselves: "\u00f1ame" is five bytes and four units, the
  // four-byte name two units.
  ast::Arena arena;
  ast::ArenaScope scope(arena);
  SourceMap cm;
  auto file = cm.new_source_file(std::make_shared<const FileName>(FileName::anon()),
                                 "\u00f1ame.x + \xF0\x90\x90\x80.y;");
  std::vector<ecma::ParseError> errors;
  auto program =
      ecma::parse_file_as_program(*file, es_syntax(), EsVersion::EsNext, nullptr, errors);
  ASSERT_TRUE(program.is_ok() && errors.empty());
  std::string out;
  std::vector<SrcmapEntry> entries;
  CodegenConfig cfg;
  ASSERT_TRUE(print_program(cfg, &cm, nullptr, *program, out, &entries).is_ok());
  EXPECT_EQ(out, "\u00f1ame.x + \xF0\x90\x90\x80.y;\n");
  // Entry positions count bytes from the file's start in the source map, not from zero, so offsets
  // into the source need this base.
  const uint32_t base = file->start_pos().value;
  // Gives the column of the first entry at a byte offset, or -1, which matches no expected column,
  // so a missing entry fails the check.
  auto column_of = [&](uint32_t offset) {
    for (const SrcmapEntry& e : entries)
      if (e.pos.value == base + offset) return static_cast<int>(e.column);
    return -1;
  };
  // The first name takes bytes 0 to 4 and the dot byte 5, so `x` is at byte 6; in units the name
  // takes 0 to 3 and the dot 4, so its column is 5.
  EXPECT_EQ(column_of(6), 5);    // x
  EXPECT_EQ(column_of(10), 9);   // the four-byte name
  // The name before it starts at byte 10 and column 9 and takes four bytes but two units. With the
  // dot, `y` is at byte 15 and column 12.
  EXPECT_EQ(column_of(15), 12);  // y
}

// Positions reach an interface writer even when what it wraps makes no map:
// the writer, not the printer, decides what to keep.
class Recording final : public Forwarding {
 public:
  using Forwarding::Forwarding;
  void add_srcmap(BytePos p) override {
    seen.push_back(p.value);
    Forwarding::add_srcmap(p);
  }
  // Raw positions in the order the printer reported them, repeats included.
  std::vector<uint32_t> seen;
};

TEST(ParsePrint, InterfaceWriterWithoutMapSeesPositions) {
  const char* src = "a;\nfoo(b, [c]);\nif (d) { e = 'x'; }\n";
  for (bool minify : {false, true}) {
    ast::Arena arena;
    ast::ArenaScope scope(arena);
    SourceMap cm;
    auto file = cm.new_source_file(std::make_shared<const FileName>(FileName::anon()), src);
    SingleThreadedComments comments;
    std::vector<ecma::ParseError> errors;
    auto program =
        ecma::parse_file_as_program(*file, es_syntax(), EsVersion::EsNext, &comments, errors);
    ASSERT_TRUE(program.is_ok() && errors.empty());
    CodegenConfig cfg;
    cfg.minify = minify;
    std::string text;
    // No entry list is passed, so this writer makes no map, and the positions can be observed only
    // in `Recording`.
    BasicTextWriter basic("\n", text);
    Recording w(basic);
    ASSERT_TRUE(emit_program(cfg, &cm, &comments, w, *program).is_ok());
    // `basic` is used without a SemiOmittingWriter, so the minified text keeps the semicolon
    // before "}" that the minified tables above do not have.
    EXPECT_EQ(text, minify ? "a;foo(b,[c]);if(d){e=\"x\";}"
                           : "a;\nfoo(b, [\n    c\n]);\nif (d) {\n    e = 'x';\n}\n");
    ASSERT_FALSE(w.seen.empty()) << minify;
    // `hi` is one past the last byte and is allowed, since the end of the file is a valid
    // position.
    uint32_t lo = file->start_pos().value, hi = lo + static_cast<uint32_t>(std::strlen(src));
    for (uint32_t p : w.seen) EXPECT_TRUE(p >= lo && p <= hi) << p;
    // Every name's start, those at a line start too.
    for (uint32_t at : {0u, 3u, 7u, 11u, 20u, 25u})
      EXPECT_NE(std::find(w.seen.begin(), w.seen.end(), lo + at), w.seen.end()) << at << minify;
  }
}

}  // namespace
}  // namespace quarn::codegen
