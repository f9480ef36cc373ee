// Writes a full tailwind build (every utility class tailwind's design system
// lists, no variants: about 5 MiB) to build/tailwind-full.css for compare.mjs.
//   node bench/css/tailwind_full.mjs [OUT]
// One `@supports` test of relative colour syntax, `(color:rgb(from red r g b))`,
// is written as `(color:red)`: the parser refuses relative colours for now.
import fs from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
const require = createRequire(import.meta.url);
const tw = require('tailwindcss');
const base = path.join(root, 'node_modules', 'tailwindcss');
const loadStylesheet = async (id) => {
  const file = id === 'tailwindcss' ? 'index.css' : id.replace(/^tailwindcss\//, '') + (id.endsWith('.css') ? '' : '.css');
  return { path: path.join(base, file), base, content: fs.readFileSync(path.join(base, file), 'utf8') };
};
const input = '@import "tailwindcss";';
const design = await tw.__unstable__loadDesignSystem(input, { base, loadStylesheet });
const classes = design.getClassList().map(([name]) => name);
const compiler = await tw.compile(input, { base, loadStylesheet });
const css = compiler.build(classes).replace('(color:rgb(from red r g b))', '(color:red)');
const out = process.argv[2] || path.join(root, 'build', 'tailwind-full.css');
fs.writeFileSync(out, css);
console.log(`${out}: ${classes.length} classes, ${css.length} bytes`);
