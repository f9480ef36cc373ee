// Namespaces: exports, nesting, dotted names, merging with functions and classes, aliases.
namespace Geometry {
  export const origin = { x: 0, y: 0 };
  export let count = 0;
  export function make(x: number, y: number) {
    count++;
    return { x, y };
  }
  export namespace Shapes {
    export class Square {
      constructor(public side: number) {}
      area() { return this.side * this.side; }
    }
    export enum Kind { Square = 'square', Circle = 'circle' }
  }
  const hidden = 'not exported';
  export function reveal() { return hidden + ' ' + count; }
  export const { a, b: [c], d = 4 } = { a: 1, b: [3] };
}
namespace Geometry {
  export const second = typeof Geometry.make;
}
namespace Outer.Inner.Deep {
  export const value = 'deep';
  export function path() { return value; }
}
function Merged() { return 'function'; }
namespace Merged {
  export const extra = 'extra';
}
class Box { static kind() { return 'box'; } }
namespace Box {
  export const version = 2;
}
namespace Aliases {
  import Sq = Geometry.Shapes.Square;
  export import Kind = Geometry.Shapes.Kind;
  export const side = new Sq(3).area();
}
Geometry.make(1, 2);
console.log(JSON.stringify(Geometry.origin), Geometry.count, Geometry.reveal());
console.log(new Geometry.Shapes.Square(4).area(), Geometry.Shapes.Kind.Circle, Geometry.second);
console.log(Geometry.a, Geometry.c, Geometry.d);
console.log(Outer.Inner.Deep.path(), Object.keys(Outer), Object.keys(Outer.Inner));
console.log(Merged(), Merged.extra, Box.kind(), Box.version);
console.log(Aliases.side, Aliases.Kind.Square);
