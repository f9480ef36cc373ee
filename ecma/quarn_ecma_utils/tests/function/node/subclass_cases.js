// Derived constructors: arrows read this only after super() has run.
const out = [];
const log = (...xs) => out.push(JSON.stringify(xs));

class A {
  constructor(v) {
    this.v = v;
  }
  who() {
    return 'A:' + this.v;
  }
}

class B extends A {
  constructor(flag) {
    const early = () => typeof flag;
    if (flag) super('yes');
    else super('no');
    this.get = () => [this.v, early(), super.who(), arguments.length];
  }
}

class C extends A {
  constructor() {
    let r;
    const f = () => this.v;
    r = (super(3), f());
    this.r = r;
    this.arrow = () => [this.r, new.target === C];
  }
}

class D extends C {
  constructor() {
    super();
    this.nt = (() => new.target.name)();
  }
}

log(new B(true).get());
log(new B(false).get());
const c = new C();
log(c.r, c.arrow());
log(new D().nt, new D().arrow());
console.log(out.join('\n'));
