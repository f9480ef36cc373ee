// Puts into node_modules, at the versions package-lock.json pins, the npm
// packages the release build reads: the Node-API headers and the sources of
// the profile training run (scripts/pgo-train.mjs). Each comes as its own
// package, without its dependencies (only its files are read), which takes a
// few seconds where the whole install the tests need takes a minute or more.
// scripts/setup runs it while node_modules holds no whole install; `npm ci`
// (scripts/setup --test) later replaces what it put there.
//   node scripts/fetch_build_packages.mjs
import { execFile, execFileSync } from 'node:child_process';
import { promisify } from 'node:util';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
// Keep in step with the folders scripts/pgo-train.mjs walks.
const names = [
  'node-api-headers',
  'zod', 'puppeteer-core', 'zrender',
  '@emotion/react', '@emotion/styled', '@radix-ui/themes',
  'three', 'stylis', 'uikit',
  'animate.css', 'normalize.css', 'rc-tree',
];
const lock = JSON.parse(fs.readFileSync(path.join(root, 'package-lock.json'), 'utf8')).packages;
const wanted = names.filter((n) => !fs.existsSync(path.join(root, 'node_modules', n, 'package.json')));
if (wanted.length === 0) process.exit(0);
const specs = wanted.map((n) => {
  const entry = lock[`node_modules/${n}`];
  if (!entry || !entry.version) {
    console.error(`fetch_build_packages: package-lock.json pins no ${n}`);
    process.exit(1);
  }
  return `${n}@${entry.version}`;
});
const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'quarn-packages-'));
try {
  // One npm per package, side by side: each waits mostly on the registry.
  const run = promisify(execFile);
  const packed = (await Promise.all(specs.map((spec) =>
    run('npm', ['pack', '--json', '--loglevel=error', '--pack-destination', tmp, spec], { cwd: tmp })
      .then(({ stdout }) => JSON.parse(stdout))))).flat();
  // The lock's digest, not only its version, decides what is unpacked.
  for (const { name, integrity } of packed) {
    const pinned = lock[`node_modules/${name}`].integrity;
    if (!pinned || pinned !== integrity) {
      console.error(`fetch_build_packages: ${name} does not match package-lock.json's integrity`);
      process.exit(1);
    }
  }
  for (const { name, filename } of packed) {
    const dir = path.join(root, 'node_modules', name);
    fs.rmSync(dir, { recursive: true, force: true });
    fs.mkdirSync(dir, { recursive: true });
    execFileSync('tar', ['-xzf', path.join(tmp, path.basename(filename)), '-C', dir, '--strip-components=1']);
  }
  console.log(`fetch_build_packages: ${specs.join(' ')}`);
} finally {
  fs.rmSync(tmp, { recursive: true, force: true });
}
