// Our isolated declarations against TypeScript's own (transpileDeclaration with
// isolatedDeclarations), as syntax trees read by TypeScript's parser.
import { createRequire } from 'node:module';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const require = createRequire(import.meta.url);
export const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..', '..', '..');
export const compileTool = process.env.QUARN_COMPILE || path.join(root, 'build', 'release', 'driver', 'quarn', 'quarn_compile');
export const ts = require('typescript');
const addon = require(process.env.QUARN_ADDON || path.join(root, 'build', 'release', 'quarn.node'));

export function tsFiles(dir, out = []) {
  if (!fs.existsSync(dir)) return out;
  for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
    const p = path.join(dir, entry.name);
    if (entry.isDirectory()) tsFiles(p, out);
    else if (/\.tsx?$/.test(entry.name) && !/\.d\.ts$/.test(entry.name)) out.push(p);
  }
  return out.sort();
}

export function typescriptDeclarations(file, code) {
  const r = ts.transpileDeclaration(code, {
    fileName: file,
    compilerOptions: { isolatedDeclarations: true, declaration: true, removeComments: true, target: ts.ScriptTarget.ESNext },
    reportDiagnostics: true,
  });
  return { text: r.outputText, errors: (r.diagnostics || []).length };
}

// The road's declarations through the command-line compile (the add-on keeps
// extra outputs from JavaScript); null when the compilation failed.
export function makeCompiler() {
  const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'quarn-dts-'));
  const out = path.join(tmp, 'output.json');
  return {
    declarations(file, code) {
      const options = JSON.stringify({
        jsc: { parser: { syntax: 'typescript', tsx: file.endsWith('.tsx') }, target: 'esnext', experimental: { emitIsolatedDts: true } },
      });
      fs.rmSync(out, { force: true });
      const r = spawnSync(compileTool, ['--options', options, '--output', out, file], { encoding: 'utf8' });
      if (r.status !== 0) return null;
      return JSON.parse(fs.readFileSync(out, 'utf8')).__quarn_isolated_declarations__ ?? null;
    },
    release() {
      fs.rmSync(tmp, { recursive: true, force: true });
    },
  };
}

// Whether our parser reads a text as a declaration file.
function makeDeclarationParser() {
  const compiler = new addon.Compiler({ quarn: JSON.stringify({ jsc: { parser: { syntax: 'typescript' } } }), extensions: {} });
  return {
    parses(text) {
      try {
        compiler.transformSync('/check/declarations.d.ts', text);
        return true;
      } catch {
        return false;
      }
    },
    release: () => compiler.release(),
  };
}

// Parse errors of a text read as a declaration file by TypeScript.
export function declarationParseErrors(text) {
  const sf = ts.createSourceFile('x.d.ts', text, ts.ScriptTarget.ESNext, false, ts.ScriptKind.TS);
  return sf.parseDiagnostics.length;
}

// The tree without positions, parentheses and the empty `export {}` TypeScript
// adds to keep a file a module.
export function normalizedTree(text, { imports = true } = {}) {
  const sf = ts.createSourceFile('x.d.ts', text, ts.ScriptTarget.ESNext, false, ts.ScriptKind.TS);
  const walk = (node) => {
    if (node.kind === ts.SyntaxKind.ParenthesizedType) return walk(node.type);
    const out = [ts.SyntaxKind[node.kind]];
    if (ts.isIdentifier(node) || ts.isPrivateIdentifier(node)) out.push(node.text);
    else if (ts.isStringLiteral(node) || ts.isNumericLiteral(node) || ts.isBigIntLiteral(node) || ts.isNoSubstitutionTemplateLiteral(node))
      out.push(node.text);
    const kids = [];
    ts.forEachChild(node, (c) => {
      kids.push(walk(c));
    });
    if (kids.length) out.push(kids);
    return out;
  };
  const stmts = sf.statements.filter(
    (s) => (imports || !ts.isImportDeclaration(s)) && !(ts.isExportDeclaration(s) && !s.moduleSpecifier && s.exportClause && ts.isNamedExports(s.exportClause) && s.exportClause.elements.length === 0),
  );
  return stmts.map(walk);
}

function firstDifference(a, b, at = '') {
  if (!Array.isArray(a) || !Array.isArray(b)) return a === b ? null : at;
  if (a.length !== b.length && typeof a[0] === 'string' && a[0] !== b[0]) return `${at}/${a[0]}~${b[0]}`;
  for (let i = 0; i < Math.max(a.length, b.length); i++) {
    const d = firstDifference(a[i], b[i], `${at}/${Array.isArray(a) && typeof a[0] === 'string' ? a[0] : i}`);
    if (d !== null) return d;
  }
  return null;
}

export function compareCorpus(dirs) {
  const files = dirs.flatMap((d) => tsFiles(d));
  const quarn = makeCompiler();
  const ourParser = makeDeclarationParser();
  const r = { importsOnly: 0, files: 0, accepted: 0, same: 0, unparsable: [], differing: [], failed: [] };
  try {
    for (const file of files) {
      const code = fs.readFileSync(file, 'utf8');
      r.files++;
      let ours;
      try {
        ours = quarn.declarations(file, code);
      } catch (e) {
        ours = null;
      }
      if (ours != null && (declarationParseErrors(ours) > 0 || !ourParser.parses(ours))) r.unparsable.push(file);
      const theirs = typescriptDeclarations(file, code);
      if (theirs.errors > 0) continue;
      r.accepted++;
      if (ours == null) {
        r.failed.push(file);
        continue;
      }
      // Imports stay as written in ours; TypeScript drops those the declarations do not use.
      const d = firstDifference(normalizedTree(ours, { imports: false }), normalizedTree(theirs.text, { imports: false }));
      if (d === null) r.same++;
      else r.differing.push({ file, at: d });
      if (firstDifference(normalizedTree(ours), normalizedTree(theirs.text)) !== null && d === null) r.importsOnly++;
    }
  } finally {
    quarn.release();
    ourParser.release();
  }
  return r;
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const dirs = process.argv.slice(2);
  const r = compareCorpus(dirs.length ? dirs : [path.join(root, 'node_modules', 'rxjs', 'src'), path.join(root, 'node_modules', 'zrender', 'src')]);
  console.log(`${r.importsOnly} differ in imports only; ${r.files} files, ${r.accepted} accepted by TypeScript, ${r.same} agree, ${r.failed.length} failed, ${r.unparsable.length} unparsable`);
  for (const d of r.differing.slice(0, 40)) console.log(`${d.file}: ${d.at}`);
  for (const f of r.failed.slice(0, 10)) console.log(`failed: ${f}`);
  for (const f of r.unparsable.slice(0, 10)) console.log(`unparsable: ${f}`);
}
