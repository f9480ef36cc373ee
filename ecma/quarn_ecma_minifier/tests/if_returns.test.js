'use strict';
// Returning ifs at the end of a body as one return: printed exactly, and run
// in Node.js (sloppy and strict) beside the input.
// Covers: src/full/if_returns.cpp
const test = require('node:test');
const { checkRows: check } = require('../../quarn_ecma_transforms_testing/node/minify_rows.js');

test('returning ifs at the end of a body become one return', () => {
  const on = { if_return: true };
  const calls = 'for(const a of[0,1])for(const b of[0,1])log(f(a,b,()=>log("c")));';
  check([
    [on, 'function f(a, b) { if (a) return b; return 3; }', 'function f(a,b){return a?b:(0,3)}'],
    [on, 'function f(a, b) { if (a) return; return b; }', 'function f(a,b){if(a)return;return b}'],
    [on, 'function f(a, b, c) { if (a) c(); return b; }', 'function f(a,b,c){if(a)c();return b}'],
    [on, 'function f(a, b, c) { if (a) return 1; c(); }', 'function f(a,b,c){if(a)return 1;c()}'],
    [on, 'function f(a, b, c) { if (a) return 1; if (b) return 2; c(); }', 'function f(a,b,c){return a?1:(0,b)?2:(0,void c())}'],
    [{ if_return: true, side_effects: true }, 'function f(a, b, c) { c(); return; }', 'function f(a,b,c){void c()}'],
    [on, 'function f(a, b, c) { if (a) return 1; var x; }', 'function f(a,b,c){if(a)return 1;var x}'],
    [on, 'function f(a, b, c) { if (a) return 1; if (b) return 2; { return 3; } c(); }', 'function f(a,b,c){return a?1:(0,b)?2:(0,3)}'],
    [on, 'function f(a, b, c) { if (b) { if (a) return 1; return 2; } if (a) { if (a) return; return; } c(); }',
      'function f(a,b,c){if(b){return a?1:(0,2)}if(a){if(a);return}c()}'],
    [on, 'var f = (a, b, c) => { if (a) return 1; c(); return b; };', 'var f=(a,b,c)=>a?1:(c(),b);'],
    [{}, 'function f(a, b) { if (a) return b; return 3; }', 'function f(a,b){if(a)return b;return 3}'],
    // Nothing after an if that returns on both sides runs; a directive
    // stays a directive.
    [on, 'function f(a, b, c) { if (a) return 1; else return 2; c(); return 3; }', 'function f(a,b,c){return a?1:(0,2)}'],
    [on, 'function f(a, b, c) { "use strict"; if (a) return this; return 2; }', 'function f(a,b,c){"use strict";return a?this:(0,2)}'],
  ], calls);
});
