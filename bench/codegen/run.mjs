// Parse/print benchmark: quarn in one process against esbuild's command-line
// tool on the same files in the same run.
//   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUARN_BENCH=ON -DQUARN_TESTS=OFF
//   cmake --build build/bench --target quarn_parse_print_bench quarn_roundtrip
//   node bench/codegen/run.mjs [--minify]
import { execFileSync, spawnSync } from "node:child_process";
import { existsSync, statSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const root = join(dirname(fileURLToPath(import.meta.url)), "../..");
const minify = process.argv.includes("--minify");
const bench = join(root, "build/bench/bench/codegen/quarn_parse_print_bench");
const roundtrip = join(root, "build/bench/tools/quarn_roundtrip");
const esbuild = join(root, "node_modules/.bin/esbuild");
const files = [
  "node_modules/typescript/lib/typescript.js",
  "node_modules/three/build/three.module.js",
  "node_modules/react-dom/cjs/react-dom.development.js",
];
const rounds = 5;

function bestWall(cmd, args) {
  let best = Infinity;
  let peak = 0;
  for (let i = 0; i < rounds; i++) {
    const t = process.hrtime.bigint();
    const r = spawnSync("/usr/bin/env", ["time", "-f", "%M", cmd, ...args], {
      encoding: "utf8",
      maxBuffer: 1 << 30,
      stdio: ["ignore", "ignore", "pipe"],
    });
    const ms = Number(process.hrtime.bigint() - t) / 1e6;
    if (r.status !== 0) throw new Error(`${cmd} failed: ${r.stderr}`);
    best = Math.min(best, ms);
    peak = Math.max(peak, Number(r.stderr.trim().split("\n").pop()) || 0);
  }
  return { ms: best, peakKiB: peak };
}

const mib = (b) => b / (1024 * 1024);
console.log(`mode: ${minify ? "minified" : "readable"}, best of ${rounds}`);
for (const rel of files) {
  const file = join(root, rel);
  if (!existsSync(file)) {
    console.log(`${rel}: missing (npm ci)`);
    continue;
  }
  const size = statSync(file).size;
  const q = JSON.parse(execFileSync(bench, [file, String(rounds), ...(minify ? ["--minify"] : [])], { encoding: "utf8" }));
  const qp = bestWall(roundtrip, [...(minify ? ["--minify"] : []), file]);
  const ep = bestWall(esbuild, [file, ...(minify ? ["--minify-whitespace"] : []), "--log-level=error", "--outfile=/dev/null"]);
  console.log(`${rel} (${mib(size).toFixed(2)} MiB)`);
  console.log(`  in process: parse ${q.parse_mibs} MiB/s, print ${q.print_mibs} MiB/s, parse+print ${q.both_mibs} MiB/s (${q.both_ms} ms), peak ${(q.peak_rss_kib / 1024).toFixed(0)} MiB (${(q.peak_rss_kib * 1024 / size).toFixed(1)}x input, ${rounds} rounds)`);
  console.log(`  whole process: quarn ${qp.ms.toFixed(1)} ms, ${(qp.peakKiB / 1024).toFixed(0)} MiB; esbuild ${ep.ms.toFixed(1)} ms, ${(ep.peakKiB / 1024).toFixed(0)} MiB`);
  console.log(`  esbuild / quarn: ${(ep.ms / qp.ms).toFixed(2)}x by process, ${(ep.ms / q.both_ms).toFixed(2)}x against in-process parse+print`);
}
