'use strict';
// A value read once, next, moved into its read: printed exactly, and run in
// Node.js (sloppy and strict) beside the input.
// Covers: src/full/merge_into_next_use.cpp
const test = require('node:test');
const { checkRows: check } = require('../../quarn_ecma_transforms_testing/node/minify_rows.js');

test('a value read once, next, moves into its read', () => {
  const on = { collapse_vars: true };
  check([
    [on, 'function f(b) { var a = g(1); return a; }', 'function f(b){return g(1)}'],
    [on, 'function f(b) { var a = g(1), c = g(2); return [b, a, c]; }', 'function f(b){return[b,g(1),g(2)]}'],
    [on, 'function f(b) { let a = g(1); if (a) return b; }', 'function f(b){if(g(1))return b}'],
    [on, 'function f(b) { const a = g(1); b = a; return b; }', 'function f(b){return b=g(1)}'],
    [on, 'function f(b) { var a = g(1); var c = b === a; return c; }', 'function f(b){return b===g(1)}'],
    // Past declarations that only read local names.
    [on, 'function f(b) { var a = g(1); var c = b, d = 2; return [c, d, a]; }', 'function f(b){return[b,2,g(1)]}'],
    // Into object values, the first part of a template and the right of a
    // compound assignment to a local name.
    [on, 'function f(b) { var a = g(1); return { x: b, b, y: a }; }', 'function f(b){return{x:b,b,y:g(1)}}'],
    [on, 'function f(b) { var a = g(1); return { b, a }; }', 'function f(b){return{b,a:g(1)}}'],
    [on, 'function f(b) { var a = g(1); return `${a}${b}`; }', 'function f(b){return`${g(1)}${b}`}'],
    [on, 'function f(b) { var a = g(1); b += a; return b; }', 'function f(b){return b+=g(1)}'],
    // Not past a computed key, a spread, a part converted before it, a
    // logical assignment or a property's compound write.
    [on, 'function f(b) { var a = g(1); return { [g(2)]: 1, y: a }; }', 'function f(b){var a=g(1);return{[g(2)]:1,y:a}}'],
    [on, 'function f(b) { var a = g([1]); return { ...b, y: a }; }', 'function f(b){var a=g([1]);return{...b,y:a}}'],
    [on, 'function f(b) { var a = g(1); return `${{ toString() { log("s"); return ""; } }}${a}`; }', null],
    [on, 'function f(b) { var a = g(1); b ||= a; return b; }', 'function f(b){var a=g(1);b||=a;return b}'],
    [on, 'function f(b) { var o = { x: 1 }, a = g(1); o.x += a; return o.x; }', null],
    // Not past the binding of a name the value reads.
    [on, 'function f(b) { var a = typeof c; var c = 1, d = a; return [c, d]; }', null],
    // Conversions, member reads, branches and calls run before the read.
    [on, 'function f(b) { var a = g(1); return b + a; }', 'function f(b){return b+g(1)}'],
    [on, 'function f(b) { var a = g(1); return [-b, a]; }', 'function f(b){var a=g(1);return[-b,a]}'],
    [on, 'function f(b) { var a = g(1); return b.x === a; }', 'function f(b){var a=g(1);return b.x===a}'],
    [on, 'function f(b) { var a = g(1); return b && a; }', 'function f(b){var a=g(1);return b&&a}'],
    [on, 'function f(b) { var a = g(1); return [g(2), a]; }', 'function f(b){var a=g(1);return[g(2),a]}'],
    [on, 'function f(b) { var a = g(1); while (a) return b; }', 'function f(b){var a=g(1);while(a)return b}'],
    // Names the value or a closure may write, and parameters `arguments` aliases.
    [on, 'function f(b) { var a = (b = 5); return [b, a]; }', 'function f(b){var a=b=5;return[b,a]}'],
    [on, 'function f(b) { var h = () => { b = 7; }, a = (h(), 1); return [b, a]; }', null],
    [on, 'function f(b) { var a = g(arguments); return [b, a]; }', 'function f(b){var a=g(arguments);return[b,a]}'],
    // A case may read a name of an earlier case before its declaration ran.
    [on, 'function f(b) { switch (b) { case 0: let c = 1; case 1: var a = g(1); return [c, a]; } }', null],
    // A method keeps its `this` only where it is called.
    [on, 'function f(b) { var o = { m() { return this === o; } }; var a = o.m; return a(); }', null],
    [on, 'function f(b) { var a = g(1); return [a, a]; }', 'function f(b){var a=g(1);return[a,a]}'],
    [on, 'function f(b) { var a = function () {}; return a.name; }', 'function f(b){var a=function(){};return a.name}'],
    // An assignment or update moves into the only read of its name that
    // runs next, or into the next assignment of the name; strings added in
    // turn join, numbers do not ("s" + 1 + 2 is not "s" + 3).
    [on, 'function f(b) { var y; y = g(5); return [b, y]; }',
      'function f(b){var y;return[b,y=g(5)]}'],
    [on, 'function f(b) { var y = 1; y++; return [b, y]; }',
      'function f(b){var y=1;return[b,++y]}'],
    [on, 'function f(b) { var x; x = 1; x += 2; return x; }',
      'function f(b){var x;return x=3}'],
    [on, 'function f(b) { b += 1; b += 2; return b; }',
      'function f(b){b+=1;return b+=2}'],
    [on, 'function f(b) { b += "a"; b += "b"; return b; }',
      'function f(b){return b+="ab"}'],
    [on, 'function f(b) { var x; x = g(1); x = 2; return x; }',
      'function f(b){var x;return x=(g(1),2)}'],
    [on, 'function f(b) { var x; x = g(1); return { b, x }; }',
      'function f(b){var x;return{b,x:x=g(1)}}'],
    [on, 'function f(b) { var x; x = g(1); x = x + g(2); return x; }',
      'function f(b){var x;return x=g(1)+g(2)}'],
    // A name read nowhere else leaves the value alone at its read; not a
    // called member's (its `this`) nor a function's (its name).
    [{ ...on, unused: true }, 'function f(b) { var x; x = g([b]); return [b, x]; }', 'function f(b){return[b,g([b])]}'],
    [{ ...on, unused: true, passes: 1 }, 'function f(b, h) { var x; if (b) b = h(b); x = b; return h(x) + 1; }',
      'function f(b,h){var x;if(b)b=h(b);return h(b)+1}'],
    [{ ...on, unused: true }, 'function f(b) { var x, y = b; x = y; return g(x); }', 'function f(b){return g(b)}'],
    [{ ...on, unused: true }, 'function f(b) { var o = { m() { return this === o; } }, x; x = o.m; return [b, x()]; }', null],
    [{ ...on, unused: true }, 'function f(b) { var x; x = function () {}; return x.name; }', 'function f(b){var x;return(x=function(){}).name}'],
    // Past a read of a function declared later in the text, which holds
    // its value from the start.
    [on, 'function f(b) { var x; x = g(1); return h(b, x); } function h(u, v) { return [u, v]; }',
      'function f(b){var x;return h(b,x=g(1))}function h(u,v){return[u,v]}'],
    // Not past a call, a branch, a conversion or a closure that reads it.
    [on, 'function f(b) { var x; x = g(1); return [g(2), x]; }',
      'function f(b){var x;x=g(1);return[g(2),x]}'],
    [on, 'function f(b) { var x; x = g(1); return b && x; }',
      'function f(b){var x;x=g(1);return b&&x}'],
    [on, 'function f(b) { var x; x = g(1); return [-b, x]; }',
      'function f(b){var x;x=g(1);return[-b,x]}'],
    [on, 'function f(b) { var x, h = () => x; x = g(1); return [h(), x]; }',
      'function f(b){var x,h=()=>x;x=g(1);return[h(),x]}'],
    [on, 'function f(b) { var x; x = g(1); x *= 2; return x; }',
      'function f(b){var x;return x=2*g(1)}'],
  ], 'log(f(1));function g(v){log("g",v);return"object"==typeof v?(v[0]=9,v[0]):v}');
});
