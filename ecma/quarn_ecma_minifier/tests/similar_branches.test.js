'use strict';
// Conditionals whose branches are alike keep one copy: printed exactly, and
// run in Node.js (sloppy and strict) beside the input.
// Covers: src/full/similar_branches.cpp
const test = require('node:test');
const { checkRows: check } = require('../../quarn_ecma_transforms_testing/node/minify_rows.js');

test('conditionals with similar branches keep one copy', () => {
  const on = { conditionals: true };
  const fn = 'function t(f, a, b, x, y, p, q, r, s, C) { ';
  const calls = 'var C=function(v){this.v=v};function f(...v){return v.join()}t(f,0,1,2,3,4,5,6,7,C);t(f,1,0,2,3,4,5,6,7,C);';
  check([
    [on, `${fn}log(a ? b : b, typeof (a ? function () {} : function () {})); a ? x = 1 : x = 2; log(x); a ? x += 1 : x += 2; log(x); }`,
      'function t(f,a,b,x,y,p,q,r,s,C){log(b,typeof(a?function(){}:function(){}));x=a?1:2;log(x);a?x+=1:x+=2;log(x)}'],
    [on, `${fn}try { !u ? x = 1 : x = 2; } catch (e) { log(e.name, x); } try { (u, a) ? x = 1 : x = 2; } catch (e) { log(e.name, x); } }`,
      'function t(f,a,b,x,y,p,q,r,s,C){try{x=u?2:1}catch(e){log(e.name,x)}try{(u,a)?x=1:x=2}catch(e){log(e.name,x)}}'],
    [on, `${fn}log(a ? b ? p : q : q, a ? f(1, 2, 3) : f(1, 5, 3), a ? f(1, 2) : f(3, 4), a ? f(...[x]) : f(...[y]), f ? f(1) : f(2)); }`,
      'function t(f,a,b,x,y,p,q,r,s,C){log(a&&b?p:q,f(1,a?2:5,3),a?f(1,2):f(3,4),f(a?x:y),f?f(1):f(2))}'],
    [on, `${fn}log(a ? log(1) : log(2), (a ? new C(1) : new C(2)).v, a ? new C(1, 2) : new C(1, 3)); }`,
      'function t(f,a,b,x,y,p,q,r,s,C){log(a?log(1):log(2),new C(a?1:2).v,a?new C(1,2):new C(1,3))}'],
    [on, `${fn}log((a ? x : (y, x)), (a ? (y, x) : x), (a ? (p, q, r) : (s, q, r)), (a ? (q, r) : (s, q, r)), (a ? (p, q, r) : (q, r))); }`,
      'function t(f,a,b,x,y,p,q,r,s,C){log(x,x,r,r,r)}'],
    // What the test does runs before the callee and the arguments in
    // front: each of them is left where a side effect could see the order.
    [on, `${fn}var n = 0; function k() { f = log; return n++; } function h() { return n; } log(a ? f(h(), 2) : f(h(), 5), k() ? f(1) : f(2), ((n++) ? new C(1) : new C(2)).v); }`,
      'function t(f,a,b,x,y,p,q,r,s,C){var n=0;function k(){f=log;return n++}function h(){return n}log(a?f(h(),2):f(h(),5),k()?f(1):f(2),(n++?new C(1):new C(2)).v)}'],
    [{ conditionals: true }, `${fn}if (a) f(1); else f(2); if (a) log(1); else log(2); }`,
      'function t(f,a,b,x,y,p,q,r,s,C){f(a?1:2);a?log(1):log(2)}'],
  ], calls);
});
