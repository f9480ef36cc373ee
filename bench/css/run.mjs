// CSS benchmark: quarn's lexer (tokens/s) and parse + readable print against
// lightningcss's parse + print without minification (npm lightningcss, a
// peer), in-process on both sides, on the same files in the same run.
//   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUARN_BENCH=ON -DQUARN_TESTS=OFF
//   cmake --build build/bench --target quarn_css_bench
//   node bench/css/run.mjs
import { execFileSync } from "node:child_process";
import { existsSync, readFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { createRequire } from "node:module";

const root = join(dirname(fileURLToPath(import.meta.url)), "../..");
const require = createRequire(import.meta.url);
const bench = process.env.QUARN_CSS_BENCH || join(root, "build/bench/bench/css/quarn_css_bench");
const lightning = require("lightningcss");
const files = ["node_modules/bootstrap/dist/css/bootstrap.css", "node_modules/bulma/css/bulma.css"];
const rounds = 10;

for (const rel of files) {
  const file = join(root, rel);
  if (!existsSync(file)) {
    console.log(`${rel}: missing (npm ci)`);
    continue;
  }
  const code = readFileSync(file);
  const q = JSON.parse(execFileSync(bench, [file, String(rounds)], { encoding: "utf8" }));
  let best = Infinity;
  for (let i = 0; i < rounds; i++) {
    const t = process.hrtime.bigint();
    lightning.transform({ filename: rel, code, minify: false });
    best = Math.min(best, Number(process.hrtime.bigint() - t) / 1e6);
  }
  console.log(`${rel} (${(q.bytes / 1024).toFixed(0)} KiB, ${q.tokens} tokens)`);
  console.log(`  quarn lexer: ${(q.tokens_per_s / 1e6).toFixed(1)} M tokens/s (${q.lex_ms.toFixed(2)} ms)`);
  console.log(`  quarn parse ${q.parse_ms.toFixed(2)} ms, parse + print ${q.roundtrip_ms.toFixed(2)} ms`);
  console.log(`  lightningcss parse + print: ${best.toFixed(2)} ms`);
  console.log(`  lightningcss / quarn: ${(best / q.roundtrip_ms).toFixed(2)}x`);
}
