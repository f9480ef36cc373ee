// More long and deep inputs, in the same form as shapes.mjs: each made at a
// given size n, with the n it starts from in the benchmark.
const seq = (n, f) => Array.from({ length: n }, (_, i) => f(i));
export const shapes = {
  '"s0" + "s1" + ... (string literals)': (n) => `log(${seq(n, (i) => `"s${i}"`).join('+')});`,
  '!!!...a (nested not)': (n) => `var a=1;log(${'!'.repeat(n)}a);`,
  '-(-(...a)) (nested minus)': (n) => `var a=1;log(${'-('.repeat(n)}a${')'.repeat(n)});`,
  'v0 = v1 = ... = 1 (assignment chain)': (n) => `var ${seq(n, (i) => `v${i}`).join(',')};${seq(n, (i) => `v${i}=`).join('')}1;log(v0);`,
  'nested named functions': (n) => `log(${seq(n, (i) => `function f${i}(a){return `).join('')}a${'}'.repeat(n)});`,
  'nested for (var ...)': (n) => `${seq(n, (i) => `for(var i${i}=0;i${i}<1;i${i}++)`).join('')}log(1);`,
};
export const sizes = {
  '"s0" + "s1" + ... (string literals)': 2500,
  '!!!...a (nested not)': 2500,
  '-(-(...a)) (nested minus)': 2500,
  'v0 = v1 = ... = 1 (assignment chain)': 2500,
  'nested named functions': 500,
  'nested for (var ...)': 1000,
};
