// One peer, one file, one stage, in this process: prints the best time of
// several rounds as JSON. run.mjs starts it pinned to the same core as quarn.
//   node peers.mjs PEER STAGE FILE ROUNDS
// PEER: oxc-parser-lazy | oxc-parser-raw | oxc-transform | esbuild
// STAGE: parse | print | map
// FILE may be a directory (parse only): one round parses every TypeScript
// source under it, as quarn_frontend_bench does.
import { readFileSync, readdirSync, statSync } from "node:fs";
import { basename, join } from "node:path";

const [peer, stage, file, roundsText] = process.argv.slice(2);
const rounds = Number(roundsText) || 5;
const tsSources = (dir, out = []) => {
  for (const e of readdirSync(dir, { withFileTypes: true })) {
    const p = join(dir, e.name);
    if (e.isDirectory()) tsSources(p, out);
    else if (/\.(ts|mts|cts|tsx)$/.test(e.name) && !/\.d\.[mc]?ts$/.test(e.name)) out.push(p);
  }
  return out;
};
const inputs = statSync(file).isDirectory()
  ? tsSources(file)
      .sort()
      .map((p) => ({ name: p, source: readFileSync(p, "utf8") }))
  : [{ name: basename(file), source: readFileSync(file, "utf8") }];
if (inputs.length > 1 && stage !== "parse") throw new Error("a directory is timed for parse only");
const { source, name } = inputs[0];

async function runner() {
  switch (peer) {
    case "oxc-parser-lazy":
    case "oxc-parser-raw": {
      if (stage !== "parse") return null;
      const { parseSync, rawTransferSupported } = await import("oxc-parser");
      if (peer === "oxc-parser-raw" && !rawTransferSupported()) return null;
      const options = peer === "oxc-parser-lazy" ? { experimentalLazy: true } : { rawTransfer: true };
      return () => {
        for (const f of inputs) {
          const r = parseSync(f.name, f.source, options);
          if (r.errors.length) throw new Error(`${peer}: ${f.name}: ${r.errors[0].message}`);
        }
      };
    }
    case "oxc-transform": {
      if (stage === "parse") return null;
      const { transformSync } = await import("oxc-transform");
      const options = { sourcemap: stage === "map" };
      return () => {
        const r = transformSync(name, source, options);
        if (r.errors.length) throw new Error(`${peer}: ${r.errors[0].message}`);
        if (options.sourcemap && !r.map) throw new Error("no map");
      };
    }
    case "esbuild": {
      if (stage === "parse") return null;
      const esbuild = await import("esbuild");
      const options = { loader: "js", sourcemap: stage === "map" ? "external" : false };
      return () => esbuild.transformSync(source, options);
    }
    default:
      throw new Error(`unknown peer ${peer}`);
  }
}

const run = await runner();
if (!run) {
  console.log(JSON.stringify({ peer, stage, ms: null }));
} else {
  run(); // warm-up: loads the binding, first-touch of its memory
  let best = Infinity;
  for (let i = 0; i < rounds; i++) {
    const t = process.hrtime.bigint();
    run();
    best = Math.min(best, Number(process.hrtime.bigint() - t) / 1e6);
  }
  console.log(JSON.stringify({ peer, stage, ms: best }));
}
