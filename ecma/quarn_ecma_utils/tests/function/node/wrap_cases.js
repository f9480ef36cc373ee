// Async functions through the function wrapper: names, lengths, this,
// arguments and results stay what they were; declarations may be called
// before their position.
const out = [];
const log = (...xs) => out.push(JSON.stringify(xs));

const early = hoisted(1, 2);

async function hoisted(a, b = 2, ...rest) {
  return [a, b, rest, arguments.length];
}
async function patterns(x, { y }, [z], w = 0) {
  return [x, y, z, w];
}
const named = async function inner(a) {
  return typeof inner + ':' + a;
};
const anon = async function (a, b) {
  return this === undefined ? 'no-this' : this.tag + a + b;
};
const noParams = async function () {
  return 'none';
};
const arrow = async (p, q) => p * q;
const restArrow = async (...xs) => xs.length;
const holder = { tag: 'T', anon };

(async () => {
  const fns = [hoisted, patterns, named, anon, noParams, arrow, restArrow];
  log(fns.map((f) => [f.name, f.length]));
  log(await early);
  log(await hoisted(4, undefined, 6, 7));
  log(await patterns(1, { y: 2 }, [3]));
  log(await named('n'));
  log(await holder.anon(1, 2));
  log(await anon.call({ tag: 'C' }, 3, 4));
  log(await noParams());
  log(await arrow(6, 7), await restArrow(1, 2, 3));
  console.log(out.join('\n'));
})();
