// The real packages the minifier is measured on, relative to node_modules,
// and a bundle of our own of lodash's and date-fns's modules.
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import bundle from '../../ecma/quarn_ecma_transforms_testing/node/module_bundle.js';

export const corpus = [
  'react-dom/cjs/react-dom.development.js',
  'lodash/lodash.js',
  'three/build/three.cjs',
  'd3/dist/d3.js',
  'vue/dist/vue.global.js',
  'moment/moment.js',
  'typescript/lib/typescript.js',
];

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');

// `{ rel, code }` of every installed corpus file, the bundle last.
export function corpusFiles() {
  const files = corpus
    .map((rel) => [rel, path.join(root, 'node_modules', rel)])
    .filter(([, file]) => fs.existsSync(file))
    .map(([rel, file]) => ({ rel, code: fs.readFileSync(file, 'utf8') }));
  const built = bundle.moduleBundle();
  if (built) files.push({ rel: built.rel, code: built.code });
  return files;
}
