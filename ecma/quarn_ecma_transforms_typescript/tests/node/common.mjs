// Shared by the add-on checks of the TypeScript pass: the add-on, the peers,
// and comparison of two outputs as syntax trees.
import { createRequire } from 'node:module';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

export const require = createRequire(import.meta.url);
export const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..', '..', '..');
export const addon = require(process.env.QUARN_ADDON || path.join(root, 'build', 'release', 'quarn.node'));
export const sanitized = process.env.QUARN_SANITIZED === '1';
export const ts = require('typescript');
export const acorn = require('acorn');

export function tsFiles(dir, out = []) {
  if (!fs.existsSync(dir)) return out;
  for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
    const p = path.join(dir, entry.name);
    if (entry.isDirectory()) tsFiles(p, out);
    else if (/\.tsx?$/.test(entry.name)) out.push(p);
  }
  return out.sort();
}

// One compiler per syntax: TypeScript, and TypeScript with JSX.
export function quarnCompilers(extra = {}) {
  const make = (tsx) =>
    new addon.Compiler({
      quarn: JSON.stringify({ jsc: { parser: { syntax: 'typescript', tsx }, target: 'esnext' }, ...extra }),
      extensions: {},
    });
  const plain = make(false);
  const withJsx = make(true);
  return {
    compile: (file, code) => (file.endsWith('.tsx') ? withJsx : plain).transformSync(file, code).code,
    release: () => {
      plain.release();
      withJsx.release();
    },
  };
}

// TypeScript's own emit with matching settings: isolated modules, target
// esnext, define semantics for class fields, ES modules, JSX kept.
export function typescriptEmit(file, code) {
  return ts.transpileModule(code, {
    fileName: file,
    compilerOptions: {
      target: ts.ScriptTarget.ESNext,
      module: ts.ModuleKind.ESNext,
      isolatedModules: true,
      useDefineForClassFields: true,
      jsx: ts.JsxEmit.Preserve,
      removeComments: true,
    },
    reportDiagnostics: false,
  }).outputText;
}

// The tree of a program without positions, raw texts and parentheses.
export function normalizedTree(code) {
  const tree = acorn.parse(code, { ecmaVersion: 'latest', sourceType: 'module', allowHashBang: true });
  return strip(tree);
}

function strip(node) {
  if (Array.isArray(node)) return node.map(strip);
  if (node === null || typeof node !== 'object') return node;
  const out = {};
  for (const [k, v] of Object.entries(node)) {
    if (k === 'start' || k === 'end' || k === 'loc' || k === 'range' || k === 'raw' || k === 'directive') continue;
    if (k === 'value' && node.type === 'TemplateElement') {
      out.value = { cooked: v.cooked };
      continue;
    }
    if (k === 'value' && typeof v === 'bigint') {
      out.value = `${v}n`;
      continue;
    }
    if (k === 'regex' || v instanceof RegExp) {
      out[k] = String(v instanceof RegExp ? v : `${v.pattern}/${v.flags}`);
      continue;
    }
    out[k] = strip(v);
  }
  return out;
}

// The first place where two trees differ: a path and the two nodes' types.
export function firstDifference(a, b, at = '') {
  if (a === b) return null;
  if (typeof a !== typeof b || a === null || b === null || typeof a !== 'object')
    return { path: at, ours: a, theirs: b };
  if (Array.isArray(a) !== Array.isArray(b)) return { path: at, ours: a, theirs: b };
  if (Array.isArray(a)) {
    for (let i = 0; i < Math.min(a.length, b.length); i++) {
      const d = firstDifference(a[i], b[i], `${at}[${i}]`);
      if (d) return d;
    }
    return a.length === b.length ? null : { path: `${at}.length`, ours: a.length, theirs: b.length, oursList: a, theirsList: b };
  }
  const keys = new Set([...Object.keys(a), ...Object.keys(b)]);
  if (a.type !== b.type) return { path: at, ours: a, theirs: b };
  for (const k of keys) {
    const d = firstDifference(a[k], b[k], `${at}.${k}`);
    if (d) return d;
  }
  return null;
}
