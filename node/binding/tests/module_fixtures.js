'use strict';
// ES modules that log into the shared log of log.js: live bindings, a cycle,
// export star and namespace re-exports, defaults, classes, top-level this and
// an import of a CommonJS module. Compiled to each module system and run, they
// must log what Node.js logs when it runs them natively.
const fixtures = {
  'log.js': 'export const log = []; export function say(...v) { log.push(v.map(String).join(" ")); }',
  'counter.js': [
    'export let n = 0;',
    'export function inc() { n++; return n; }',
    'export default function counterName() { return "counter"; }',
    'const odd = 5; export { odd as "odd name" };',
  ].join('\n'),
  'a.js': [
    'import { fromB } from "./b.js";',
    'import { say } from "./log.js";',
    'export function fromA() { return "A"; }',
    'export function callB() { return fromB(); }',
    'say("a evaluated");',
  ].join('\n'),
  'b.js': [
    'import { fromA } from "./a.js";',
    'import { say } from "./log.js";',
    'export function fromB() { return "B+" + fromA(); }',
    'say("b evaluated");',
  ].join('\n'),
  'star.js': 'export * from "./counter.js"; export * as ns from "./counter.js"; export const own = "own";',
  'reexport.js': [
    'export { inc as increment, default as counterDefault } from "./counter.js";',
    'export { default } from "./counter.js";',
    'import { n } from "./counter.js";',
    'export { n as current };',
  ].join('\n'),
  'classes.js': [
    'export class Point { constructor(x) { this.x = x; } get double() { return this.x * 2; } }',
    'export default class { static kind() { return "anon"; } }',
    'export const obj = { m() { return this === obj; }, get g() { return this === obj; }, set s(v) { this.v = v; } };',
  ].join('\n'),
  'values.js': 'const v = 40; export default v + 2; export var late; late = "set later";',
  'this.js': 'import { say } from "./log.js"; say("top this", typeof this); export const arrow = (() => typeof this)();',
  'plain.cjs': 'module.exports = function plain() { return "plain"; }; module.exports.extra = "extra";',
  'main.js': [
    'import { say, log } from "./log.js";',
    'import counterName, { n, inc } from "./counter.js";',
    'import * as counter from "./counter.js";',
    'import { callB } from "./a.js";',
    'import * as star from "./star.js";',
    'import def, { increment, counterDefault, current } from "./reexport.js";',
    'import Anon, { Point, obj } from "./classes.js";',
    'import fortyTwo, { late } from "./values.js";',
    'import { arrow } from "./this.js";',
    'import plain, { extra } from "./plain.cjs";',
    'say("start", n, counterName());',
    'say("inc", inc(), n, counter.n, current);',
    'say("increment", increment(), n, star.n, star.ns.n);',
    'say("star", Object.keys(star).sort().join(","), star.own, star.default === undefined);',
    'say("ns keys", Object.keys(counter).sort().join(","), counter["odd name"]);',
    'say("defaults", def === counterName, counterDefault(), def(), star.ns.default === counterName);',
    'say("cycle", callB());',
    'obj.s = 3;',
    'say("class", new Point(4).double, Anon.kind(), obj.m(), obj.g, obj.v);',
    'say("values", fortyTwo, late);',
    'say("this", arrow);',
    'say("cjs", plain(), extra, typeof plain);',
    'say("tag", ((s) => s.raw[0])`x${n}`);',
    'export { log };',
  ].join('\n'),
};

module.exports = { fixtures };
