// Merged namespaces: a later block reads the members earlier blocks export,
// unless it binds the name itself.
const outer = 'outer';
namespace N {
  export const x = 1;
  export let count = 0;
  export function bump() { return ++count; }
  export class K { static tag = 'K'; }
  export enum E { A = 3 }
  export namespace Inner { export const deep = 'deep'; }
  export const outer = 'member';
  const hidden = 'hidden';
  console.log(hidden);
}
namespace N {
  console.log(x, bump(), count, K.tag, E.A, Inner.deep, outer);
  count = 10;
  [count] = [20];
  ({ count } = { count: 30 });
  const o = { x, count };
  console.log(JSON.stringify(o), typeof hidden);
  function shadow(x: number) { return x * 2; }
  console.log(shadow(5), (() => { const count = 'local'; return count; })());
}
namespace N {
  const x = 'own';
  console.log(x, count);
  export namespace Inner { console.log(deep); }
}
namespace A.B.C {
  export const x = 2;
}
namespace A.B {
  console.log(C.x);
}
namespace A {
  console.log(B.C.x);
}
function f() {
  namespace L { export const y = 'in f'; }
  namespace L { console.log(y); }
}
f();
console.log(N.count, outer);
