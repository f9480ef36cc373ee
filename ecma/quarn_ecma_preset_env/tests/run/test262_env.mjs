// The pinned es5 test262 runs of the lowering passes, compiled with browser
// targets instead of `jsc.target`: `env.targets` "ie 11" must select every
// lowering those runs need. Each pinned list is checked with its options
// replaced by the env record.
//
//   node --experimental-vm-modules test262_env.mjs es2015-classes es2015-functions ...
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = process.env.QUARN_ROOT || path.resolve(here, '../../../..');
const runner = path.join(root, 'ecma/quarn_ecma_transforms_testing/test262/test262.mjs');
const options = JSON.stringify({ env: { targets: 'ie 11' } });
const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'quarn-env262-'));
let failed = 0;
for (const list of process.argv.slice(2)) {
  const text = fs.readFileSync(path.join(root, 'ecma/quarn_ecma_transforms_testing/test262/pinned', `${list}.txt`), 'utf8');
  const file = path.join(dir, `${list}.txt`);
  fs.writeFileSync(file, text.replace(/^# options: .*$/m, `# options: ${options}`));
  const r = spawnSync(process.execPath, ['--experimental-vm-modules', '--no-warnings', runner, '--check', file, '--timeout', '30'],
    { stdio: 'inherit', env: process.env });
  if (r.status !== 0) failed++;
}
fs.rmSync(dir, { recursive: true, force: true });
process.exit(failed ? 1 : 0);
