// The rewriting tools keep what a program does: tools_tool applies one tool to
// a script of cases, and the rewritten script must print what the original
// prints in Node.js.
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import test from 'node:test';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const tool = process.env.QUARN_TOOLS_TOOL;

function rewrite(mode, file) {
  const r = spawnSync(tool, [mode, file], { encoding: 'utf8' });
  assert.equal(r.status, 0, r.stderr);
  return r.stdout;
}

const run = (file) => execFileSync(process.execPath, [file], { encoding: 'utf8' });

// mode, cases, what the rewritten text must contain (the tool did its work),
// and what it must no longer contain.
const cases = [
  ['hoist', 'hoist_cases.js', ['var _this = this', '_arguments = arguments', '_newtarget = new.target',
    '_superprop_get_m().call(_this', '_superprop_update_n._++', 'tmp = k'], []],
  ['hoist-subclass', 'subclass_cases.js', ['var _this, _arguments = arguments', '_this = this'], []],
  ['fields', 'fields_cases.js', ['this.c = this.p', 'super(...args), this.g'], ['    a = ']],
  ['wrap', 'wrap_cases.js', ['.apply(this, arguments)', 'function _hoisted()', 'var _ref = '], []],
];

for (const [mode, name, present, absent] of cases) {
  test(`${mode}: ${name} prints the same`, () => {
    const dir = mkdtempSync(join(tmpdir(), 'quarn-tools-'));
    try {
      const src = join(here, name);
      const text = rewrite(mode, src);
      for (const s of present) assert.ok(text.includes(s), `no ${s} in\n${text}`);
      for (const s of absent) assert.ok(!text.includes(s), `still ${s} in\n${text}`);
      const rewritten = join(dir, name);
      writeFileSync(rewritten, text);
      const expected = run(src);
      assert.ok(expected.split('\n').length > 3, expected);
      assert.equal(run(rewritten), expected, text);
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
  });
}
