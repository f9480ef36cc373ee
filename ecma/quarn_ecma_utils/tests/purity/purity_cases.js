// Expression statements the purity test must judge right: run as it is and
// with every statement called pure removed, this script prints the same.
// Operators are assumed not to reach user valueOf or toString (the purity
// rules take that for granted), so no case relies on them.
var log = [];
function t(name, f) {
  try {
    f();
    log.push(name + ': ok');
  } catch (e) {
    log.push(name + ': ' + e.constructor.name);
  }
}
var declared = 1;
var obj = { a: 1 };
var counter = 0;
function* gen() {
  log.push('iterated');
  yield 1;
}
function effect() {
  counter++;
  return counter;
}

t('undeclared read', function () { undeclaredName; });
t('undeclared in sequence', function () { undeclaredName, 1; });
t('declared read', function () { declared; });
t('typeof undeclared', function () { typeof undeclaredName; });
t('safe globals', function () { Math; Object; NaN; undefined; Infinity; Date; Promise; });
t('math member', function () { Math.floor; Math.PI; });
t('math call', function () { Math.max(1, 2); Math.floor(declared); });
t('math call with effect', function () { Math.max(effect(), 2); });
t('date call', function () { Date(); });
t('new date', function () { new Date(); });
t('string method', function () { 'abc'.charAt(0); 'a,b'.split(','); 'x'.toUpperCase(); });
t('string method with effect', function () { 'abc'.charAt(effect()); });
t('empty function call', function () { (function () {})(); !function (a, b) {}(1, 2); });
t('function with default', function () { !function (a = effect()) {}(); });
t('object member', function () { ({}.x); ({ a: 1 }.a); ({ 1: 2 }[1]); });
t('object getter', function () { ({ get x() { log.push('getter'); return 1; } }.x); });
t('object computed key', function () { ({ [effect()]: 1 }.x); });
t('object proto', function () { ({ __proto__: { get x() { log.push('proto getter'); } } }.x); });
t('object spread', function () { ({ ...{ get a() { log.push('spread getter'); } } }); });
t('object literal', function () { ({ a: 1, b: declared, c: [1, 2] }); });
t('object shorthand undeclared', function () { ({ undeclaredName }); });
t('object value effect', function () { ({ a: effect() }); });
t('array spread', function () { [...gen()]; });
t('array literal', function () { [1, declared, , 'a']; });
t('array effect', function () { [effect()]; });
t('class plain', function () { (class {}); (class { m() { effect(); } }); });
t('class static field', function () { (class { static x = effect(); }); });
t('class static block', function () { (class { static { log.push('static block'); } }); });
t('class field', function () { (class { x = effect(); }); });
t('class computed key', function () { (class { [effect()]() {} }); });
t('class static getter member', function () {
  (class { static get x() { log.push('static getter'); } }.x);
});
t('class extends', function () { (class extends effect {}); });
t('arrow and function', function () { () => effect(); (function () { effect(); }); });
t('unary', function () { !declared; void 0; -1; typeof declared; });
t('delete', function () { delete obj.a; });
t('void effect', function () { void effect(); });
t('binary', function () { declared + 1; declared === 2; 'a' + 'b'; });
t('conditional', function () { declared ? 1 : 2; declared ? effect() : 2; });
t('logical', function () { declared || effect(); 0 && effect(); });
t('template', function () { `a${declared}`; });
t('tagged template', function () { (function () { log.push('tag'); })`a`; });
t('assignment', function () { counter = counter + 1; });
t('update', function () { counter++; });
t('call', function () { effect(); });
t('new', function () { new Object(); });
t('this', function () { this; });
t('parenthesised', function () { (declared); ((undeclaredName)); });
t('optional member', function () { obj?.a; });
t('optional call', function () { Math.max?.(1); effect?.(); });
t('member of declared', function () { obj.a; obj.missing; });
t('member of undefined', function () { var u; u.x; });
t('sequence', function () { effect(), declared, effect(); });
t('document', function () { typeof document; });
t('literal statements', function () { 1; 'not a directive'; null; /re/; });

console.log(log.join('\n'));
console.log('counter ' + counter);
console.log('obj ' + JSON.stringify(obj));
