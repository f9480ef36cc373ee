// Puts into node_modules, at the versions package-lock.json pins, the npm
// packages the release build reads: the Node-API headers and the sources of
// the profile training run (scripts/pgo-train.mjs). Each comes as its own
// package, without its dependencies (only its files are read), fetched with
// Node.js alone, so the build needs no npm (which brings hundreds of Debian
// packages) and no whole install (a minute or more). scripts/setup runs it
// while node_modules holds no whole install; `npm ci` (scripts/setup --test)
// later replaces what it put there.
//   node scripts/fetch_build_packages.mjs
import { execFileSync } from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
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
// The lock records no download addresses (npm's omit-lockfile-registry-resolved):
// the registry's own layout gives them.
const registry = (process.env.npm_config_registry || 'https://registry.npmjs.org/').replace(/\/?$/, '/');

function fail(message) {
  console.error(`fetch_build_packages: ${message}`);
  process.exit(1);
}

const lock = JSON.parse(fs.readFileSync(path.join(root, 'package-lock.json'), 'utf8')).packages;
const wanted = names.filter((n) => !fs.existsSync(path.join(root, 'node_modules', n, 'package.json')));
if (wanted.length === 0) process.exit(0);
const pinned = wanted.map((name) => {
  const entry = lock[`node_modules/${name}`];
  if (!entry || !entry.version) fail(`package-lock.json pins no ${name}`);
  // Only a sha512 digest decides what is unpacked.
  const integrity = (entry.integrity || '').split(/\s+/).find((i) => i.startsWith('sha512-'));
  if (!integrity) fail(`package-lock.json holds no sha512 digest of ${name}`);
  const url = entry.resolved || `${registry}${name}/-/${name.split('/').pop()}-${entry.version}.tgz`;
  return { name, version: entry.version, integrity, url };
});

async function download({ name, url }) {
  let last;
  // Twice: one dropped connection should not fail a set-up.
  for (let attempt = 0; attempt < 2; attempt++) {
    try {
      const response = await fetch(url);
      if (!response.ok) throw new Error(`HTTP ${response.status}`);
      return Buffer.from(await response.arrayBuffer());
    } catch (e) {
      last = e;
    }
  }
  fail(`cannot fetch ${name} from ${url}: ${last.cause?.code || last.message}`);
}

// Side by side: each waits mostly on the registry.
const tarballs = await Promise.all(pinned.map(download));
pinned.forEach(({ name, integrity }, i) => {
  const digest = `sha512-${crypto.createHash('sha512').update(tarballs[i]).digest('base64')}`;
  if (digest !== integrity) fail(`${name} does not match package-lock.json's integrity`);
});
pinned.forEach(({ name }, i) => {
  const dir = path.join(root, 'node_modules', name);
  // Unpacked beside its place and moved in whole, so an interrupted run
  // leaves no package.json over half a package (the check above skips those).
  const staging = `${dir}.unpacking`;
  fs.rmSync(staging, { recursive: true, force: true });
  fs.mkdirSync(staging, { recursive: true });
  execFileSync('tar', ['-xzf', '-', '-C', staging, '--strip-components=1', '--no-same-owner'], { input: tarballs[i] });
  fs.rmSync(dir, { recursive: true, force: true });
  fs.renameSync(staging, dir);
});
console.log(`fetch_build_packages: ${pinned.map((p) => `${p.name}@${p.version}`).join(' ')}`);
