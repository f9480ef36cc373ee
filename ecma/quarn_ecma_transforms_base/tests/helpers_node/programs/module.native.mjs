"use strict";
import { inspect } from "node:util";

const key = { toString: () => "dynamic" };
class Registry {
  #items = new Map();
  static #made = 0;
  #check(name) {
    if (typeof name !== "string") throw new TypeError("names are strings");
    return name;
  }
  constructor() {
    Registry.#made++;
  }
  add(name, value) {
    this.#items.set(this.#check(name), value);
    return this;
  }
  get size() {
    return this.#items.size;
  }
  static made() {
    return Registry.#made;
  }
  *[Symbol.iterator]() {
    yield* this.#items;
  }
}
const r = new Registry().add("a", 1).add("b", 2);
new Registry();
console.log(r.size, Registry.made(), [...r].map(([k, v]) => k + v).join(" "));
try {
  r.add(5, 1);
} catch (err) {
  console.log(err.constructor.name, err.message);
}
const options = { [key]: true, ...{ depth: 1 }, colors: false };
const { depth, ...rest } = options;
console.log(inspect(rest), depth, Object.keys({ ...options }));
const {} = options;
const pairs = Object.entries({ x: 1, y: 2 });
for (const [k, v] of pairs) console.log(k, v);
const label = (strings, ...values) => strings.map((s, i) => s + (values[i] ?? "")).join("");
console.log(label`n=${pairs.length}.`);
async function* ticks(n) {
  for (let i = 0; i < n; i++) yield await Promise.resolve(i);
}
let sum = 0;
for await (const t of ticks(4)) sum += t;
console.log("ticks", sum);
export const done = true;
