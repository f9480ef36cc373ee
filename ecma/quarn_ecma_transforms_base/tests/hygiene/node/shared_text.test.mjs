// Real code through the worst case hygiene meets: every bound identifier is
// renamed to the one text `v`, each binding keeping a context of its own, so
// that only hygiene keeps them apart. The packages are copied to a temporary
// node_modules with every file transformed, and a probe calls a handful of
// their exported functions in both copies; the results must agree. The same
// packages go through mangle mode too (every name short, none preserved).
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import test from "node:test";
import { skipWithoutInput } from "../../../../../tools/missing_input.mjs";

const tool = process.env.QUARN_HYGIENE_TOOL;
const root = path.join(process.env.QUARN_SOURCE_DIR ?? ".", "node_modules");
const skip = skipWithoutInput(!tool ? "QUARN_HYGIENE_TOOL is not set" : !fs.existsSync(path.join(root, "lodash")) ? "node_modules is absent" : false);

function filesOf(dir, pick) {
  const out = [];
  for (const entry of fs.readdirSync(dir, { withFileTypes: true, recursive: true })) {
    if (!entry.isFile()) continue;
    const file = path.join(entry.parentPath ?? entry.path, entry.name);
    if (pick(path.relative(dir, file))) out.push(file);
  }
  return out.sort();
}

// Copies each package into `dest` and transforms the files `pick` selects.
function transformPackages(dest, packages, flags) {
  let count = 0;
  for (const { name, pick, module } of packages) {
    const from = path.join(root, name);
    const to = path.join(dest, name);
    fs.cpSync(from, to, { recursive: true });
    const files = filesOf(from, pick);
    assert.ok(files.length > 0, `${name} has files to transform`);
    const args = [...flags, module ? "--module" : "--program"];
    for (const f of files) args.push(f, path.join(to, path.relative(from, f)));
    execFileSync(tool, args, { stdio: ["ignore", "ignore", "inherit"], maxBuffer: 1 << 26 });
    count += files.length;
  }
  return count;
}

// Runs the probe (an ES module whose `base` is the node_modules to load from)
// and returns what it prints.
function probe(code, base, cwd) {
  const file = path.join(cwd, `probe-${path.basename(base)}.mjs`);
  fs.writeFileSync(file, `const base = ${JSON.stringify(base)};\n${code}`);
  return execFileSync(process.execPath, [file], { encoding: "utf8", cwd, env: { ...process.env, NODE_ENV: "production" } });
}

const js = (rel) => /\.(c|m)?js$/.test(rel);
// The files the d3 packages load (the rest ship their bundles in dist/).
const picks = { internmap: /^src\/.*\.js$/, delaunator: /^index\.js$/, "robust-predicates": /^(index|esm\/[^/]+)\.js$/ };

