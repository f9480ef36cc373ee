// Dotted namespace names: each part is a namespace nested in the one before,
// so a part may reuse the name of a part before it or of a namespace within.
namespace D.D {
  export namespace D { export const a = 1; }
}
console.log(D.D.D.a);

namespace A.B.C {
  export const x = 1;
  console.log(typeof A, typeof B, B.C === C, C.x);
}
console.log(A.B.C.x);

// The last part names the first: inside, `P` is the innermost namespace.
namespace P.Q.P {
  export const v = 'inner';
  console.log(P.v, Q.P === P);
}
console.log(P.Q.P.v, typeof P.v);

namespace R.R.R {
  export const depth = 3;
  export function who() { return R.depth; }
}
console.log(R.R.R.who(), Object.keys(R), Object.keys(R.R));

// A later block of a dotted name merges into the first.
namespace M.N {
  export const x = 'first';
  export let count = 0;
}
namespace M.N {
  export const y = x + ' and second';
  count += 2;
}
namespace M {
  console.log(N.x, N.y, N.count);
}
console.log(M.N.y, M.N.count);

function inFunction() {
  namespace F.F { export const z = 'in f'; }
  namespace F.F { console.log(z, F.z); }
  return F.F.z;
}
console.log(inFunction());

// A binding of the innermost block named like its own part shadows the part.
namespace S.T {
  const T = 'local';
  export const w = T;
}
console.log(S.T.w);
namespace U.V {
  export namespace U { export const k = 'U in V'; }
  console.log(U.k, V.U === U);
}
console.log(U.V.U.k);
namespace X.Y { export function Y() { return 'fn'; } }
console.log(X.Y.Y());
