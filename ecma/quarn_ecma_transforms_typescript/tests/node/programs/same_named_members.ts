// Members named as the namespace around them: the functions that fill them
// take the outer namespace's parameter, whatever a user's `N` means there.
namespace N {
  export namespace N { export const a = 1; }
  console.log(N.a);
}
namespace N {
  export namespace N { export const b = 2; }
  console.log(N.b);
}
console.log(N.N.a, N.N.b);
namespace M {
  export const x = 3;
}
namespace M {
  export namespace M { export const y = x; }
}
console.log(M.M.y);
namespace P {
  export const P = 4;
}
namespace P {
  export enum E { A = 5 }
  export namespace Q { export const z = 6; }
  console.log(P, E.A, Q.z);
}
console.log(P.P, P.E.A, P.Q.z);
