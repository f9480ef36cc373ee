// Long and deep inputs for the minifier, each made at a given size n, and
// the n each starts from in the benchmark (4n must stay fast on one thread).
const seq = (n, f) => Array.from({ length: n }, (_, i) => f(i));
const pick = (n) => Array.from({ length: n }, (_, i) => (i % 2 ? 'a' : 'b'));
export const shapes = {
  'a + b + ... (left-deep)': (n) => `var a=1,b=2;log(${pick(n).join('+')});`,
  'a, b, ... (sequence)': (n) => `var a=1,b=2;log((${pick(n).join(',')}));`,
  'a.p0 || b.p1 || ... (left-deep)': (n) => `log(${pick(n).map((x, i) => `${x}.p${i}`).join('||')});`,
  'a < 0 || a < 1 || ... (left-deep)': (n) => `var a=1;log(${Array.from({ length: n }, (_, i) => `a<${i}`).join('||')});`,
  'a < 0 && a < 1 || ... (mixed, left-deep)': (n) =>
    `var a=1;log(${Array.from({ length: n }, (_, i) => `a<${i}${i % 2 ? '&&' : '||'}`).join('')}1);`,
  'a == 0 ? 0 : a == 1 ? 1 : ... (right-deep)': (n) =>
    `var a=1;log(${Array.from({ length: n }, (_, i) => `a==${i}?${i}:`).join('')}-1);`,
  'statements': (n) => `var a=1;${'a++;if(a)log(a);'.repeat(n / 2)}`,
  'if ... else if ... (chain)': (n) => `var a=0;${'if(log(a))log(1);else '.repeat(n)}a++`,
  'if (a == 0) return 0; ... (returns)': (n) =>
    `function g(a){${Array.from({ length: n }, (_, i) => `if(a==${i})return ${i};`).join('')}return -1}log(g(1));`,
  'nested blocks': (n) => `var a=0;${'if(log(a)){'.repeat(n)}a++${'}'.repeat(n)}`,
  'a ? a ? ... 1 : 2 : 2 (nested in the consequent)': (n) => `var a=1;log(${'a?'.repeat(n)}1${':2'.repeat(n)});`,
  'nested while': (n) => `var a=0;${'while(log(a)){'.repeat(n)}a++${'}'.repeat(n)}`,
  'nested try/catch': (n) => `var a=0;${'try{'.repeat(n)}a++${'}catch(e){log(e)}'.repeat(n)}`,
  '"s0" + "s1" + ... (string literals)': (n) => `log(${seq(n, (i) => `"s${i}"`).join('+')});`,
  '!!!...a (nested not)': (n) => `var a=1;log(${'!'.repeat(n)}a);`,
  '-(-(...a)) (nested minus)': (n) => `var a=1;log(${'-('.repeat(n)}a${')'.repeat(n)});`,
  'v0 = v1 = ... = 1 (assignment chain)': (n) => `var ${seq(n, (i) => `v${i}`).join(',')};${seq(n, (i) => `v${i}=`).join('')}1;log(v0);`,
  'nested named functions': (n) => `log(${seq(n, (i) => `function f${i}(a){return `).join('')}a${'}'.repeat(n)});`,
  'nested for (var ...)': (n) => `${seq(n, (i) => `for(var i${i}=0;i${i}<1;i${i}++)`).join('')}log(1);`,
  'constants read by a nested function': (n) => `(function(){${seq(n, (i) => `var c${i}=${i};`).join('')}log(function(){return ${seq(n, (i) => `c${i}`).join('+')}})})();`,
};
export const sizes = {
  'a + b + ... (left-deep)': 2500,
  'a, b, ... (sequence)': 2500,
  'a.p0 || b.p1 || ... (left-deep)': 2500,
  'a < 0 || a < 1 || ... (left-deep)': 2500,
  'a < 0 && a < 1 || ... (mixed, left-deep)': 2500,
  'a == 0 ? 0 : a == 1 ? 1 : ... (right-deep)': 2500,
  'statements': 25000,
  'if ... else if ... (chain)': 1000,
  'if (a == 0) return 0; ... (returns)': 2500,
  'nested blocks': 1000,
  'a ? a ? ... 1 : 2 : 2 (nested in the consequent)': 1000,
  'nested while': 1000,
  'nested try/catch': 1000,
  '"s0" + "s1" + ... (string literals)': 2500,
  '!!!...a (nested not)': 2500,
  '-(-(...a)) (nested minus)': 2500,
  'v0 = v1 = ... = 1 (assignment chain)': 2500,
  'nested named functions': 500,
  'nested for (var ...)': 1000,
  'constants read by a nested function': 2500,
};
