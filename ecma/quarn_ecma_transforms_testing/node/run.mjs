// What the Node tests that compile programs through the add-on and run them
// share: the add-on and the root's packages, peers that must be there under
// CI, and a fresh context per program whose `log` calls (and an error it
// throws) make the log two runs must agree on.
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import vm from 'node:vm';

const here = path.dirname(fileURLToPath(import.meta.url));
export const root = process.env.QUARN_ROOT || path.resolve(here, '../../..');
export const require = createRequire(path.join(root, 'package.json'));
export const addon = require(process.env.QUARN_ADDON || path.join(root, 'build', 'release', 'quarn.node'));

// A peer package, or null when it (or one of `alsoNeeded`) is not installed;
// under CI a missing peer is a broken install and throws.
export function optional(name, ...alsoNeeded) {
  try {
    const found = require(name);
    for (const other of alsoNeeded) require.resolve(other);
    return found;
  } catch (e) {
    if (process.env.CI) throw e;
    return null;
  }
}

// The path of a peer package's entry, or null as `optional` does.
export function optionalPath(name) {
  try {
    return require.resolve(name);
  } catch (e) {
    if (process.env.CI) throw e;
    return null;
  }
}

// A compiler for one `quarn` configuration, without extensions.
export function compiler(config) {
  return new addon.Compiler({ quarn: JSON.stringify(config), extensions: {} });
}

// How a thrown value shows in a log: its constructor's name, with the
// message when `message` is set.
export function describeThrow(e, { message = false } = {}) {
  const name = e && e.constructor ? e.constructor.name : typeof e;
  return message ? `threw ${name} ${e && e.message}` : `threw ${name}`;
}

// Runs a script in a fresh context after the scripts of `setup`; its `log`
// calls (values written by `show`) and what it throws (written by `threw`)
// make the result, one line each.
export function runLogged(code, { setup = [], show = String, threw = describeThrow } = {}) {
  const lines = [];
  const context = vm.createContext({ log: (...a) => lines.push(a.map(show).join(' ')) });
  for (const script of setup) vm.runInContext(script, context);
  try {
    vm.runInContext(code, context, { timeout: 5000 });
  } catch (e) {
    lines.push(threw(e));
  }
  return lines.join('\n');
}

// Runs a module with no imports in a fresh context; returns its log and its
// namespace.
export async function runModuleLogged(code) {
  const lines = [];
  const context = vm.createContext({ log: (...a) => lines.push(a.map(String).join(' ')) });
  const m = new vm.SourceTextModule(code, { context });
  await m.link(() => {
    throw new Error('no imports');
  });
  await m.evaluate();
  return { lines, namespace: m.namespace };
}

// Every program of `programs` (name to source) must log, compiled by
// `ours(code, { target })` for each of `targets` and run by `run`, what it logs
// compiled by `peer` (whose run must not throw).
export function agreeWithPeer(programs, { peer, ours, run, targets }) {
  let agreed = 0;
  for (const [name, code] of Object.entries(programs)) {
    const expected = run(peer(code));
    assert.doesNotMatch(expected, /threw/, `${name}: ${expected}`);
    for (const target of targets) {
      let out;
      try {
        out = ours(code, { target });
      } catch (e) {
        assert.fail(`${name} (${target}): ${e.message}`);
      }
      assert.equal(run(out), expected, `${name} (${target})\n--- quarn output:\n${out}`);
    }
    agreed++;
  }
  assert.equal(agreed, Object.keys(programs).length);
}
