"use strict";
class Shape {
  constructor(name) {
    this.name = name;
  }
  describe() {
    return "shape " + this.name;
  }
  static of(n) {
    return new this(n);
  }
}
class Circle extends Shape {
  #radius;
  constructor(r) {
    super("circle");
    this.#radius = r;
  }
  get area() {
    return Math.round(Math.PI * Math.pow(this.#radius, 2));
  }
  describe() {
    return super.describe() + " r=" + this.#radius;
  }
}
class ValidationError extends Error {
  constructor(field) {
    super("bad " + field);
    this.field = field;
  }
}
const Even = { [Symbol.hasInstance]: (n) => n % 2 === 0 };

const c = Circle.of(2);
console.log(c.describe(), c.area, c instanceof Shape, c instanceof Circle, 4 instanceof Even);
const [first, second] = new Set(["x", "y", "z"]);
const [head, ...tail] = "h\u{1F600}llo";
console.log(first, second, head, tail.join(""));
const sym = Symbol("s");
const source = { a: 1, b: 2, [sym]: 3 };
const { a, ...others } = source;
const merged = { ...others, c: 3 };
console.log(a, Object.keys(others), others[sym], JSON.stringify(merged), typeof sym, typeof merged);
console.log([...new Map([[1, 2]])].length, Math.max(...[3, 9, 4]));
function tag(strings) {
  return strings.raw.join("|") + Object.isFrozen(strings);
}
console.log(tag`a${1}\nb`);
function* count(n) {
  for (let i = 0; i < n; i++) yield i * i;
  return "done";
}
console.log([...count(4)].join(","));
const e = new ValidationError("age");
console.log(e instanceof ValidationError, e instanceof Error, e.message, e.field, String(e));
async function run(values) {
  let total = 0;
  for (const v of await Promise.all(values.map((v) => Promise.resolve(v)))) total += v;
  try {
    await Promise.reject(new Error("no"));
  } catch (err) {
    total += err.message.length;
  }
  return total;
}
run([1, 2, 3]).then((total) => console.log("async", total));
