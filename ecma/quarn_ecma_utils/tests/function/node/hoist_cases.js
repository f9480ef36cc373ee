// Arrows using this, arguments, new.target and super inside methods; the
// tool turns the arrows into function expressions, so each of these only
// keeps its meaning through the hoisted variables and helpers.
const out = [];
const log = (...xs) => out.push(JSON.stringify(xs));

class Base {
  constructor() {
    this.x = 1;
    this.list = [];
  }
  get y() {
    return 'base-y:' + this.x;
  }
  set y(v) {
    this.list.push('set-y:' + v);
  }
  m(a, b) {
    return ['base-m', this.x, a, b];
  }
  static s() {
    return 'base-s:' + this.name;
  }
}
Base.prototype.n = 10;
Base.prototype.w = 'w0';

class Derived extends Base {
  reads() {
    return ((a, b) => [this.x, arguments.length, arguments[1], a + b, super.y, super['m'](a)])(2, 3);
  }
  calls(k) {
    const f = (...xs) => [super.m(...xs), super[k](xs.length, this.x)];
    return f(7, 8);
  }
  assigns(k) {
    const f = (v) => {
      super.y = v;
      super.n = v;
      super[k] = v + 1;
      return [this.n, this[k], this.list];
    };
    return f(5);
  }
  compounds(k) {
    const f = () => {
      super.n += 2;
      super.n *= 3;
      super[k] ??= 'set-once';
      super[k] ||= 'not-again';
      return [this.n, this[k]];
    };
    return f();
  }
  updates(k) {
    this.n = 1;
    const f = () => [super.n++, ++super.n, super.n--, --super[k], this.n, this[k]];
    this[k] = 5;
    return f();
  }
  patterns() {
    const f = (arr, obj) => {
      [super.p, , super.q = 'dq'] = arr;
      ({ a: super.r, ...super.rest } = obj);
      for (super.last of arr);
      return [this.p, this.q, this.r, this.rest, this.last];
    };
    return f([1, 2], { a: 3, b: 4, c: 5 });
  }
  nested() {
    const g = () => () => () => [this.x, arguments[0], super.m(arguments[1])];
    return g()()();
  }
  keepsFunctions() {
    const self = this;
    return [
      (() => function () { return this === undefined; })()(),
      (() => ({ get z() { return this.zz; }, zz: 'own' }))().z,
      (() => self === this)(),
    ];
  }
  static statics() {
    return (() => [super.s(), this.name, super.name])();
  }
}

function F() {
  const f = () => [new.target === F, typeof new.target, this instanceof F];
  return f();
}
function G() {
  return (() => arguments)();
}

const proto = {
  hi(p) {
    return 'proto-hi:' + p;
  },
};
const obj = {
  __proto__: proto,
  call(p) {
    return (() => super.hi(p) + '|' + super.hi.name)();
  },
};

const d = new Derived();
log(d.reads(1));
log(d.calls('m'));
log(d.assigns('w'));
log(d.compounds('c'));
log(d.updates('u'));
log(d.patterns());
log(d.nested(4, 5));
log(d.keepsFunctions());
log(Derived.statics());
log(F.call({}));
log(new F());
log(Array.from(G(1, 2, 3)));
log(obj.call('q'));
console.log(out.join('\n'));
