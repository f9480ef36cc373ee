// The type-pruning visitors against parsed TypeScript: in each source, names
// starting with "T" stand only in type positions (or in declarations without
// runtime meaning) and names starting with "v" only in runtime code. The
// pruning visitors must meet every "v" name, in the order the full walk meets
// them, and no "T" name; the full walk must meet every name of the source, so
// a row cannot pass by parsing to less than it says.
#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "quarn/common/file_name.h"
#include "quarn/common/source_map.h"
#include "quarn/ecma/ast/arena.h"
#include "quarn/ecma/parser/parser.h"
#include "quarn/ecma/visit/no_types.h"
#include "quarn/ecma/visit/traversal.h"
#include "quarn/ecma/visit/visit.h"

namespace quarn::ast {
namespace {

template <class Base>
class NameLog : public Base {
 public:
  std::vector<std::string> names;
  void visit_ident(const Ident& n) override { names.push_back(n.sym.to_string()); }
  void visit_ident_name(const IdentName& n) override { names.push_back(n.sym.to_string()); }
};

// The hook traversal walks what the type-pruning visitors walk.
struct NameHooks : HookMember {
  std::vector<std::string> names;
  void enter_ident(Ident& n) { names.push_back(n.sym.to_string()); }
  void enter_ident_name(IdentName& n) { names.push_back(n.sym.to_string()); }
};

template <class Base>
class NameLogMut : public Base {
 public:
  std::vector<std::string> names;
  void visit_mut_ident(Ident& n) override { names.push_back(n.sym.to_string()); }
  void visit_mut_ident_name(IdentName& n) override { names.push_back(n.sym.to_string()); }
};

struct Row {
  const char* what;
  const char* src;
};

const Row kRows[] = {
    {"annotations",
     "let v1: T1 = v2; function v3(v4: T2, ...v5: T3[]): T4 { return v4; }\n"
     "const v6 = (v7: T5): T6 => v7; try {} catch (v8: T7) {}\n"
     "const { v9 }: T8 = v10;"},
    {"class members",
     "class v1 { v2: T1 = v3; v4?: T2; v5(v6: T3): T4 { return v6; }\n"
     "  get v7(): T5 { return v8; } set v9(v10: T6) {} }"},
    {"type parameters",
     "function v1<T1 extends T2 = T3>() {} class v2<T4> { v3<T5>() {} }\n"
     "const v4 = <T6,>(v5: T6) => v5; const v6 = function <T7>() {};"},
    {"type arguments", "v1<T1>(v2); new v3<T2>(); v4<T3>`x${v5}`; class v6 extends v7<T4> {}"},
    {"instantiation expressions", "const v1 = v2<T1>;"},
    {"implements", "class v1 implements T1, T2.T3<T4> {}"},
    {"interfaces",
     "interface T1 extends T2<T3> { T4: T5; (T6: T7): T8; new (): T9; T10(): void;\n"
     "  [T11: string]: T12 }\n"
     "export default interface T13 {}"},
    {"type aliases",
     "type T1<T2> = { [T3 in keyof T2]: T2[T3] } | typeof T4 | T5.T6 | [T7?, ...T8[]];"},
    {"type-wrapping expressions", "v1 as T1; v2 satisfies T2; <T3>v3; v4!; v5 as const;"},
    {"index signatures", "class v1 { [T1: string]: T2; static [T3: number]: T4 }"},
    {"declare",
     "declare const T1: number; declare function T2(): void; declare class T3 { T4: number }\n"
     "declare enum T5 { T6 } declare namespace T7 { const T8 = 1; }\n"
     "declare module 'm' { export const T9 = 1; } declare global { var T10: number }\n"
     "class v1 { declare T11: string; v2 = v3 }"},
    {"UMD global name", "export as namespace T1; export const v1 = v2;"},
    // These have runtime meaning and are walked whole.
    {"enums and namespaces",
     "enum v1 { v2 = v3, v4 } const enum v5 { v6 }\n"
     "namespace v7 { export const v8 = v9; } module v10.v11 { v12; }"},
    {"parameter properties", "class v1 { constructor(private v2: T1, readonly v3 = v4) {} }"},
    {"import equals", "import v1 = require('m'); import v2 = v3.v4; export = v5;"},
};

// The names of `names` that start with one of `firsts` and a digit (not
// `constructor` and the like).
std::vector<std::string> only(const std::vector<std::string>& names, std::string_view firsts) {
  std::vector<std::string> out;
  for (const std::string& n : names)
    if (n.size() > 1 && firsts.find(n[0]) != std::string_view::npos &&
        std::isdigit(static_cast<unsigned char>(n[1])))
      out.push_back(n);
  return out;
}

std::vector<std::string> words(std::string_view src) {
  std::vector<std::string> out;
  auto word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
  for (size_t i = 0; i < src.size();) {
    size_t j = i;
    while (j < src.size() && word(src[j])) ++j;
    if (j > i) out.emplace_back(src.substr(i, j - i));
    i = j + (j == i);
  }
  return out;
}

TEST(NoTypes, WalksRuntimeCodeAndNoTypePosition) {
  SourceMap cm;
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.what);
    Arena arena;
    ArenaScope scope(arena);
    std::vector<ecma::ParseError> errors;
    auto file = cm.new_source_file(std::make_shared<const FileName>(FileName::anon()), row.src);
    auto parsed =
        ecma::parse_file_as_module(*file, Syntax::make_ts({}), EsVersion::EsNext, nullptr, errors);
    ASSERT_TRUE(parsed.is_ok()) << parsed.error().debug();
    ASSERT_TRUE(errors.empty()) << errors[0].debug();
    Module m = std::move(parsed).value();

    NameLog<Visit> full;
    visit_with(m, full);
    std::vector<std::string> in_source = only(words(row.src), "Tv");
    std::set<std::string> met(full.names.begin(), full.names.end());
    for (const std::string& n : in_source) EXPECT_TRUE(met.count(n)) << n << " never walked";

    NameLog<NoTypesVisit> pruned;
    visit_with(m, pruned);
    EXPECT_EQ(only(pruned.names, "Tv"), only(full.names, "v"));

    NameLogMut<NoTypesVisitMut> pruned_mut;
    visit_mut_with(m, pruned_mut);
    EXPECT_EQ(only(pruned_mut.names, "Tv"), only(full.names, "v"));

    HookChain<NameHooks> hooks;
    traversal::walk_module(m, hooks);
    EXPECT_EQ(hooks.member<0>().names, pruned_mut.names);
  }
}

}  // namespace
}  // namespace quarn::ast