const suites = [
  {
    name: "lodash, whole and per method",
    packages: [{ name: "lodash", pick: js }],
    probe: `
      import { createRequire } from "node:module";
      const require = createRequire(base + "/");
      const _ = require(base + "/lodash/lodash.js");
      const m = (n) => require(base + "/lodash/" + n + ".js");
      const fp = require(base + "/lodash/fp.js");
      const out = {
        chunk: _.chunk([1, 2, 3, 4, 5], 2), sortBy: _.sortBy([{ a: 3, b: 1 }, { a: 1, b: 2 }], ["a"]),
        groupBy: _.groupBy([6.1, 4.2, 6.3], Math.floor), template: _.template("<% _.each(xs, function(x) { %><b><%- x %></b><% }); %>")({ xs: ["<a>", "b"] }),
        words: [_.camelCase("Foo Bar-baz"), _.kebabCase("fooBar"), _.startCase("--foo-bar--"), _.deburr("déjà vu")],
        merge: _.merge({ a: [{ b: 2 }, { d: 4 }] }, { a: [{ c: 3 }, { e: 5 }] }), eq: _.isEqual({ a: [1, { b: new Set([2]) }] }, { a: [1, { b: new Set([2]) }] }),
        clone: _.cloneDeep({ a: [1, new Date(0), /x/g, new Map([[1, { m: 2 }]])] }), uniq: _.uniqBy([2.1, 1.2, 2.3], Math.floor),
        get: [_.get({ a: [{ b: { c: 3 } }] }, "a[0].b.c"), _.set({}, "x[0].y", 5), _.pick({ a: 1, b: 2, c: 3 }, ["a", "c"]), _.omit({ a: 1, b: 2 }, "a")],
        seq: _.chain([1, 2, 3, 4]).map((x) => x * x).filter((x) => x % 2 === 0).reverse().value(), curry: _.curry((a, b, c) => a + b * c)(1)(2)(3),
        partial: _.partialRight((a, b, c) => [a, b, c], 2, 3)(1), flow: _.flow([_.add, _.negate(_.isNaN)])(1, 2), memo: _.memoize((x) => x * 2)(21),
        zip: _.unzip(_.zip(["a", "b"], [1, 2], [true, false])), range: [_.range(0, 20, 5), _.rangeRight(3)], inter: _.intersectionBy([2.1, 1.2], [2.3, 3.4], Math.floor),
        orderBy: _.orderBy([{ u: "b", a: 2 }, { u: "a", a: 2 }, { u: "c", a: 1 }], ["a", "u"], ["desc", "asc"]), pad: [_.padStart("7", 3, "0"), _.truncate("a long sentence here", { length: 10 })],
        methods: [m("chunk")([1, 2, 3], 2), m("debounce").length, m("isPlainObject")({}), m("flattenDeep")([1, [2, [3, [4]]]]), m("sumBy")([{ n: 4 }, { n: 2 }], "n"), m("toPath")("a.b[0].c")],
        fp: [fp.map((x) => x + 1)([1, 2]), fp.get("a.b")({ a: { b: 7 } }), fp.flow(fp.filter((x) => x > 1), fp.sum)([1, 2, 3])],
      };
      console.log(JSON.stringify(out));`,
  },
  {
    name: "d3 modules",
    packages: ["d3-array", "d3-format", "d3-scale", "d3-interpolate", "d3-color", "d3-time", "d3-time-format", "internmap", "d3-shape", "d3-path", "d3-hierarchy", "d3-geo", "d3-dsv", "d3-quadtree", "d3-delaunay", "delaunator", "robust-predicates", "d3-contour", "d3-force", "d3-dispatch", "d3-timer", "d3-random", "d3-polygon", "d3-chord"]
      .map((name) => ({ name, pick: (rel) => (picks[name] ?? /^dist\/[^/]+\.mjs$/).test(rel), module: true })),
    probe: `
      const d = async (n) => import(base + "/" + n + "/dist/" + n + ".mjs");
      const a = await d("d3-array"), f = await d("d3-format"), s = await d("d3-scale"), sh = await d("d3-shape"), h = await d("d3-hierarchy");
      const g = await d("d3-geo"), dsv = await d("d3-dsv"), q = await d("d3-quadtree"), del = await d("d3-delaunay"), c = await d("d3-contour");
      const fo = await d("d3-force"), r = await d("d3-random"), p = await d("d3-polygon"), ch = await d("d3-chord"), i = await d("d3-interpolate"), tf = await d("d3-time-format");
      const data = [3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8, 9, 7, 9];
      const lin = s.scaleLinear().domain([0, 10]).range([0, 100]).nice();
      const time = s.scaleUtc().domain([new Date(Date.UTC(2020, 0, 1)), new Date(Date.UTC(2020, 11, 31))]);
      const tree = h.hierarchy({ n: 1, children: [{ n: 2 }, { n: 3, children: [{ n: 4 }] }] }).sum((x) => x.n);
      h.treemap().size([100, 60])(tree);
      const sim = fo.forceSimulation([{ x: 0, y: 0 }, { x: 1, y: 0 }, { x: 0, y: 1 }]).force("charge", fo.forceManyBody()).force("link", fo.forceLink([{ source: 0, target: 1 }])).stop();
      for (let k = 0; k < 30; ++k) sim.tick();
      const out = {
        array: [a.extent(data), a.quantile(data, 0.3), a.bisect([1, 2, 3, 4], 2.5), a.cumsum(data), a.ticks(0, 1, 7), [...a.rollup(data, (v) => v.length, (x) => x % 3)], a.bin().thresholds(4)(data).map((b) => [b.x0, b.x1, b.length]), a.fsum(data), a.least(data), a.shuffler(() => 0.25)([1, 2, 3, 4])],
        format: [f.format(",.2f")(1234567.891), f.format(".3s")(0.000123), f.format("+$,.0f")(-42), f.formatLocale({ decimal: ",", thousands: ".", grouping: [3], currency: ["", "€"] }).format("$,.2f")(1234.5), f.precisionFixed(0.05)],
        scale: [lin(3.3), lin.ticks(5), lin.invert(42), time.ticks(4).map(Number), time.tickFormat()(new Date(Date.UTC(2020, 5, 1))), s.scaleOrdinal(["a", "b"])(3), s.scaleLog().domain([1, 1000]).ticks(3), s.scaleQuantize().domain([0, 1]).range(["x", "y", "z"])(0.5), s.scaleSequential(i.interpolateRgb("red", "blue"))(0.5)],
        shape: [sh.line().curve(sh.curveCatmullRom)([[0, 0], [1, 2], [2, 1], [3, 3]]), sh.arc()({ innerRadius: 10, outerRadius: 20, startAngle: 0, endAngle: 2 }), sh.pie()([1, 2, 3]).map((x) => x.endAngle), sh.stack().keys(["a", "b"])([{ a: 1, b: 2 }, { a: 3, b: 4 }]).map((l) => l.map((x) => [...x]))],
        hierarchy: tree.descendants().map((x) => [x.value, x.x0, x.y1, x.depth]),
        geo: [g.geoArea({ type: "Polygon", coordinates: [[[0, 0], [0, 10], [10, 10], [10, 0], [0, 0]]] }), g.geoDistance([0, 0], [90, 45]), g.geoMercator().scale(100)([10, 20]), g.geoPath(g.geoOrthographic())({ type: "LineString", coordinates: [[0, 0], [30, 30]] }), g.geoCentroid({ type: "MultiPoint", coordinates: [[0, 0], [10, 10]] })],
        dsv: [dsv.csvParse("a,b\\n1,\\"x,y\\"\\n3,4"), dsv.tsvFormat([{ a: 1, b: "q" }])],
        quadtree: q.quadtree([[0, 0], [5, 5], [9, 1]]).find(6, 4),
        delaunay: [...del.Delaunay.from([[0, 0], [1, 0], [0, 1], [1, 1], [0.4, 0.6]]).triangles], contour: c.contours().size([3, 3]).thresholds([0.5])([0, 0, 0, 0, 1, 0, 0, 0, 0]).map((x) => x.coordinates),
        force: sim.nodes().map((n) => [n.x.toFixed(6), n.y.toFixed(6)]), random: r.randomNormal.source(r.randomLcg(0.5))(0, 1)(), polygon: [p.polygonHull([[0, 0], [2, 0], [1, 1], [1, 3]]), p.polygonArea([[0, 0], [4, 0], [4, 3]])],
        chord: ch.chord()([[1, 2], [3, 4]]).map((x) => [x.source.value, x.target.startAngle]), interpolate: [i.interpolate({ a: [1, "2px"] }, { a: [3, "6px"] })(0.5), i.interpolateZoom([0, 0, 1], [10, 10, 2])(0.5)],
        timeFormat: [tf.utcFormat("%Y-%m-%d %A %j")(new Date(Date.UTC(2021, 2, 14))), +tf.utcParse("%d/%m/%Y")("31/12/1999")],
      };
      console.log(JSON.stringify(out));`,
  },
  {
    name: "three.js math",
    packages: [{ name: "three", pick: (rel) => rel === "build/three.module.js", module: true }],
    probe: `
      const T = await import(base + "/three/build/three.module.js");
      const m = new T.Matrix4().makeRotationFromEuler(new T.Euler(0.3, 0.2, 0.1)).setPosition(1, 2, 3);
      const v = new T.Vector3(1, 2, 3).applyMatrix4(m);
      const q = new T.Quaternion().setFromAxisAngle(new T.Vector3(0, 1, 0), 0.5).slerp(new T.Quaternion(), 0.3);
      const box = new T.Box3().setFromPoints([new T.Vector3(0, 0, 0), new T.Vector3(1, 5, -2)]);
      const geo = new T.BoxGeometry(1, 2, 3, 2, 2, 2).toNonIndexed();
      geo.computeBoundingSphere();
      const ray = new T.Ray(new T.Vector3(0, 0, 5), new T.Vector3(0, 0, -1));
      const curve = new T.CatmullRomCurve3([new T.Vector3(0, 0, 0), new T.Vector3(1, 1, 0), new T.Vector3(2, 0, 1)]);
      const scene = new T.Scene().add(new T.Mesh(new T.SphereGeometry(1, 8, 6), new T.MeshBasicMaterial({ color: 0x336699 })));
      scene.updateMatrixWorld(true);
      const out = {
        v: v.toArray(), m: m.clone().invert().elements, q: q.toArray(), box: [box.getCenter(new T.Vector3()).toArray(), box.getSize(new T.Vector3()).toArray()],
        geo: [geo.attributes.position.count, geo.boundingSphere.radius], ray: ray.intersectBox(box, new T.Vector3()), color: new T.Color("hsl(120, 50%, 50%)").getHexString(),
        curve: curve.getPoints(4).map((p) => p.toArray()), spherical: new T.Spherical().setFromVector3(new T.Vector3(1, 1, 1)), json: scene.toJSON().geometries[0].type,
        tri: new T.Triangle(new T.Vector3(), new T.Vector3(1, 0, 0), new T.Vector3(0, 1, 0)).getArea(), ease: T.MathUtils.smootherstep(0.3, 0, 1),
      };
      console.log(JSON.stringify(out));`,
  },
  {
    name: "react-dom server rendering",
    packages: [
      { name: "react", pick: (rel) => /^(index|jsx-runtime)\.js$|^cjs\/.*\.js$/.test(rel) },
      { name: "react-dom", pick: (rel) => /^(server|server\.node)\.js$|^cjs\/react-dom-server-legacy\.node\..*\.js$/.test(rel) },
    ],
    probe: `
      import { createRequire } from "node:module";
      const require = createRequire(base + "/");
      const React = require(base + "/react/index.js");
      const { renderToStaticMarkup } = require(base + "/react-dom/server.node.js");
      const h = React.createElement;
      const Ctx = React.createContext("none");
      function List({ items }) { const [n] = React.useState(items.length); const t = React.useContext(Ctx); return h("ul", { className: t }, items.map((x, k) => h("li", { key: k, "data-n": n }, x, h("br")))); }
      class Box extends React.Component { render() { return h("section", { style: { marginTop: 3, color: "red" } }, this.props.children); } }
      const html = renderToStaticMarkup(h(Ctx.Provider, { value: "dark" }, h(Box, null, h(List, { items: ["a & b", "<c>"] }), h(React.Fragment, null, "x", 1, null, false))));
      console.log(JSON.stringify({ html }));`,
  },
];

const modes = [
  { name: "shared text", flags: ["--shared"], sample: /\bv\d+\b/ },
  { name: "mangled", flags: ["--plain", "--mangle"], sample: /\b[a-zA-Z$_]\b/ },
];

for (const suite of suites) {
  for (const mode of modes) {
    test(`${suite.name}: ${mode.name}`, { skip }, () => {
      const dir = fs.mkdtempSync(path.join(os.tmpdir(), "quarn-hygiene-"));
      try {
        const dest = path.join(dir, "node_modules");
        transformPackages(dest, suite.packages, mode.flags);
        const original = probe(suite.probe, root, dir);
        const renamed = probe(suite.probe, dest, dir);
        assert.ok(original.length > 100, "the probe prints its results");
        assert.equal(renamed, original);
        const sample = suite.packages[0];
        const first = filesOf(path.join(dest, sample.name), sample.pick)[0];
        assert.match(fs.readFileSync(first, "utf8"), mode.sample);
      } finally {
        fs.rmSync(dir, { recursive: true, force: true });
      }
    });
  }
}
