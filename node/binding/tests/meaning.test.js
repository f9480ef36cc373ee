'use strict';
// Programs run natively and after quarn at esnext, as JavaScript and as
// TypeScript: both must log the same (scopes, escaped words, static members).
const test = require('node:test');
const assert = require('node:assert/strict');
const vm = require('node:vm');
const { Compiler } = require('./load.js');

function run(code) {
  const lines = [];
  const log = (...a) => lines.push(a.map(String).join(' '));
  try {
    vm.runInNewContext(code, { log }, { timeout: 5000 });
  } catch (e) {
    lines.push(`throws ${e.constructor.name}`);
  }
  return lines.join('\n');
}

const programs = {
  'a class expression name is in scope in its extends clause': [
    'var C = "outside", f; var cls = class C extends (f = () => C, Object) {}; log(f() === cls);',
    'var x = 1; (class x extends x {});',
    'var B = 1; var D = class B extends (class { m() { return typeof B; } }) {}; log(new D().m());',
    'var C = 0; var k = class C extends (function () { try { return C; } catch { return Object; } })() {}; log(typeof k);',
  ],
  'escaped words are names': [
    'var o = { ext\\u0065nds: 1 }; log(o.ext\\u0065nds, o.extends);',
    'var let = 1; l\\u0065t\na; var a; log(let, a);',
    'var let = [2]; l\\u0065t\n[0] = 3; log(let[0]);',
    'var async; for (\\u0061sync of [4]); log(async);',
  ],
  'static members named constructor': [
    'class A { static constructor() { return 5; } static async *constructor2() {} } log(A.constructor());',
    'class A { static async constructor() { return 6; } } log(typeof A.constructor);',
  ],
  'await as a name inside a static block': [
    'class C { static { (function await(await) { log(await); })(7); } }',
  ],
  'a string in parentheses is no directive': [
    '("use strict"); log(typeof this, (function () { return this === undefined; })());',
    'function f() { (("use strict")); return this === undefined; } log(f());',
    'var h = function () { ("use strict"); undeclared = 9; return typeof undeclared; }; log(h());',
  ],
};

for (const [name, sources] of Object.entries(programs)) {
  test(name, () => {
    for (const syntax of ['ecmascript', 'typescript']) {
      const c = new Compiler({
        quarn: JSON.stringify({ isModule: false, jsc: { parser: { syntax }, target: 'esnext' } }),
        extensions: {},
      });
      try {
        for (const src of sources) {
          // TypeScript keeps its own rule: no static constructor.
          if (syntax === 'typescript' && /static (async )?\*?constructor\(/.test(src)) continue;
          const out = c.transformSync(syntax === 'typescript' ? 'a.ts' : 'a.js', src).code;
          assert.equal(run(out), run(src), `${syntax}: ${src}\n---\n${out}`);
        }
      } finally {
        c.release();
      }
    }
  });
}
