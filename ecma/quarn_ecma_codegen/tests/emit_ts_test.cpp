/*
 * Prints TypeScript types and declarations and compares readable and minified text. Small builders
 * box and wrap the type nodes, so that a table row can put together a whole statement. One loop
 * then builds each row's tree in an arena of its own and prints it twice.
 */
#include <gtest/gtest.h>

#include <functional>

#include "quarn/ecma/testing/print.h"
#include "quarn/ecma/testing/trees.h"

namespace quarn::codegen::test {
namespace {

using namespace quarn::ast;
using namespace quarn::ast::testing;

Box<TsType> kw_type(TsKeywordTypeKind k) {
  return Box<TsType>(TsType(TsKeywordType(Span(), k)));
}
// The None stands for absent type arguments, so the name prints bare.
Box<TsType> ref(const char* name) {
  return Box<TsType>(TsType(TsTypeRef(Span(), TsEntityName(ident(name)), None)));
}
// A type can't stand in a module by itself; the alias gives it a statement to be printed in and
// takes ownership of it.
Stmt alias(const char* name, Box<TsType> t) {
  return Stmt(
      Decl(Box<TsTypeAliasDecl>(TsTypeAliasDecl(Span(), false, ident(name), None, std::move(t)))));
}
// Holds no punctuation of its own. The place of use decides what comes before the type: `a: X` for
// a parameter, `=> void` for a return type.
Box<TsTypeAnn> ann(Box<TsType> t) {
  return Box<TsTypeAnn>(TsTypeAnn(Span(), std::move(t)));
}
// The key is passed as an expression, hence id. With optional set the member prints as `a?: X`.
TsTypeElement prop_sig(const char* key, Box<TsType> t, bool optional) {
  return build::ts_type_element_ts_property_signature(
      id(key), {.optional = optional, .type_ann = ann(std::move(t))});
}

// Expected texts are whole statements, because an alias ends in a semicolon and an interface does
// not.
struct Case {
  const char* name;
  std::function<Stmt()> build;
  const char* readable;
  const char* minified;
};

TEST(EmitTs, TypesAndDeclarations) {
  using K = TsKeywordTypeKind;
  Case cases[] = {
      {"union",
       [] {
         return alias("A", Box<TsType>(TsType(TsUnionOrIntersectionType(TsUnionType(
                               Span(), vec<Box<TsType>>(kw_type(K::TsStringKeyword),
                                                        kw_type(K::TsNumberKeyword)))))));
       },
       "type A = string | number;\n", "type A=string|number;"},
      {"conditional",
       [] {
         // Arguments follow the printed order: checked type, `extends` type, then the two results.
         // `T` is built twice since each Box has one owner.
         return alias(
             "A",
             Box<TsType>(TsType(TsConditionalType(Span(), ref("T"), kw_type(K::TsStringKeyword),
                                                  kw_type(K::TsNeverKeyword), ref("T")))));
       },
       "type A = T extends string ? never : T;\n", "type A=T extends string ? never : T;"},
      {"function type",
       [] {
         return alias("F", Box<TsType>(TsType(TsFnOrConstructorType(
                               TsFnType(Span(),
                                        vec<TsFnParam>(TsFnParam(BindingIdent(
                                            ident("a"), Option<Box<TsTypeAnn>>(ann(ref("X")))))),
                                        None, ann(kw_type(K::TsVoidKeyword)))))));
       },
       "type F = (a: X) => void;\n", "type F=(a:X)=>void;"},
      {"type literal",
       [] {
         // Readable output ends every member with a semicolon; the minified form has one between
         // members and none before `}`. The semicolon after the brace belongs to the alias.
         return alias("O", Box<TsType>(TsType(TsTypeLit(
                               Span(), vec<TsTypeElement>(prop_sig("a", ref("X"), true),
                                                          prop_sig("b", ref("Y"), false))))));
       },
       "type O = {\n    a?: X;\n    b: Y;\n};\n", "type O={a?:X;b:Y};"},
      {"keyof array",
       [] {
         // `[]` binds tighter than `keyof`, so an array type as the operand needs no parentheses.
         return alias("K", Box<TsType>(TsType(TsTypeOperator(
                               Span(), TsTypeOperatorOp::KeyOf,
                               Box<TsType>(TsType(TsArrayType(Span(), ref("T"))))))));
       },
       "type K = keyof T[];\n", "type K=keyof T[];"},
      {"interface",
       [] {
         // What follows `extends` in an interface is held as an expression, so `J` is made with id
         // instead of ref.
         return Stmt(Decl(Box<TsInterfaceDecl>(
             TsInterfaceDecl(Span(), ident("I"), false, None,
                             vec<TsExprWithTypeArgs>(TsExprWithTypeArgs(Span(), id("J"), None)),
                             TsInterfaceBody(Span(), {})))));
       },
       "interface I extends J {\n}\n", "interface I extends J{}"},
      {"const enum",
       [] {
         // `B` has no initializer and prints as its name alone. Commas stand between members, with
         // none after the last.
         return Stmt(Decl(Box<TsEnumDecl>(build::ts_enum_decl(
             ident("E"),
             {.declare = true,
              .is_const = true,
              .members = vec<TsEnumMember>(
                  TsEnumMember(Span(), TsEnumMemberId(ident("A")), Option<Box<Expr>>(num(1, "1"))),
                  TsEnumMember(Span(), TsEnumMemberId(ident("B")), None))}))));
       },
       "declare const enum E {\n    A = 1,\n    B\n}\n", "declare const enum E{A=1,B}"},
      {"dotted namespace",
       [] {
         // Built from the inside out, as each body is moved into its owner. A namespace whose body
         // is another namespace prints as a dotted name with a single block.
         TsNamespaceBody inner(TsModuleBlock(Span(), {}));
         TsNamespaceBody body(build::ts_namespace_decl(ident("b"), std::move(inner)));
         return Stmt(Decl(Box<TsModuleDecl>(
             build::ts_module_decl(TsModuleName(ident("a")), {.body = std::move(body)}))));
       },
       "namespace a.b {\n}\n", "namespace a.b{}"},
      {"as satisfies non-null",
       [] {
         // Each step moves the former expression into the next node. `as` and `satisfies` group to
         // the left, so this nesting prints without parentheses.
         Box<Expr> e(Expr(TsNonNullExpr(Span(), id("a"))));
         Box<Expr> as(Expr(TsAsExpr(Span(), std::move(e), ref("T"))));
         return expr_stmt(Box<Expr>(Expr(TsSatisfiesExpr(Span(), std::move(as), ref("U")))));
       },
       "a! as T satisfies U;\n", "a! as T satisfies U;"},
  };
  for (const Case& c : cases) {
    // The arena has to exist before build runs, since the builder makes its nodes at that point.
    TreeArena t;
    Module m = module(c.build());
    EXPECT_EQ(print(m), c.readable) << c.name;
    EXPECT_EQ(print(m, minified()), c.minified) << c.name;
  }
}

}  // namespace
}  // namespace quarn::codegen::test
