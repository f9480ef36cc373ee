// Front-end benchmark: quarn's parse, parse+print and parse+print with a
// source map, side by side with oxc (oxc-parser's lazy mode and raw transfer,
// oxc-transform) and esbuild, every program pinned to the same core in the
// same run; then linearity from 1 to 8 copies of typescript.js and memory.
//
//   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUARN_BENCH=ON -DQUARN_TESTS=OFF
//   cmake --build build/bench --target quarn_frontend_bench
//   node bench/frontend/run.mjs [--core N] [--rounds R] [--no-linearity] [--dir DIR]...
// Then the parse alone of whole directories of TypeScript (rxjs/src, effect/src
// when installed, and every --dir), each file parsed on its own, against
// oxc-parser's parseSync over the same files.
import { execFileSync } from "node:child_process";
import { existsSync, statSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const here = dirname(fileURLToPath(import.meta.url));
const root = join(here, "../..");
const arg = (name, fallback) => {
  const i = process.argv.indexOf(name);
  return i > 0 && i + 1 < process.argv.length ? process.argv[i + 1] : fallback;
};
const core = arg("--core", "2");
const rounds = Number(arg("--rounds", "7"));
const linearity = !process.argv.includes("--no-linearity");
const bench = join(root, "build/bench/bench/frontend/quarn_frontend_bench");
if (!existsSync(bench)) {
  console.error(`missing ${bench}: build it first (see the top of this file)`);
  process.exit(2);
}
const files = [
  "node_modules/typescript/lib/typescript.js",
  "node_modules/three/build/three.module.js",
  "node_modules/react-dom/cjs/react-dom.development.js",
  "node_modules/lodash/lodash.js",
];
const MiB = 1024 * 1024;
const pinned = (cmd, args) =>
  execFileSync("taskset", ["-c", core, cmd, ...args], {
    encoding: "utf8",
    maxBuffer: 1 << 26,
    cwd: root,
  });
const quarn = (file, ...args) => JSON.parse(pinned(bench, [file, ...args]));
const peer = (name, stage, file) =>
  JSON.parse(pinned(process.execPath, [join(here, "peers.mjs"), name, stage, file, String(rounds)])).ms;
const fmt = (ms) => (ms == null ? "-" : ms.toFixed(1));
const ratio = (a, b) => (a == null || b == null ? "-" : (a / b).toFixed(2));

console.log(`core ${core}, best of ${rounds} rounds; ratio = peer time / quarn time (above 1: quarn faster)\n`);
const targets = [];
for (const rel of files) {
  const file = join(root, rel);
  if (!existsSync(file)) {
    console.log(`${rel}: missing (npm ci)`);
    continue;
  }
  const size = statSync(file).size;
  const q = quarn(file, "--stage", "all", "--rounds", String(rounds));
  const lazy = peer("oxc-parser-lazy", "parse", file);
  const raw = peer("oxc-parser-raw", "parse", file);
  const oxcPrint = peer("oxc-transform", "print", file);
  const oxcMap = peer("oxc-transform", "map", file);
  const esPrint = peer("esbuild", "print", file);
  const esMap = peer("esbuild", "map", file);
  const oxcParse = Math.min(lazy ?? Infinity, raw ?? Infinity);
  const mibs = (ms) => (size / MiB / (ms / 1000)).toFixed(0);
  console.log(`${rel} (${(size / MiB).toFixed(2)} MiB)`);
  console.log(
    `  parse             quarn ${fmt(q.parse_ms)} ms (${mibs(q.parse_ms)} MiB/s) | oxc-parser lazy ${fmt(lazy)}, raw ${fmt(raw)}: x${ratio(oxcParse, q.parse_ms)}`,
  );
  console.log(
    `  parse+print       quarn ${fmt(q.parse_print_ms)} ms (${mibs(q.parse_print_ms)} MiB/s) | oxc-transform ${fmt(oxcPrint)}: x${ratio(oxcPrint, q.parse_print_ms)} | esbuild ${fmt(esPrint)}: x${ratio(esPrint, q.parse_print_ms)}`,
  );
  console.log(
    `  parse+print+map   quarn ${fmt(q.parse_print_map_ms)} ms (${mibs(q.parse_print_map_ms)} MiB/s) | oxc-transform ${fmt(oxcMap)}: x${ratio(oxcMap, q.parse_print_map_ms)} | esbuild ${fmt(esMap)}: x${ratio(esMap, q.parse_print_map_ms)}`,
  );
  targets.push(
    { what: `parse ${rel}`, met: q.parse_ms <= oxcParse },
    { what: `parse+print ${rel}`, met: q.parse_print_ms < oxcPrint },
    { what: `parse+print+map ${rel}`, met: q.parse_print_map_ms < oxcMap },
  );
}

// Directories of TypeScript, parse alone.
const dirs = ["node_modules/rxjs/src", "node_modules/effect/src"].map((d) => join(root, d)).filter(existsSync);
process.argv.forEach((a, i) => {
  if (a === "--dir" && i + 1 < process.argv.length) dirs.push(process.argv[i + 1]);
});
for (const dir of dirs) {
  const q = quarn(dir, "--rounds", String(rounds));
  const lazy = peer("oxc-parser-lazy", "parse", dir);
  const raw = peer("oxc-parser-raw", "parse", dir);
  const oxcParse = Math.min(lazy ?? Infinity, raw ?? Infinity);
  const mibs = (ms) => (q.bytes / MiB / (ms / 1000)).toFixed(0);
  console.log(`${dir} (${q.files} files, ${(q.bytes / MiB).toFixed(2)} MiB)`);
  console.log(
    `  parse             quarn ${fmt(q.parse_ms)} ms (${mibs(q.parse_ms)} MiB/s) | oxc-parser lazy ${fmt(lazy)}, raw ${fmt(raw)}: x${ratio(oxcParse, q.parse_ms)}`,
  );
  targets.push({ what: `parse ${dir}`, met: q.parse_ms <= oxcParse });
}

// Memory: fresh processes, one round each.
const ts = join(root, files[0]);
const tsSize = statSync(ts).size;
const parsed = quarn(ts, "--stage", "parse", "--rounds", "1");
const mapped = quarn(ts, "--stage", "map", "--rounds", "1");
const times = (bytes) => (bytes / tsSize).toFixed(1);
console.log(`\nmemory, typescript.js (fresh process)`);
console.log(`  tree after parsing ${(parsed.tree_bytes / MiB).toFixed(1)} MiB (${times(parsed.tree_bytes)}x input)`);
console.log(`  peak of parse ${(parsed.peak_rss_kib / 1024).toFixed(0)} MiB (${times(parsed.peak_rss_kib * 1024)}x)`);
console.log(`  peak of parse+print+map ${(mapped.peak_rss_kib / 1024).toFixed(0)} MiB (${times(mapped.peak_rss_kib * 1024)}x)`);
console.log(`  fresh-process parse ${fmt(parsed.parse_ms)} ms`);
targets.push(
  { what: "tree at most 3.5x input", met: parsed.tree_bytes <= 3.5 * tsSize },
  { what: "peak of parse+print+map at most 6x input", met: mapped.peak_rss_kib * 1024 <= 6 * tsSize },
);

if (linearity) {
  console.log(`\nlinearity, typescript.js repeated (ms per MiB; last column 8x over 1x)`);
  const stages = [
    ["parse", "parse_ms", "parse"],
    ["print", "print_ms", "print"],
    ["print+map", "print_map_ms", "map"],
  ];
  const rows = {};
  for (const copies of [1, 2, 4, 8]) {
    for (const [label, key, stage] of stages) {
      const r = quarn(ts, "--stage", stage, "--copies", String(copies), "--rounds", String(copies >= 4 ? 3 : rounds));
      (rows[label] ??= []).push(r[key] / (r.bytes / MiB));
    }
  }
  for (const [label] of stages) {
    const per = rows[label];
    const growth = per[per.length - 1] / per[0];
    console.log(`  ${label.padEnd(10)} ${per.map((v) => v.toFixed(2).padStart(7)).join(" ")}   x${growth.toFixed(2)}`);
    targets.push({ what: `${label} linear 1x..8x (within 20%)`, met: growth <= 1.2 });
  }
}

console.log(`\ntargets`);
for (const t of targets) console.log(`  ${t.met ? "met    " : "NOT met"}  ${t.what}`);
