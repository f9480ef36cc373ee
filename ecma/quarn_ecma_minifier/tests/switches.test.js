'use strict';
// The full optimizer's switch rewrites through minifySync with only the
// switch options on, printed exactly, and run in Node.js (sloppy and strict)
// beside the input for values matching each case and none.
// Covers: src/full/switches.cpp
const test = require('node:test');
const { checkRows } = require('../../quarn_ecma_transforms_testing/node/minify_rows.js');

const on = { switches: true, dead_code: true };

const calls = 'function a(){log("a")}function b(){log("b")}function c(){log("c")}' +
  'for(var v of[0,1,2,3,"1",void 0,null])f(v);';

// Each row: [input, expected output or null], run with `calls` after it.
const check = (rows) => checkRows(rows.map(([input, expected]) => [on, input, expected]), calls);

test('equal bodies share one copy, past other cases when that is sound', () => {
  check([
    ['function f(x){switch(x){case 1:a();break;case 2:b();break;case 3:a();break}}',
      'function f(x){switch(x){case 1:case 3:a();break;case 2:b()}}'],
    ['function f(x){switch(x){case 1:a();break;default:b();break;case 3:a();break}}',
      'function f(x){switch(x){case 1:case 3:a();break;default:b()}}'],
    ['function f(x){switch(x){case 1:a();return;case 2:b();return;case 0:case 3:a();return}}',
      'function f(x){switch(x){case 1:case 0:case 3:a();return;case 2:b();return}}'],
    // A moved test would be tried before an equal one it passes.
    ['function f(x){switch(x){case 1:a();break;case 2:b();break;case 2:a();break}}',
      'function f(x){switch(x){case 1:a();break;case 2:b();break;case 2:a()}}'],
    ['function f(x){switch(x){case 1:a();break;case 2:b();break;case 3:case 2:a();break}}', null],
    ['function f(x){switch(x){case 1:a();break;case 2:b();break;case void 0:case undefined:a();break}}', null],
    // A test that is no plain value, or a body that runs on into the moved case.
    ['function f(x){switch(x){case 1:a();break;case 2:b();break;case y:a();break}}',
      'function f(x){switch(x){case 1:a();break;case 2:b();break;case y:a()}}'],
    ['function f(x){switch(x){case 1:a();break;case 2:b();case 3:a();break}}',
      'function f(x){switch(x){case 1:a();break;case 2:b();case 3:a()}}'],
  ]);
});

test('cases that only lead into the default body fold into it', () => {
  check([
    ['function f(x){switch(x){case 0:a();break;case 1:default:case 3:b()}}',
      'function f(x){if(0===x)a();else b()}'],
    ['function f(x){switch(x){case 1:case 2:default:case 3:b()}}', 'function f(x){b()}'],
    ['function f(x){switch(x){case 0:a();break;case 1:c();break;default:case 3:b()}}',
      'function f(x){switch(x){case 0:a();break;case 1:c();break;default:b()}}'],
    // A test that may do something stays, and so do the cases after it.
    ['function f(x){switch(x){case 0:a();break;default:case g():case 3:b()}}function g(){log("g");return 2}',
      null],
  ]);
});

