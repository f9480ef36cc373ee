'use strict';
// The full optimizer's statement rewrites: labels of jumps to their own loop,
// an else that reads shorter negated, writes joined into a for initialiser, a
// var declared again: each with only its options on, printed exactly, and run
// in Node.js (sloppy and strict) beside the input.
// Covers: src/full/stmts.cpp
const test = require('node:test');
const { checkRows: check, checkRows } = require('../../quarn_ecma_transforms_testing/node/minify_rows.js');

test('jumps to their own loop or switch lose the label, and the label then goes', () => {
  const on = { dead_code: true };
  checkRows([
    [on, 'var i=0;a:do{i++;if(i<3)continue a;log(i)}while(i<3);', 'var i=0;do{i++;if(i<3)continue;log(i)}while(i<3);'],
    [on, 'a:for(var i=0;i<3;i++){switch(i){case 1:continue a}log(i)}', 'for(var i=0;i<3;i++){switch(i){case 1:continue}log(i)}'],
    [on, 'function f(x){a:switch(x){case 1:if(x)break a;log(1)}log(2)}f(1);', 'function f(x){switch(x){case 1:if(x)break;log(1)}log(2)}f(1);'],
    [on, 'a:for(var i=0;i<3;i++){(function(){b:for(;;)break b})();log(i)}', 'for(var i=0;i<3;i++){(function(){for(;;)break})();log(i)}'],
    // A nested loop or switch would take the jump.
    [on, 'a:for(var i=0;i<2;i++)for(var j=0;j<2;j++){if(j)continue a;log(i,j)}', 'a:for(var i=0;i<2;i++)for(var j=0;j<2;j++){if(j)continue a;log(i,j)}'],
    [on, 'a:for(var i=0;i<3;i++){switch(i){case 1:break a}log(i)}', 'a:for(var i=0;i<3;i++){switch(i){case 1:break a}log(i)}'],
    [on, 'for(var i=0;i<3;i++)a:{switch(i){case 1:break a}log(i)}', 'for(var i=0;i<3;i++)a:{switch(i){case 1:break a}log(i)}'],
    [on, 'a:{log(1);if(log)break a;log(2)}', 'a:{log(1);if(log)break a;log(2)}'],
  ]);
});

test('an if with an else takes the test that is shorter negated', () => {
  checkRows([
    [{}, 'function f(a,b){if(!a||!b)log(1);else log(2)}f(0,1);f(1,1);', 'function f(a,b){if(a&&b)log(2);else log(1)}f(0,1);f(1,1);'],
    [{}, 'function f(a,b){if(a<b)log(1);else log(2)}f(0,1);f(1,1);', 'function f(a,b){if(a<b)log(1);else log(2)}f(0,1);f(1,1);'],
    // The new consequent would take the else of the old one.
    [{}, 'function f(a,b){if(!a||!b)log(1);else if(b)log(2)}f(0,1);f(1,1);', 'function f(a,b){if(!a||!b)log(1);else if(b)log(2)}f(0,1);f(1,1);'],
  ]);
});

test('buffered writes join a for initialiser after its first write when neither sees the other', () => {
  const on = { sequences: true, reduce_vars: true };
  checkRows([
    [on, 'function f(n){var x,i;x=1;for(i=0;i<n;i++)log(i,x)}f(2);', 'function f(n){var x,i;for(i=0,x=1;i<n;i++)log(i,1)}f(2);'],
    [on, 'function f(n){var i,j;i=1;for(j=i;j<n;j++)log(j)}f(3);', 'function f(n){var i,j;for(j=1,i=1;j<n;j++)log(j)}f(3);'],
    [on, 'function f(n){var x,i=5;x=i;for(i=0;i<n;i++)log(i,x)}f(2);', 'function f(n){var x,i=5;for(x=i,i=0;i<n;i++)log(i,x)}f(2);'],
    // A call may read the counter; a global's setter may read the value.
    [on, 'var i=5;function g(){return i}function f(){var x;x=g();for(i=0;i<1;i++)log(x)}f();', 'var i=5;function g(){return i}function f(){var x;for(x=g(),i=0;i<1;i++)log(x)}f();'],
    [on, 'var x;Object.defineProperty(this,"i",{set(v){log("i",x)},get(){return 1}});x=1;for(i=0;i<1;);',
      'var x;for(Object.defineProperty(this,"i",{set(v){log("i",x)},get(){return 1}}),x=1,i=0;i<1;);'],
  ]);
});

test('a var declared again takes the first value in front of its own', () => {
  const on = { unused: true, sequences: true };
  const h = 'function h(){return log(1),3}';
  check([
    [on, 'function g() { var a = h(); var a = 2; return a; }', 'function g(){var a=(h(),2);return a}'],
    [on, 'function g() { var a = h(); var a; return a; }', 'function g(){var a=h();return a}'],
    [on, 'function g() { var a = 1; var b; var a = 2; return a; }', 'function g(){var a=2;return a}'],
    // The second value reads the first, or something between reads it or
    // runs code: nothing moves.
    [on, 'function g() { var a = 1, b = 5, a = a + 2; return [a, b]; }', 'function g(){var a=1,b=5,a=a+2;return[a,b]}'],
    [on, 'function g() { var a = 1; var b = a; var a = 2; return [a, b]; }', 'function g(){var a=1;var b=a;var a=2;return[a,b]}'],
    [on, 'function g() { var a = h(); var b = 1; var a = 2; return [a, b]; }', 'function g(){var a=h();var b=1;var a=2;return[a,b]}'],
    // Both options are needed.
    [{ unused: true }, 'function g() { var a = h(); var a = 2; return a; }', 'function g(){var a=h();var a=2;return a}'],
  ], `${h}log(g());`);
});
