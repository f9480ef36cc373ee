#pragma once
// The syntax census: which lowerable features a parse met, one bit each.
// Bits are set also in attempts the parser takes back and in types, so a set
// bit only says "maybe"; a clear bit says the source has none of it.

#include <cstdint>

namespace quarn::ecma {

enum class SyntaxFeature : uint8_t {
  Arrow,                // `=>`
  Class,                // `class`
  ClassField,           // a field of a class body
  PrivateName,          // `#x`
  StaticBlock,          // `static { }`
  Template,             // a template literal, tagged or not
  Spread,               // `...`: spread and rest, in arrays, objects, calls and patterns
  Pattern,              // an object or array pattern, binding or assignment
  DefaultValue,         // `= value` in a pattern or parameter list
  Exponent,             // `**`, `**=`
  Nullish,              // `??`
  OptionalChain,        // `?.`
  LogicalAssign,        // `&&=`, `||=`, `??=`
  Async,                // `async`
  Generator,            // `function*`, `*method`
  RegExp,               // a regular-expression literal
  NewTarget,            // `new.target`
  Super,                // `super`
  Label,                // a labelled statement
  LetConst,             // `let`, `const`
  ForOf,                // `of`
  Function,             // `function`
  Typeof,               // `typeof`
  Instanceof,           // `instanceof`
  OptionalCatch,        // `catch` without a binding
  ExportNamespaceFrom,  // `export * as x from`
  Shorthand,            // `{ x }` in an object literal
  Method,               // `{ m() {} }`: a method of an object literal
  Decorator,            // `@`
  NestedRest,           // `...` before an array or object pattern
  // Only where the parser builds the node (no token shows them).
  AutoAccessor,  // `accessor x` in a class body
  Count,
};

using SyntaxCensus = uint64_t;

constexpr SyntaxCensus census_bit(SyntaxFeature f) {
  return SyntaxCensus{1} << static_cast<int>(f);
}

template <class... F>
constexpr SyntaxCensus census_of(F... f) {
  return (census_bit(f) | ... | 0);
}

// Every feature: what a file is taken to hold when nothing was counted.
inline constexpr SyntaxCensus kEveryFeature =
    (SyntaxCensus{1} << static_cast<int>(SyntaxFeature::Count)) - 1;

constexpr bool census_has(SyntaxCensus c, SyntaxFeature f) {
  return (c & census_bit(f)) != 0;
}

}  // namespace quarn::ecma
