// Declarations of small modules, printed readable; and deep literals, which
// must neither overflow the stack nor cost more than linear space.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quarn/common/source_file.h"
#include "quarn/ecma/ast/arena.h"
#include "quarn/ecma/codegen/codegen.h"
#include "quarn/ecma/parser/parser.h"
#include "quarn/isolated_declarations/fast_dts.h"

namespace quarn::isolated_declarations {
namespace {

// What one run leaves behind: an owned string and a count, so the result outlives the arena that
// held the tree.
struct Emitted {
  std::string text;
  size_t issues = 0;
};

// Parses `src` as a TypeScript module, lets the emitter rewrite that module in place into its
// declarations, then prints it.
Emitted emit(const std::string& src) {
  ast::Arena arena;
  // Declared after `arena`, so the thread's slot is restored before the arena it points to goes
  // away.
  ast::ArenaScope scope(arena);
  auto name = std::make_shared<const FileName>(FileName::real("t.ts"));
  SourceFile file(name, false, name, std::make_shared<const std::string>(src), BytePos(1));
  std::vector<ecma::ParseError> errors;
  auto parsed =
      ecma::parse_file_as_module(file, Syntax::make_ts({}), EsVersion::EsNext, nullptr, errors);
  EXPECT_TRUE(parsed.is_ok() && errors.empty()) << src;
  // EXPECT_TRUE records a failure but does not return, so this keeps `value()` from being reached
  // without a module.
  if (!parsed.is_ok()) return {};
  ast::Module module = std::move(parsed).value();
  DeclarationEmitter emitter(name);
  Emitted out;
  // Has to run before `module` is moved into `program` below.
  out.issues = emitter.emit_isolated_declarations(module).size();
  ast::Program program(std::move(module));
  codegen::CodegenConfig cfg;
  EXPECT_TRUE(codegen::print_program(cfg, nullptr, nullptr, program, out.text).is_ok());
  return out;
}

// A default inside a pattern disappears, but a default on the whole parameter survives as
// optionality: `{ a = 1 }: T = {}` becomes `{ a }?: T`.
TEST(FastDts, DefaultsInsideBindingPatternsAreDropped) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"export function f({ a = 1 }: { a?: number }): void {}",
       "export declare function f({ a }: {\n    a?: number;\n}): void;\n"},
      {"export function f([a = 1, [b = 2]]: number[][]): void {}",
       "export declare function f([a, [b]]: number[][]): void;\n"},
      {"export function f({ a: { b = 1 } = {}, ...r }: any): void {}",
       "export declare function f({ a: { b }, ...r }: any): void;\n"},
      {"export function f({ a = 1 }: { a?: number } = {}): void {}",
       "export declare function f({ a }?: {\n    a?: number;\n}): void;\n"},
      {"export class C { m({ a = 1 }: { a?: number }): void {} constructor([x = 1]: number[]) {} }",
       "export declare class C {\n    m({ a }: {\n        a?: number;\n    }): void;\n"
       "    constructor([x]: number[]);\n}\n"},
      {"export const f = ({ a = 1 }: { a?: number }): void => {};",
       "export declare const f: ({ a }: {\n    a?: number;\n}) => void;\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(emit(c.in).text, c.out) << c.in;
}

TEST(FastDts, DeepLiteralsNeedNeitherDeepStackNorQuadraticSpace) {
  // At four spaces per level, unbounded indentation would reach 160,000 characters on the deepest
  // line and gigabytes in total.
  const int depth = 40000;
  auto nest = [&](const char* open, const char* leaf, const char* close) {
    std::string s;
    for (int i = 0; i < depth; ++i) s += open;
    s += leaf;
    for (int i = 0; i < depth; ++i) s += close;
    return s;
  };
  // The third case opens an object and an array per repeat, so it nests 80,000 levels.
  const std::string cases[] = {
      "export const a = " + nest("{a:", "1", "}") + ";",
      "export const a = " + nest("[", "1", "]") + " as const;",
      "export const a = " + nest("{a:[", "1", "]}") + " satisfies unknown;",
      "export " + nest("namespace a {", "export const x = 1;", "}"),
  };
  for (const std::string& src : cases) {
    // The first source has 160,019 bytes, which caps its output at about 96 MB.
    Emitted out = emit(src);
    // Linear: the indentation stops growing.
    EXPECT_LT(out.text.size(), src.size() * 600) << src.substr(0, 40);
    // The lower bound rejects empty or cut-off output, which would pass the upper one.
    EXPECT_GT(out.text.size(), src.size()) << src.substr(0, 40);
  }
}

}  // namespace
}  // namespace quarn::isolated_declarations
