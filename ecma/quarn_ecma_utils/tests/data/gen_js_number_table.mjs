// Writes js_number_table.txt: what Node.js itself computes for number-to-text,
// toFixed, string-to-number, ** and the 32-bit operators, over edge cases and
// seeded random values. The table is committed; run this again after changing
// the value lists:
//   node ecma/quarn_ecma_utils/tests/data/gen_js_number_table.mjs
//
// Lines (tab-separated, doubles as 16 hex digits of their bits):
//   S  x  text                 String(x)
//   F  x  digits  text         x.toFixed(digits)
//   N  json-string  y          Number(string)
//   P  a  b  y                 a ** b
//   B  op  a  b  y             a op b for << >> >>> | & ^, and ~a (b is 0)

import { writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

let seed = 0x2545f491;
function rand() {
  // mulberry32
  seed = (seed + 0x6d2b79f5) | 0;
  let t = seed;
  t = Math.imul(t ^ (t >>> 15), t | 1);
  t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
  return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
}
const randInt = (n) => Math.floor(rand() * n);
const pick = (list) => list[randInt(list.length)];

const view = new DataView(new ArrayBuffer(8));
function bits(x) {
  view.setFloat64(0, x);
  return view.getBigUint64(0).toString(16).padStart(16, '0');
}
function fromBits(b) {
  view.setBigUint64(0, BigInt.asUintN(64, b));
  return view.getFloat64(0);
}
function next(x, dir) {
  view.setFloat64(0, x);
  return fromBits(view.getBigUint64(0) + BigInt(dir));
}
function randomBits() {
  let b = 0n;
  for (let i = 0; i < 4; i++) b = (b << 16n) | BigInt(randInt(65536));
  return fromBits(b);
}

// ---- doubles
const special = [
  0, -0, NaN, Infinity, -Infinity, Number.MIN_VALUE, -Number.MIN_VALUE, Number.MAX_VALUE,
  -Number.MAX_VALUE, Number.EPSILON, 2 ** 53, 2 ** 53 - 1, 2 ** 53 + 2, -(2 ** 53), 2 ** 31,
  2 ** 31 - 1, -(2 ** 31), -(2 ** 31) - 1, 2 ** 32, 2 ** 32 - 1, 2 ** 32 + 1, 2 ** 32 + 5, 2 ** 64,
  2 ** 63, 1e21, 1e20, 1e-6, 1e-7, 1.5e-7, 0.1, 0.2, 0.3, 1 / 3, 2 / 3, 123.456, 1.005, 0.125,
  0.375, 2.5, 3.5, -1.5, -2.5, -0.0001, 0.0005, 1e300, -1e300, 1e-300, 5e-324, 1.7976931348623157e308,
  2.2250738585072014e-308, 2.225073858507201e-308, 1, -1, 1.5, 0.5, 10, 100, 1234567890123456789,
  0.000001234, 123e-20, 1.45, 1.55, 8.345, 1.0049999999999999, 4.35, 0.615, 10.235, 1.255, 1e15,
  1e16, 1e17, 999999999999999999999, 9.999999999999999e20, 3e9, -3e9, 4294967296.5, -4294967296.5,
];
const doubles = [...special];
for (let e = -330; e <= 310; e++) {
  const p = Number(`1e${e}`);
  doubles.push(p, next(p, 1), next(p, -1), -p, Number(`5e${e}`), Number(`1.5e${e}`));
}
for (let e = -1074; e <= 1023; e += 7) doubles.push(2 ** e, -(2 ** e));
for (let k = -40; k <= 40; k++) doubles.push(k + 0.5, k / 8, k / 16, k * 1.25);
for (let k = 0; k < 300; k++) doubles.push(Math.round(rand() * 1e6) / 1e3 + 0.0005);
for (let k = 0; k < 1500; k++) doubles.push(randomBits());
for (let k = 0; k < 500; k++) doubles.push(Math.floor(rand() * 2 ** 53) * pick([1, -1, 2 ** 20, 2 ** -30]));
for (let k = 0; k < 800; k++) doubles.push(Math.round(rand() * 10 ** randInt(12)) / 10 ** randInt(12));
for (let k = 0; k < 200; k++) doubles.push(rand() * 2e21, rand() * 2e-6, -rand() * 1e-6);
const finite = doubles.filter((x) => Number.isFinite(x));

const lines = [];
for (const x of doubles) lines.push(`S\t${bits(x)}\t${String(x)}`);

const fixedDigits = [0, 1, 2, 3, 5, 10, 20, 100];
for (const x of doubles.slice(0, special.length)) {
  for (const d of fixedDigits) lines.push(`F\t${bits(x)}\t${d}\t${x.toFixed(d)}`);
}
for (let k = 0; k < 2500; k++) {
  const x = k % 3 === 0 ? pick(doubles) : pick(finite) / 10 ** randInt(8);
  const d = k % 5 === 0 ? randInt(101) : pick(fixedDigits);
  lines.push(`F\t${bits(x)}\t${d}\t${x.toFixed(d)}`);
}

// ---- strings
const spaces = [
  '', ' ', '\t', '\n', '\r', '\f', '\u00a0', '\u1680', '\u2000', '\u2005', '\u200a', '\u2028',
  '\u2029', '\u202f', '\u205f', '\u3000', '\ufeff', '\u0085', '\u180e', '\u200b', '\u001c', '  \n ',
];
const fixedStrings = [
  '', ' ', '   ', ' 12 ', '1e3', '.5', '5.', '.', '0x1f', '0X1F', '0b101', '0B101', '0o17', '0O17',
  '0x', '0b', '0o', '0x10000000000000000', '0x00000000000000001', '0xffffffffffffffff',
  '0x1fffffffffffff', '0x20000000000001', '0x20000000000003', '0x20000000000002',
  '0x2000000000000100000000000000000001', '0x+1', '0b+1', '0o+7', '0x-1', '-0x1', '+0X1', '-0b1',
  '+0o7', '0x1g', '0b2', '0o8', '00x1', 'infinity', '+infinity', '-infinity', 'Infinity',
  '+Infinity', '-Infinity', 'INF', 'inf', 'Inf', 'INFINITY', 'NaN', 'nan', '-NaN', 'abc', '1,2',
  '1_000', '1e400', '-1e400', '1e-400', '-1e-400', '-0', '+0', '0', '00012', '0.0e0', '1e', '1e+',
  '1e-', 'e5', '+', '-', '++1', '--1', '+-1', '1.2.3', '1..2', '1e5.5', ' 1 2 ', '\u00a012\u00a0',
  '12\ufeff', '\ufeff12', '\u008512', '12\u0085', '\v12', '1\v2', '12\v', '9007199254740993',
  '9007199254740992.5', '9007199254740993.0000000000000001', '2.4703282292062328e-324',
  '2.4703282292062327e-324', '2.4703282292062327208828439643411068618252990130716238221279284125033775363510437593264991818081799618989828234772285886546332835517796989819938739800539093906315035659515570226392290858392449105184435931802849936536152500319370457678249219365623669863658480757001585769269903706311928279558551332927834338409351978015531246597263579574622766465272827220056374006485499977096599470454020828166226237857393450736339007967761930577506740176324673600968951340535537458516661134223766678604162159680461914467291840300530057530849048765391711386591646239524912623653881879636239373280423891018672348497668235089863388587925628302755995657524455507255189313690836254779186948667994968324049705821028513185451396213837722826145437693412532098591327667236328125e-324',
  '1' + '0'.repeat(400), '0.' + '0'.repeat(400) + '1', '1.' + '0'.repeat(30) + '1', '0'.repeat(50) + '7',
  '123456789012345678901234567890', '0x' + 'f'.repeat(300), '0b' + '1'.repeat(1100),
  '0o' + '7'.repeat(400), '1.7976931348623157e308', '1.7976931348623158e308', '1.7976931348623159e308',
  '4.9e-324', '5e-324', '2.2250738585072011e-308', '0.1', '0.30000000000000004', '1E3', '1e+3',
  '1e-3', '-.5', '+.5', '-5.', '\u0660', '\uff11', '1\u00a0', '1\n\n',
];
const strings = [...fixedStrings];
const bodies = () => {
  const x = pick(finite);
  switch (randInt(9)) {
    case 0: return String(x);
    case 1: return x.toExponential(randInt(20));
    case 2: return Math.abs(x) < 1e21 ? x.toFixed(randInt(25)) : String(x);
    case 3: return x.toPrecision(1 + randInt(21));
    case 4: {
      const n = BigInt(randInt(2 ** 30)) * BigInt(randInt(2 ** 30)) * BigInt(1 + randInt(2 ** 12));
      const radix = pick([2, 8, 16]);
      const prefix = { 2: pick(['0b', '0B']), 8: pick(['0o', '0O']), 16: pick(['0x', '0X']) }[radix];
      const digits = n.toString(radix);
      return prefix + (radix === 16 && rand() < 0.5 ? digits.toUpperCase() : digits);
    }
    case 5: return String(randInt(1e9)) + '.' + String(randInt(1e9)).padStart(9, '0') + 'e' + (randInt(700) - 350);
    case 6: return pick(['Infinity', 'infinity', 'NaN', '.', '1e', 'e1', '0x', 'abc', '0x1z', '1_0']);
    case 7: return '0'.repeat(randInt(5)) + String(randInt(1e6)) + pick(['', '.', '.0', 'e0', 'E-2']);
    default: return String(randInt(2 ** 31));
  }
};
for (let k = 0; k < 3000; k++) {
  const body = bodies();
  const sign = /^0[xXbBoO]/.test(body) ? pick(['', '', '', '+', '-']) : pick(['', '+', '-']);
  strings.push(pick(spaces) + sign + body + pick(spaces));
}
for (const s of strings) lines.push(`N\t${JSON.stringify(s)}\t${bits(Number(s))}`);

// ---- exponentiation
const bases = [0, -0, 1, -1, 2, -2, 0.5, -0.5, NaN, Infinity, -Infinity, 10, 3, 1e-10, 1e10,
  Number.MIN_VALUE, Number.MAX_VALUE, 1 + Number.EPSILON, 1 - Number.EPSILON / 2, 7.5, -7.5, 1.1];
const exps = [0, -0, 1, -1, 0.5, -0.5, 2, 3, -3, Infinity, -Infinity, NaN, 1 / 3, 1e10, -1e10, 53,
  1024, -1074, 1.5, 2 ** 53, 2 ** 53 + 2, 0.1, 2.5];
for (const a of bases) for (const b of exps) lines.push(`P\t${bits(a)}\t${bits(b)}\t${bits(a ** b)}`);
for (let k = 0; k < 1500; k++) {
  const a = k % 2 ? pick(finite) : (rand() - 0.5) * 20;
  const b = k % 3 ? randInt(40) - 20 : (rand() - 0.5) * 40;
  lines.push(`P\t${bits(a)}\t${bits(b)}\t${bits(a ** b)}`);
}

// ---- 32-bit operators
const ints = [0, -0, 1, -1, 31, 32, 33, -31, -32, 63, 64, 2 ** 31, 2 ** 31 - 1, -(2 ** 31),
  2 ** 32, 2 ** 32 - 1, 2 ** 32 + 5, -(2 ** 32) - 5, NaN, Infinity, -Infinity, 1e300, -1e300, 1.5,
  -1.5, 2.9, -2.9, 3e9, -3e9, 4294967296.5, 2 ** 53, 2 ** 53 + 2, 2 ** 64, 5e-324, 0.9999, -8];
const counts = [0, 1, 31, 32, 33, -1, -32, NaN, Infinity, 2 ** 32 + 5, 1.5, -1.5, 3e9, 1e300, -(2 ** 31)];
const ops = {
  '<<': (a, b) => a << b,
  '>>': (a, b) => a >> b,
  '>>>': (a, b) => a >>> b,
  '|': (a, b) => a | b,
  '&': (a, b) => a & b,
  '^': (a, b) => a ^ b,
};
for (const [op, f] of Object.entries(ops)) {
  for (const a of ints) for (const b of counts) lines.push(`B\t${op}\t${bits(a)}\t${bits(b)}\t${bits(f(a, b))}`);
  for (let k = 0; k < 150; k++) {
    const a = pick(doubles);
    const b = pick([pick(doubles), randInt(70) - 5]);
    lines.push(`B\t${op}\t${bits(a)}\t${bits(b)}\t${bits(f(a, b))}`);
  }
}
for (const a of [...ints, ...doubles.slice(0, 400)]) lines.push(`B\t~\t${bits(a)}\t${bits(0)}\t${bits(~a)}`);

const out = join(dirname(fileURLToPath(import.meta.url)), 'js_number_table.txt');
writeFileSync(out, lines.join('\n') + '\n');
console.log(`${lines.length} lines written to ${out}`);
