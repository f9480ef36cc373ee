// Runs test262 tests in fresh vm contexts, one job at a time, for the runner
// (test262.mjs), which kills and replaces a worker whose job overruns.
import fs from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import vm from 'node:vm';

const harnessCache = new Map();
function harnessFile(dir, name) {
  const file = path.join(dir, name);
  let text = harnessCache.get(file);
  if (text === undefined) {
    text = fs.readFileSync(file, 'utf8');
    harnessCache.set(file, text);
  }
  return { file, text };
}

function errorName(e) {
  if (e === null || e === undefined) return String(e);
  try {
    if (e.constructor && e.constructor.name) return e.constructor.name;
  } catch {}
  return typeof e;
}

function errorText(e) {
  try {
    return `${errorName(e)}: ${e && e.message !== undefined ? e.message : String(e)}`.slice(0, 300);
  } catch {
    return 'unprintable error';
  }
}

function makeContext(output) {
  const ctx = vm.createContext({});
  const global = vm.runInContext('globalThis', ctx);
  const $262 = {
    global,
    evalScript(src) {
      return vm.runInContext(src, ctx);
    },
    createRealm() {
      return makeContext(output).$262;
    },
    detachArrayBuffer(buffer) {
      structuredClone(buffer, { transfer: [buffer] });
    },
    gc() {},
    agent: {},
  };
  global.print = (...args) => output.push(args.join(' '));
  global.$262 = $262;
  global.setTimeout = setTimeout;
  return { ctx, $262 };
}

let babel = null;
let acorn = null;
function compileIn(job) {
  if (job.compile.kind !== 'babel') throw new Error(`unknown compiler ${job.compile.kind}`);
  if (!babel) {
    const require = createRequire(path.join(job.compile.root, 'package.json'));
    babel = { core: require('@babel/core'), env: require.resolve('@babel/preset-env') };
  }
  const one = (file, code, isModule) =>
    babel.core.transformSync(code, {
      filename: file,
      babelrc: false,
      configFile: false,
      sourceType: isModule ? 'module' : 'script',
      presets: [[babel.env, { targets: job.compile.targets, modules: false }]],
    }).code;
  job.code = one(job.file, job.code, job.module);
  for (const f of Object.keys(job.files)) if (f.endsWith('.js')) job.files[f] = one(f, job.files[f], true);
}

// Null when the compiled code parses at the job's edition, else why not.
function parseFailure(job) {
  if (!job.parseEdition) return null;
  if (!acorn) acorn = createRequire(path.join(job.compile.root, 'package.json'))('acorn');
  const modules = Object.entries(job.files).filter(([f]) => f.endsWith('.js'));
  const sources = [[job.code, job.module], ...modules.map(([, t]) => [t, true])];
  for (const [code, isModule] of sources) {
    try {
      acorn.parse(code, { ecmaVersion: job.parseEdition, sourceType: isModule ? 'module' : 'script' });
    } catch (e) {
      const at = typeof e.pos === 'number' ? ` at \`${code.slice(e.pos, e.pos + 40).replace(/\s+/g, ' ')}\`` : '';
      return `output does not parse at ES${job.parseEdition === 5 ? 5 : 2009 + job.parseEdition}: ${e.message}${at}`;
    }
  }
  return null;
}

async function runJob(job) {
  if (job.compile) {
    try {
      compileIn(job);
    } catch (e) {
      return { pass: job.negativeParse, why: `compile: ${String(e.message).slice(0, 300)}` };
    }
    const why = parseFailure(job);
    if (why) return { pass: false, why, unparsed: true };
  }
  const output = [];
  const { ctx } = makeContext(output);
  const timeout = job.timeoutMs;
  const negative = job.negative;
  const outcome = (threw) => {
    if (negative) {
      if (!threw) return { pass: false, why: `expected ${negative.phase} ${negative.type}` };
      return errorName(threw) === negative.type
        ? { pass: true }
        : { pass: false, why: `expected ${negative.type}, got ${errorText(threw)}` };
    }
    return threw ? { pass: false, why: errorText(threw) } : { pass: true };
  };
  try {
    if (job.prelude) vm.runInContext(job.prelude, ctx, { timeout });
    for (const inc of job.includes) {
      const h = harnessFile(job.harnessDir, inc);
      vm.runInContext(h.text, ctx, { filename: h.file, timeout });
    }
  } catch (e) {
    return { pass: false, why: `harness: ${errorText(e)}` };
  }
  let threw = null;
  try {
    if (job.module) {
      const modules = new Map();
      const load = (file, text) => {
        let m = modules.get(file);
        if (!m) {
          m = new vm.SourceTextModule(text, { context: ctx, identifier: file });
          modules.set(file, m);
        }
        return m;
      };
      const root = load(job.file, job.code);
      await root.link((specifier, referencing) => {
        const file = path.resolve(path.dirname(referencing.identifier), specifier);
        const text = job.files[file];
        if (text === undefined) throw new Error(`cannot resolve ${specifier}`);
        return load(file, text);
      });
      const done = root.evaluate({ timeout });
      await done;
    } else {
      const script = new vm.Script(job.code, { filename: job.file });
      script.runInContext(ctx, { timeout });
    }
  } catch (e) {
    threw = e === undefined ? new Error('undefined thrown') : e;
  }
  if (job.async && !threw) {
    const deadline = Date.now() + timeout;
    while (Date.now() < deadline) {
      if (output.some((l) => l.startsWith('Test262:AsyncTestComplete'))) return { pass: true };
      const failure = output.find((l) => l.startsWith('Test262:AsyncTestFailure'));
      if (failure) return { pass: false, why: failure.slice(0, 300) };
      await new Promise((r) => setTimeout(r, 2));
    }
    return { pass: false, why: 'async test did not finish' };
  }
  return outcome(threw);
}

process.on('message', async (job) => {
  let result;
  try {
    result = await runJob(job);
  } catch (e) {
    result = { pass: false, why: `runner: ${errorText(e)}` };
  }
  process.send({ id: job.id, ...result });
});
process.on('unhandledRejection', () => {});
process.on('uncaughtException', () => {});
// The runner is gone: so is the worker.
process.on('disconnect', () => process.exit(0));
