// Checks printed programs from one Node.js process (run with
// --experimental-vm-modules). Reads a JSON array of cases:
//   {name, kind: "script" | "module" | "cjs" | "ts" | "tsx", code, expected}: the code must
//     parse; when `expected` (the source it was printed from) is given and does not parse
//     either, the case is skipped;
//   {name, kind: "value", code, expected}: both scripts must evaluate to the same value;
//   with `file`, the code is read from that file.
// TypeScript is read by the TypeScript compiler's own parser. Prints one line
// per failure and exits with 1 when there is any.
import fs from 'node:fs';
import path from 'node:path';
import vm from 'node:vm';
import { createRequire } from 'node:module';

const [file, sourceDir] = process.argv.slice(2);
const cases = JSON.parse(fs.readFileSync(file, 'utf8'));
let ts = null;
function typescript() {
  if (!ts) ts = createRequire(path.join(sourceDir, 'package.json'))('typescript');
  return ts;
}

function show(v) {
  if (typeof v === 'string') return JSON.stringify(v);
  if (typeof v === 'bigint') return `${v}n`;
  if (Object.is(v, -0)) return '-0';
  if (typeof v === 'function') return 'function';
  if (v && typeof v === 'object') {
    try {
      return JSON.stringify(v);
    } catch {
      return '[object]';
    }
  }
  return String(v);
}

// One context for all evaluations (a new one per case is slow); each program
// declares what it uses. The timeout only stops a runaway loop: a loaded
// machine under the sanitizers can take more than a second over a tiny one.
let context = null;
function run(code) {
  if (!context) context = vm.createContext({});
  try {
    return { value: show(vm.runInContext(code, context, { timeout: 20000 })) };
  } catch (e) {
    if (e && e.code === 'ERR_SCRIPT_EXECUTION_TIMEOUT') return { error: 'timeout' };
    return { error: e && e.constructor ? e.constructor.name : String(e) };
  }
}

function parse(kind, name, code) {
  switch (kind) {
    case 'script':
      new vm.Script(code, { filename: name });
      return;
    case 'cjs':
      vm.compileFunction(code, ['exports', 'require', 'module', '__filename', '__dirname'], {
        filename: name,
      });
      return;
    case 'module':
      new vm.SourceTextModule(code, { identifier: name });
      return;
    case 'ts':
    case 'tsx': {
      const t = typescript();
      const sk = kind === 'ts' ? t.ScriptKind.TS : t.ScriptKind.TSX;
      const sf = t.createSourceFile(name, code, t.ScriptTarget.Latest, false, sk);
      if (sf.parseDiagnostics.length) {
        const d = sf.parseDiagnostics[0];
        throw new Error(`${t.flattenDiagnosticMessageText(d.messageText, '\n')} at ${d.start}`);
      }
      return;
    }
    default:
      throw new Error(`unknown kind ${kind}`);
  }
}

function parses(kind, name, code) {
  try {
    parse(kind, name, code);
    return true;
  } catch {
    return false;
  }
}

const failures = [];
let skipped = 0;
for (const c of cases) {
  if (c.file) c.code = fs.readFileSync(c.file, 'utf8');
  try {
    switch (c.kind) {
      case 'value': {
        const got = run(c.code);
        const want = run(c.expected);
        if (JSON.stringify(got) !== JSON.stringify(want))
          throw new Error(`${JSON.stringify(got)} where ${c.expected} gives ${JSON.stringify(want)}`);
        break;
      }
      default:
        if (c.expected && !parses(c.kind, c.name, c.expected)) {
          ++skipped;
          break;
        }
        parse(c.kind, c.name, c.code);
    }
  } catch (e) {
    failures.push(`${c.name}: ${e.message}\n  ${c.code.slice(0, 300).replace(/\n/g, '\n  ')}`);
  }
}
for (const f of failures.slice(0, 50)) console.log(f);
if (failures.length) console.log(`${failures.length} of ${cases.length} failed (${skipped} skipped)`);
process.exit(failures.length ? 1 : 0);
