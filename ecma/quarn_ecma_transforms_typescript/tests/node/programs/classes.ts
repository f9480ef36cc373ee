// Parameter properties, field initialisers, super calls, accessibility modifiers.
class Base {
  log: string[] = [];
  constructor(public name: string) {
    this.log.push('base ' + name);
  }
}
let keys = 0;
function key() { return 'k' + ++keys; }
class Derived extends Base {
  counter = 10;
  [key()] = 'computed';
  #secret = 'hidden';
  static created = 0;
  constructor(name: string, private readonly age: number, protected tag = 'default', public override name2?: string) {
    super(name);
    Derived.created++;
    this.log.push('derived ' + this.age + ' ' + this.counter);
  }
  describe(this: Derived) {
    return `${this.name} ${this.age} ${this.tag} ${this.name2} ${this.#secret} ${(this as any).k1}`;
  }
}
const d = new Derived('ann', 41, undefined, 'two');
console.log(d.describe(), JSON.stringify(d.log), Derived.created, keys);
console.log(Object.keys(d).join(','));
function makeAnonymous() {
  return class {
    [key()] = 1;
    constructor(public readonly value: number) {}
  };
}
const Anonymous = makeAnonymous();
console.log(JSON.stringify(new Anonymous(5)), keys);
abstract class Shape {
  abstract area(): number;
  describe() { return 'area ' + this.area(); }
}
class Circle extends Shape {
  constructor(private r: number) { super(); }
  area() { return Math.round(Math.PI * this.r * this.r); }
}
console.log(new Circle(2).describe());
function greet(this: { who: string }, greeting: string) { return greeting + ' ' + this.who; }
console.log(greet.call({ who: 'you' }, 'hi'));
const value = <number>(42 as unknown) satisfies number;
const forced = (undefined as any)!;
console.log(value, forced, [1, 2, 3].map((n: number): string => String(n * 2)).join());
