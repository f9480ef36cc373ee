'use strict';
// Expressions whose string value is all that is used, as the strings they
// give: printed exactly, and run in Node.js (sloppy and strict) beside the input.
// Covers: src/full/string_context.cpp
const test = require('node:test');
const { checkRows: check } = require('../../quarn_ecma_transforms_testing/node/minify_rows.js');

test('parts of a template and operands of a concatenation as the strings they give', () => {
  check([
    [{}, 'function f(x) { return [`a${1}b${x}`, `${0/0}`, `${true}${null}${void 0}`, x + "a" + 1, x + "a" + (1), 1 + ("a" + x), "a" + x + 1, x + 1 + "a"]; }',
      'function f(x){return[`a1b${x}`,"NaN","truenullundefined",x+"a1",x+"a1","1a"+x,"a"+x+1,x+1+"a"]}'],
    // A tag receives the values themselves.
    [{}, 'function f(x) { return ((s, ...v) => v.map((y) => typeof y))`${1}${true}${x}`; }', 'function f(x){return((s,...v)=>v.map(y=>typeof y))`${1}${true}${x}`}'],
    // A regular expression prints as its flags come back only in their order.
    [{ evaluate: true }, 'function f(x) { return [x + "" + /ab+c/gi, `${/a/ig}`]; }', 'function f(x){return[x+"/ab+c/gi",""+/a/ig]}'],
    [{}, 'function f(x) { return "" + x + /a/g; }', 'function f(x){return""+x+/a/g}'],
  ], 'log(f(1),f("s"));');
});
