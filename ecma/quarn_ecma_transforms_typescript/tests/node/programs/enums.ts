// Numbering, strings, computed members, reverse mappings, merging and inlining.
enum Direction { Up = 1, Down, Left, Right }
enum Flags { None = 0, A = 1 << 0, B = 1 << 1, AB = A | B, Mask = ~(A | B) & 0xff, Neg = -AB }
enum Text { Hello = 'hello', World = 'world', Both = `${Hello} ${World}`, Prefixed = 'p' + Flags.AB }
enum Weird { Inf = 1 / 0, NegInf = -Infinity, NotANumber = NaN, Frac = 7 / 2, Rem = -7 % 3, Pow = 2 ** 10 }
let calls = 0;
function next() { return ++calls * 10; }
enum Runtime { First = next(), Second = First, Third = next() }
enum Runtime { Fourth = Third + 1, Fifth }
const enum Inlined { One = 1, Two = One + 1, Name = 'inlined' }
const enum Mixed { Known = 3, Unknown = next() }

function show(label: string, value: unknown) {
  console.log(label, JSON.stringify(value));
}
show('Direction', Direction);
show('reverse', [Direction[1], Direction[Direction.Left], Direction['Right']]);
show('Flags', Flags);
show('Text', Text);
show('Weird', [Weird.Inf, Weird.NegInf, Number.isNaN(Weird.NotANumber), Weird.Frac, Weird.Rem, Weird.Pow, Weird[Weird.Inf]]);
show('Runtime', Runtime);
show('calls', calls);
show('Inlined', [Inlined.One, Inlined.Two, Inlined.Name, Inlined.Two * 2]);
show('Mixed', [Mixed.Known]);
show('keys', Object.keys(Direction));
let d: Direction = Direction.Up;
d++;
show('increment', [d, Direction[d]]);