test('a switch on a constant keeps what runs', () => {
  check([
    // In sloppy code a function of a case that does not run leaves its
    // variable undefined.
    ['function f(x){switch(2){case 1:function h(){return 1}break;case 2:log("c")}log(typeof h)}', null],
    ['function f(x){switch(2){case 2:log("c");break;case 3:function h(){}}log(typeof h)}', null],
    ['function f(x){switch(1){case 0:a();case 1:b();break;case 2:var w=c()}log(w)}',
      'function f(x){var w;b();log(w)}'],
    ['function f(x){switch(1.0){case 0:a();case 1:b();case 2:c();break;case 3:a()}}',
      'function f(x){b();c()}'],
    ['function f(x){switch(void 0){case null:a();break;case undefined:b();break;default:c()}}',
      'function f(x){b()}'],
    ['function f(x){switch(5){default:a();case 2:b();break;case 3:c()}}', 'function f(x){a();b()}'],
    ['function f(x){switch(3){default:a();case 2:b();break;case 3:c();case 4:a()}}', 'function f(x){c();a()}'],
    ['function f(x){switch(0){case 1:var k=1;for(var i in[1]);default:log(typeof k,typeof i)}}',
      'function f(x){var k,i;log(typeof k,typeof i)}'],
    ['function f(x){switch(5){case 2:b();break;case 3:var w;c()}log(typeof w)}',
      'function f(x){var w;log(typeof w)}'],
    ['function f(x){switch(c(),2){case 1:a();break;case 2:b()}}', 'function f(x){c();b()}'],
    ['function f(x){switch("1"){case 1:a();break;case "1":b()}}', 'function f(x){b()}'],
    // A bare string left at the top of the block would read as a directive.
    ['function f(x){switch("use strict"){case "use strict":log(this===void 0)}}', 'function f(x){log(void 0===this)}'],
    // A break inside the body still leaves the switch.
    ['function f(x){switch(1){case 1:if(x)break;b()}}', 'function f(x){switch(1){case 1:if(x)break;b()}}'],
    ['function f(x){switch(2){case 1:a();break;case 2:if(x)break;b();default:c()}}',
      'function f(x){switch(2){case 2:if(x)break;b();c()}}'],
    // The cases share one scope: a `let` of a case that goes keeps its
    // dead zone for the others, a lone case has no other reader.
    ['function f(x){switch(1){case 0:let y=1;break;case 1:log(typeof y)}}',
      'function f(x){switch(1){case 0:let y=1;break;case 1:log(typeof y)}}'],
    ['function f(x){switch(2){case 0:class K{}break;case 1:log(typeof K);break;default:a()}}', null],
    ['function f(x){switch(1){case 1:let y=1;log(y)}}', 'function f(x){{let y=1;log(y)}}'],
    ['function f(x){switch(1){case y:let y=1;log(y)}}', 'function f(x){switch(1){case y:let y=1;log(y)}}'],
    // A test that is no plain value may match first or do something.
    ['function f(x){switch(1){case x:a();break;case 1:b()}}', null],
    ['function f(x){switch(1){case (a(),1):b();break;case 1:c()}}', null],
    ['function f(x){switch(1){case x:a();default:c();break;case 1:b()}}', null],
  ]);
});

test('a switch of one or two cases becomes an if unless a break leaves it', () => {
  check([
    ['function f(x){switch(x){case 1:switch(x){case 1:a()}}}', 'function f(x){if(1===x){if(1===x)a()}}'],
    // The break of a nested switch or loop is its own; one in a block leaves.
    ['function f(x){switch(x){case 1:switch(x){case 1:if(x)break;a()}b()}}',
      'function f(x){if(1===x){switch(x){case 1:if(x)break;a()}b()}}'],
    ['function f(x){switch(x){case 1:{if(c())break;a()}}}', 'function f(x){switch(x){case 1:if(c())break;a()}}'],
    ['function f(x){switch(x){case 1:switch(x){case 1:{if(c())break;a()}}}}',
      'function f(x){if(1===x)switch(x){case 1:if(c())break;a()}}'],
    ['function f(x){switch(x){case 1:for(;;){if(!c())break}a()}}', 'function f(x){if(1===x){for(;!!c(););a()}}'],
    ['function f(x){L:switch(x){case 1:if(c())break L;a()}}', 'function f(x){L:if(1===x){if(c())break L;a()}}'],
    ['function f(x){switch(x){case 1:a();break;default:switch(x){case 2:b()}}}',
      'function f(x){if(1===x)a();else if(2===x)b()}'],
    ['function f(x){switch(x){case 1:switch(x){case 2:b();break}a();break;default:c()}}',
      'function f(x){if(1===x){if(2===x)b();a()}else c()}'],
  ]);
});
