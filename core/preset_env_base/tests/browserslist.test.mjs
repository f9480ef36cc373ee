// The target-query resolver against the browserslist package over the same
// release data: the named queries, unknown browsers and a few hundred
// generated queries must select the same browser versions (as sets), and the
// same queries must fail.
import { test } from "node:test";
import assert from "node:assert/strict";
import { createRequire } from "node:module";
import { execFileSync } from "node:child_process";
import { join } from "node:path";

const root = process.env.QUARN_ROOT;
const tool = process.env.QUARN_RESOLVE_TOOL;
const require = createRequire(join(root ?? ".", "package.json"));

function load() {
  try {
    return {
      browserslist: require("browserslist"),
      agents: require("caniuse-lite/dist/unpacker/agents").agents,
    };
  } catch (e) {
    if (process.env.CI) throw e;
    return null;
  }
}
const peer = root && tool ? load() : null;
const skip = peer ? false : "browserslist or the resolver tool is missing";

// One clock for both sides: the date-relative queries depend on it.
const NOW = Date.UTC(2026, 11, 20, 12, 0, 0);

function peerAnswer(q) {
  const real = Date.now;
  Date.now = () => NOW;
  try {
    const list = peer.browserslist(q, { mobileToDesktop: true, ignoreUnknownVersions: true });
    return [...new Set(list)].sort().join(",");
  } catch (e) {
    return "ERR " + e.message;
  } finally {
    Date.now = real;
  }
}

function ourAnswers(queries) {
  const out = execFileSync(tool, [String(NOW)], { input: queries.join("\n") + "\n" });
  return out.toString().split("\n").slice(0, queries.length);
}

function sortedItems(line) {
  return line.startsWith("ERR ") ? line : line.split(",").filter(Boolean).sort().join(",");
}

function compare(queries) {
  const ours = ourAnswers(queries);
  const bad = [];
  queries.forEach((q, i) => {
    const want = peerAnswer(q);
    const got = sortedItems(ours[i]);
    if (want !== got) bad.push({ q, want: want.slice(0, 300), got: got.slice(0, 300) });
  });
  return bad;
}

const NAMED = [
  "defaults",
  "> 0.5%, last 2 versions, not dead",
  "ie 11",
  "chrome 60",
  "chrome 58, ie 11",
  "node 14",
  "dead",
  "not dead",
  "firefox esr",
  "maintained node versions",
  "last 2 versions",
  "op_mini all",
  "safari tp",
  "ios 15.2",
  "android 4.4",
  "and_chr 100",
  "electron 20",
  "unknownbrowser 12",
  "last 2 foo versions",
  "foo >= 3",
  "not ie 11",
  "chrome 200",
  "node 99",
  "gibberish query text",
  "electron 99.0",
  "not dead and ie 11",
];

test("named queries agree with browserslist", { skip }, () => {
  assert.deepEqual(compare(NAMED), []);
});

// Numbers past what a double or a machine word holds, and dates that do not
// exist, read as browserslist reads them: no query fails without naming itself.
test("queries with extreme numbers agree with browserslist", { skip }, () => {
  const queries = [
    "> 0.0000000000000000000000000000000000000000000000000001%",
    "> 0." + "0".repeat(400) + "1%",
    "cover 0." + "0".repeat(400) + "1%",
    ">= 99999999999999999999999999999999999999999999999999%",
    "last 99999999999999999999 versions",
    "last 18446744073709551617 chrome versions",
    "last 99999999999999999999 major versions",
    "last 0." + "0".repeat(400) + "1 years",
    "last 1e400 years",
    "last .5 years",
    "last 99999999999999999999.5 years",
    "since 99999999999",
    "since 300000",
    "since 275760",
    "since 50",
    "since 2020-99999999999",
    "since 2020-02-30",
    "since 2024-02-29",
    "since 2023-02-29",
    "since 2020-13",
    "since 2020-00",
    "since 1970-01-99999",
    "since 0000002015-0003",
  ];
  assert.deepEqual(compare(queries), []);
});

