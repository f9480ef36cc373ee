'use strict';
// Compiles a TypeScript + JSX file through the add-on and prints the code and
// its source map: node examples/compile.js [FILE] (default examples/app.tsx).
const fs = require('node:fs');
const path = require('node:path');
const { Compiler } = require('..');

const file = path.resolve(process.argv[2] || path.join(__dirname, 'app.tsx'));
const compiler = new Compiler({
  quarn: JSON.stringify({
    sourceMaps: true,
    jsc: { parser: { syntax: 'typescript', tsx: true }, target: 'es2020' },
  }),
  extensions: {},
});
try {
  const { code, map } = compiler.transformSync(file, fs.readFileSync(file, 'utf8'));
  console.log(code);
  console.log(map);
} catch (e) {
  console.error(e.message);
  process.exitCode = 1;
} finally {
  compiler.release();
}
