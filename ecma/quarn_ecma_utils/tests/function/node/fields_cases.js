// Public fields become assignments after every super() call (or the first
// statements of a base constructor): the same objects, in the same order.
const out = [];
const log = (...xs) => out.push(JSON.stringify(xs));
let seq = 0;

class Base {
  a = ++seq;
  b = this.a * 10;
  constructor(p) {
    this.p = p;
  }
}

class Derived extends Base {
  c = this.p + '!';
  d;
  constructor(flag) {
    if (flag) super('t');
    else super('f');
    this.after = this.c;
  }
}

class Value extends Base {
  e = 'e';
  constructor() {
    const self = super('v');
    this.same = self === this;
  }
}

class Arrow extends Base {
  f = 'f';
  constructor() {
    const make = () => super('arrow');
    make();
  }
}

class Default extends Base {
  g = this.p.length;
}

class NoSuper {
  h = 1;
  i = this.h + 1;
  constructor() {
    this.j = this.i + 1;
  }
}

const keys = (o) => Object.entries(o);
log(keys(new Derived(true)));
log(keys(new Derived(false)));
log(keys(new Value()));
log(keys(new Arrow()));
log(keys(new Default('abc')));
log(keys(new NoSuper()));
log(seq);
console.log(out.join('\n'));