// Long queries: the matching must not recurse once per character.
test("long queries agree with browserslist", { skip }, () => {
  const long = [
    "x".repeat(100000),
    "chrome " + "9".repeat(100000),
    "ie 11, ".repeat(15000) + "chrome 100",
    "ie 11 or ".repeat(10000) + "x".repeat(50000),
    "last 2 versions and " + " ".repeat(100000) + "ie 11",
  ];
  assert.deepEqual(compare(long), []);
});

// A small deterministic generator.
function rng(seed) {
  let s = seed >>> 0;
  return () => {
    s = (s * 1664525 + 1013904223) >>> 0;
    return s / 2 ** 32;
  };
}

function generate(count) {
  const r = rng(52);
  const pick = (xs) => xs[Math.floor(r() * xs.length)];
  const names = Object.keys(peer.agents);
  const aliases = ["fx", "ff", "ios", "explorer", "blackberry", "operamini", "chromeandroid",
    "firefoxandroid", "Chrome", "Safari", "IE", "Edge"];
  const versionOf = (name) => {
    const list = peer.agents[name].versions.filter(Boolean);
    return pick(list).split("-")[0];
  };
  const single = () => {
    const name = pick(names);
    const v = versionOf(name);
    const n = 1 + Math.floor(r() * 4);
    switch (Math.floor(r() * 22)) {
      case 0: return `${name} ${v}`;
      case 1: return `${name} >= ${v}`;
      case 2: return `${name} < ${v}`;
      case 3: return `${name} <= ${v}`;
      case 4: return `${name} > ${v}`;
      case 5: return `${name} ${versionOf(name)} - ${v}`;
      case 6: return `last ${n} ${name} versions`;
      case 7: return `last ${n} ${name} major versions`;
      case 8: return `unreleased ${name} versions`;
      case 9: return `${pick([">", ">=", "<", "<="])} ${pick(["0.5", "1", "0.1", "2", "5", ".3", "0.05"])}%`;
      case 10: return `cover ${pick(["50", "80", "90", "95", "99.5"])}%`;
      case 11: return `last ${n} versions`;
      case 12: return `last ${n} major versions`;
      case 13: return `since ${2010 + Math.floor(r() * 16)}${r() < 0.3 ? "-06" : ""}`;
      case 14: return `last ${n} years`;
      case 15: return `node ${pick(["0.10", "4", "6", "8", "10", "12", "14", "16.3", "18", "20", "22.1.0", "24"])}`;
      case 16: return `node ${pick([">=", "<", ">"])} ${pick(["14", "18.0", "20.5", "22"])}`;
      case 17: return `electron ${pick(["1.0", "2.0", "10.0", "20.0", "30.0", "37.0"])}`;
      case 18: return `last ${n} ${pick(["electron", "node"])} ${pick(["versions", "major versions"])}`;
      case 19: return pick(["dead", "defaults", "firefox esr", "op_mini all", "safari tp", "maintained node versions", "unreleased versions"]);
      case 20: return `${pick(aliases)} ${pick(["10", "11", "12", "60", "15.2"])}`;
      default: return `${name} ${v}`;
    }
  };
  const out = [];
  while (out.length < count) {
    let q = single();
    const joins = Math.floor(r() * 3);
    for (let k = 0; k < joins; k++) {
      const sep = pick([", ", " or ", " and ", ", not ", " and not "]);
      q += sep + single();
    }
    out.push(q);
  }
  return out;
}

test("generated queries agree with browserslist", { skip }, () => {
  const queries = generate(400);
  const bad = compare(queries);
  const rate = ((queries.length - bad.length) / queries.length) * 100;
  console.log(`# agreement ${queries.length - bad.length}/${queries.length} (${rate.toFixed(1)}%)`);
  assert.deepEqual(bad.slice(0, 10), []);
});
