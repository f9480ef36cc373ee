// TypeScript forms through the add-on: what now parses runs as its JavaScript
// reading does, and the grammar errors of signatures, modifiers and names show
// their messages.
import assert from 'node:assert/strict';
import test from 'node:test';
import vm from 'node:vm';

import { compiler } from '../../../quarn_ecma_transforms_testing/node/run.mjs';

function compile(code, parser = {}, isModule = false) {
  const c = compiler({ quarnrc: false, isModule,
                       jsc: { parser: { syntax: 'typescript', ...parser }, target: 'esnext' } });
  try {
    return { code: c.transformSync('a.ts', code).code };
  } catch (e) {
    return { error: e.message };
  } finally {
    c.release();
  }
}

test('const assertions, type arguments after ?. and private overloads compile and run', () => {
  const cases = [
    ['let x = <const>["a", 1]; let y = <const>{ k: [2] }; [x, y.k];', [['a', 1], [2]]],
    ['const f = (a) => a; const o: any = { f }; const n: any = null;' +
     ' [f?.<number>(1), o.f?.<string>("s"), o.g?.<T>(), n?.h?.<T>(), o?.f.call?.<T>(o, 3)];',
     [1, 's', undefined, undefined, 3]],
    ['class A { #f(a: string): string; #f(a: number): number; #f(a: any) { return a; }' +
     ' static #g(): void; static #g(b?: number) { return 2; }' +
     ' m(x: any) { return [this.#f(x), A.#g(), #f in this]; } } new A().m(1);', [1, 2, true]],
  ];
  for (const [code, expected] of cases) {
    const out = compile(code);
    assert.equal(out.error, undefined, code);
    assert.equal(JSON.stringify(vm.runInNewContext(out.code)), JSON.stringify(expected), code);
  }
});

test('grammar errors of signatures, modifiers and names', () => {
  const cases = [
    ['class A { private #m() {} }', 'An accessibility modifier cannot be used with a private identifier.'],
    ['abstract class A { abstract m() {} }', 'Abstract method cannot have an implementation.'],
    ['function f(a = 1): void;',
     'A parameter initializer is only allowed in a function or constructor implementation'],
    ['function f(a = 1): void; function f(a) {}',
     'A parameter initializer is only allowed in a function or constructor implementation'],
    ['import type { type A } from "m";',
     "The 'type' modifier cannot be used on a named import when 'import type' is used on its import statement."],
    ['class string {}', 'Invalid class name'],
    ['class A { #f() {} #f(): void; #f() {} }', 'Duplicate private name #f'],
  ];
  for (const [code, message] of cases) {
    const out = compile(code, {}, true);
    assert.ok(out.error?.includes(message), `${code}: ${out.error}`);
  }
  const decorated = compile('@dec<T> class A {}', { decorators: true });
  assert.ok(decorated.error?.includes("Expected '(', got 'class'"), decorated.error);
  assert.equal(compile('@dec<T>() class A {} function dec() { return () => {}; }', { decorators: true }).error,
               undefined);
});
