// TypeScript declarations and class syntax: interfaces, type aliases, enums,
// namespaces and modules, `declare`, import-equals, export assignment,
// modifiers with their order errors, parameter properties, abstract and
// declared members, annotations on bindings, and the errors with their spans.

#include <gtest/gtest.h>

#include "ts_show.h"

namespace quarn::ecma::testing {
namespace {

// Decorators stay on for every caller, since one table parses `@dec<T>() class K {}` and another
// expects an error inside `@dec<T>`. Only dts varies: with it set the source is read as a
// declaration file, which changes what is accepted, such as a nested `declare`.
Syntax ts_syntax(bool dts = false) {
  TsSyntax s;
  s.dts = dts;
  s.decorators = true;
  return Syntax::make_ts(s);
}

std::string show_decl(const ast::Decl& d);

// Declared ahead because the printers are mutually recursive: show_decl prints a namespace body
// through show_items, which goes through show_item back to show_decl for each nested declaration.
std::string show_items(const ast::Vec<ast::ModuleItem>& items);

// Prints the class without its name, so `class K {}` comes out as `class { }`. Declarations and
// default exports share this printer; `declare` belongs to the declaration node, so show_decl
// writes it before calling here.
std::string show_class(const ast::Class& c) {
  std::string out;
  if (c.is_abstract) out += "abstract ";
  out += "class";
  show_type_params(c.type_params, out);
  // Type arguments of the superclass sit in a field of their own, apart from the expression, and
  // are printed only when there is a superclass. `extends B<T>` is thus put together from two
  // fields.
  if (c.super_class) {
    out += " extends ";
    show_ts_expr(**c.super_class, out);
    show_type_args(c.super_type_params, out);
  }
  // The index picks the separator: the first entry gets the keyword and later ones a comma, so an
  // empty list prints nothing. The `extends` list of an interface works the same way.
  for (uint32_t i = 0; i < c.implements.size(); ++i) {
    out += i ? ", " : " implements ";
    show_ts_expr(*c.implements[i].expr, out);
    show_type_args(c.implements[i].type_args, out);
  }
  out += " {";
  for (const ast::ClassMember& m : c.body) {
    out += ' ';
    // Appends the modifiers in one fixed order, whatever order the source had. A table entry
    // therefore can't prove source order; wrong orders are covered by the error cases, such as
    // TS1029 for `override static x`.
    auto mods = [&](const ast::Option<ast::Accessibility>& acc, bool is_static, bool is_abstract,
                    bool is_override, bool readonly, bool declare) {
      // Indexed by the numeric value of the enum, so the strings must keep the order of the
      // Accessibility enumerators. Reordering either side alone would print the wrong word.
      static constexpr const char* kAcc[] = {"public ", "protected ", "private "};
      if (declare) out += "declare ";
      if (acc) out += kAcc[static_cast<int>(*acc)];
      if (is_static) out += "static ";
      if (is_abstract) out += "abstract ";
      if (is_override) out += "override ";
      if (readonly) out += "readonly ";
    };
    switch (m.kind()) {
      case ast::ClassMember::Kind::ClassProp: {
        auto& p = m.as_class_prop();
        mods(p.accessibility, p.is_static, p.is_abstract, p.is_override, p.readonly, p.declare);
        // Only identifier keys are spelled out. String, numeric and computed keys all collapse to
        // `<key>`, so a case using them checks the member's shape but not its name.
        out += p.key.is_ident() ? p.key.as_ident().sym.to_string() : "<key>";
        if (p.is_optional) out += '?';
        // Written before the annotation, which gives `z!: U`. Variables differ: there the pattern
        // printer has already added the type, and the mark lands after it.
        if (p.definite) out += '!';
        show_ann(p.type_ann, out);
        if (p.value) out += " = " + show(**p.value);
        break;
      }
      case ast::ClassMember::Kind::Method: {
        auto& p = m.as_method();
        // The two false arguments stand for readonly and declare, which are not shown on methods.
        // The Errors table expects both to be reported there, as ReadOnlyMethod and TS1031.
        mods(p.accessibility, p.is_static, p.is_abstract, p.is_override, false, false);
        if (p.kind == ast::MethodKind::Getter) out += "get ";
        if (p.kind == ast::MethodKind::Setter) out += "set ";
        out += p.key.is_ident() ? p.key.as_ident().sym.to_string() : "<key>";
        if (p.is_optional) out += '?';
        show_type_params(p.function->type_params, out);
        out += '(';
        for (uint32_t i = 0; i < p.function->params.size(); ++i) {
          if (i) out += ", ";
          show_pat(p.function->params[i].pat, out);
        }
        out += ')';
        show_ann(p.function->return_type, out);
        // A signature without a body ends in `;` here and gets another from the end of the member
        // loop. `m(): void` therefore shows as `m(): void;;`, while `m(x) {}` shows as `m(x) {};`.
        out += p.function->body ? " {}" : ";";
        break;
      }
      // Prints parameters only. Neither the body nor the constructor's own accessibility appears,
      // so an overload signature and an implementation look alike in the output.
      case ast::ClassMember::Kind::Constructor: {
        auto& ctor = m.as_constructor();
        out += "constructor(";
        for (uint32_t i = 0; i < ctor.params.size(); ++i) {
          if (i) out += ", ";
          // A constructor parameter is either a plain one or a property parameter such as `public
          // x: T`. Plain ones are finished by the `continue`; the rest get their modifiers first,
          // with static, abstract and declare passed as false.
          const ast::ParamOrTsParamProp& pp = ctor.params[i];
          if (pp.is_param()) {
            show_pat(pp.as_param().pat, out);
            continue;
          }
          auto& prop = pp.as_ts_param_prop();
          mods(prop.accessibility, false, false, prop.is_override, prop.readonly, false);
          // A property parameter holds an identifier or an assignment pattern, not a general
          // pattern. It is cloned into a Pat so that show_pat can print both forms, as in
          // `readonly y = 1`, while the tree keeps its own node.
          if (prop.param.is_ident())
            show_pat(ast::Pat(ast::clone(prop.param.as_ident())), out);
          else
            show_pat(ast::Pat(ast::clone(prop.param.as_assign())), out);
        }
        out += ')';
        break;
      }
      case ast::ClassMember::Kind::TsIndexSignature: {
        // Wrapped as a type element so that the printer for interface members handles it too. The
        // clone leaves the class body intact.
        ast::TsTypeElement el(ast::clone(m.as_ts_index_signature()));
        show_member(el, out);
        break;
      }
      // Static blocks and `#private` members end up here. Their cases prove that the source parses
      // without errors and how many members result, not what those members contain.
      default:
        out += "<member>";
    }
    // Added after every member, whatever its kind, so adjacent members stay separable in the
    // expected text.
    out += ';';
  }
  out += " }";
  return out;
}

// Returns one line of text per declaration, with `declare` first when the node carries it. Kinds
// without a printer yield `<decl>`, so an expected string containing that word only checks that
// some declaration was built.
std::string show_decl(const ast::Decl& d) {
  std::string out;
  switch (d.kind()) {
    case ast::Decl::Kind::TsInterface: {
      auto& i = *d.as_ts_interface();
      if (i.declare) out += "declare ";
      out += "interface " + i.id.sym.to_string();
      show_type_params(i.type_params, out);
      for (uint32_t k = 0; k < i.extends.size(); ++k) {
        out += k ? ", " : " extends ";
        show_ts_expr(*i.extends[k].expr, out);
        show_type_args(i.extends[k].type_args, out);
      }
      out += ' ';
      show_members(i.body.body, out);
      return out;
    }
    case ast::Decl::Kind::TsTypeAlias: {
      auto& t = *d.as_ts_type_alias();
      if (t.declare) out += "declare ";
      out += "type " + t.id.sym.to_string();
      show_type_params(t.type_params, out);
      // No semicolon is printed. The one in `type A<T> = T[];` ends the statement and leaves no
      // trace in the output.
      return out + " = " + show_type(*t.type_ann);
    }
    case ast::Decl::Kind::TsEnum: {
      auto& e = *d.as_ts_enum();
      if (e.declare) out += "declare ";
      if (e.is_const) out += "const ";
      // The brace is left open and each member brings its own leading space or comma. With no
      // members the closing ` }` follows directly, so `enum E {}` shows as `enum E { }`, unlike an
      // empty item list, which shows as `{}`.
      out += "enum " + e.id.sym.to_string() + " {";
      for (uint32_t k = 0; k < e.members.size(); ++k) {
        out += k ? ", " : " ";
        auto& m = e.members[k];
        // A string name is shown as its value, `=`, then its raw spelling, so both fields are
        // checked: `'c'` becomes `c='c'`. An initializer follows with spaces around the sign, as
        // in `B = 2`, which keeps the two apart.
        out += m.id.is_ident()
                   ? m.id.as_ident().sym.to_string()
                   : m.id.as_str().value.to_string() + "=" + m.id.as_str().raw->to_string();
        if (m.init) out += " = " + show(**m.init);
      }
      return out + " }";
    }
    case ast::Decl::Kind::TsModule: {
      auto& m = *d.as_ts_module();
      if (m.declare) out += "declare ";
      // The flag and the name are printed separately, so `global { }` reads `global module global
      // {}`. The word `module` is used for namespaces as well; the source keyword can't be told
      // from the output.
      if (m.global) out += "global ";
      out += "module ";
      out += m.id.is_ident() ? m.id.as_ident().sym.to_string() : m.id.as_str().raw->to_string();
      // A missing body is distinct from an empty one: `declare module "m";` ends in `;`, while
      // `module "m" { }` ends in `{}`. Returning here also keeps the walk below from dereferencing
      // an absent body.
      if (!m.body) return out + ";";
      const ast::TsNamespaceBody* body = &*m.body;
      // `A.B.D { }` is stored as A, whose body is a namespace B, whose body is a namespace D,
      // whose body is the block. The loop follows that chain with a borrowed pointer, adding `.B`
      // and `.D`, and stops at the block that holds the items.
      while (body->is_ts_namespace_decl()) {
        auto& nd = body->as_ts_namespace_decl();
        // The inner flag is printed too, so the expected `declare module A.B {}` also checks that
        // `declare` is set on the outermost namespace only.
        out += std::string(nd.declare ? ".declare " : ".") + nd.id.sym.to_string();
        body = &*nd.body;
      }
      return out + " " + show_items(body->as_ts_module_block().body);
    }
    case ast::Decl::Kind::Class:
      // `declare` comes from the declaration and `abstract` from the class itself, which together
      // give `declare abstract class`.
      if (d.as_class().declare) out += "declare ";
      return out + show_class(*d.as_class().class_);
    case ast::Decl::Kind::Fn: {
      auto& f = d.as_fn();
      if (f.declare) out += "declare ";
      out += "function " + f.ident.sym.to_string();
      show_type_params(f.function->type_params, out);
      out += '(';
      for (uint32_t i = 0; i < f.function->params.size(); ++i) {
        if (i) out += ", ";
        show_pat(f.function->params[i].pat, out);
      }
      out += ')';
      show_ann(f.function->return_type, out);
      // Tells an implementation from an overload or ambient signature, which has no body and shows
      // a final `;`.
      return out + (f.function->body ? " {}" : ";");
    }
    case ast::Decl::Kind::Var: {
      auto& v = *d.as_var();
      if (v.declare) out += "declare ";
      // Printed for `let` and `const` as well, and declarators are separated by a space alone:
      // `const x = 1, enumish = 2;` becomes `var x = 1 enumish = 2`.
      out += "var";
      for (auto& dd : v.decls) {
        out += ' ';
        show_pat(dd.name, out);
        // show_pat has already written the annotation, so the mark follows the type: `let x!: T;`
        // shows as `x: T!`.
        if (dd.definite) out += '!';
        if (dd.init) out += " = " + show(**dd.init);
      }
      return out;
    }
    default:
      return "<decl>";
  }
}

// Flattens one top-level item. Declarations, whether bare or exported, go to show_decl; statements
// other than declarations and expressions become `<stmt>`, so `{ const enum E { A } }` checks only
// that the block parses.
std::string show_item(const ast::ModuleItem& item) {
  if (item.is_stmt()) {
    const ast::Stmt& s = item.as_stmt();
    if (s.is_decl()) return show_decl(s.as_decl());
    // The prefix shows that a word such as `type`, `module` or `declare` was read as an ordinary
    // name in an expression and not as the start of a declaration.
    if (s.is_expr()) return "expr " + show_ts_expr(*s.as_expr().expr);
    return "<stmt>";
  }
  const ast::ModuleDecl& m = item.as_module_decl();
  switch (m.kind()) {
    case ast::ModuleDecl::Kind::TsImportEquals: {
      auto& ie = *m.as_ts_import_equals();
      std::string out = ie.is_export ? "export import " : "import ";
      if (ie.is_type_only) out += "type ";
      out += ie.id.sym.to_string() + " = ";
      // The right side is either a `require` call or a dotted name. The raw spelling of the string
      // is used, so single and double quotes from the source survive in the expected text.
      if (ie.module_ref.is_ts_external_module_ref())
        out += "require(" + ie.module_ref.as_ts_external_module_ref().expr.raw->to_string() + ")";
      else
        show_entity(ie.module_ref.as_ts_entity_name(), out);
      return out;
    }
    case ast::ModuleDecl::Kind::TsExportAssignment:
      return "export = " + show_ts_expr(*m.as_ts_export_assignment().expr);
    case ast::ModuleDecl::Kind::TsNamespaceExport:
      return "export as namespace " + m.as_ts_namespace_export().id.sym.to_string();
    case ast::ModuleDecl::Kind::ExportDecl:
      return "export " + show_decl(m.as_export_decl().decl);
    case ast::ModuleDecl::Kind::ExportDefaultDecl: {
      auto& dd = m.as_export_default_decl().decl;
      // The interface is cloned into a Decl so that show_decl can print it. Default classes go
      // straight to show_class, and what remains, such as a default function, is reduced to
      // `<decl>`.
      if (dd.is_ts_interface_decl())
        return "export default " + show_decl(ast::Decl(ast::clone(dd.as_ts_interface_decl())));
      if (dd.is_class()) return "export default " + show_class(*dd.as_class().class_);
      return "export default <decl>";
    }
    case ast::ModuleDecl::Kind::Import: {
      auto& im = m.as_import();
      // `type` can sit on the whole import or on a single name, and each has its own flag: `import
      // type { A }` against `import { type A, B }`. Only local names are printed; the module path
      // is not.
      std::string out = im.type_only ? "import type {" : "import {";
      for (auto& s : im.specifiers) {
        out += ' ';
        if (s.is_named() && s.as_named().is_type_only) out += "type ";
        out += s.is_named()     ? s.as_named().local.sym.to_string()
               : s.is_default() ? s.as_default().local.sym.to_string()
                                : "* as " + s.as_namespace().local.sym.to_string();
      }
      return out + " }";
    }
    case ast::ModuleDecl::Kind::ExportNamed: {
      auto& ne = m.as_export_named();
      std::string out = ne.type_only ? "export type {" : "export {";
      for (auto& s : ne.specifiers) {
        out += ' ';
        if (s.is_named() && s.as_named().is_type_only) out += "type ";
        // Prints the original name, not an `as` alias, and only if it is an identifier. Any other
        // specifier contributes just its leading space.
        if (s.is_named() && s.as_named().orig.is_ident())
          out += s.as_named().orig.as_ident().sym.to_string();
      }
      return out + " }";
    }
    case ast::ModuleDecl::Kind::ExportAll:
      return m.as_export_all().type_only ? "export type *" : "export *";
    default:
      return "<module decl>";
  }
}

// Items are joined with `; ` and an empty list closes at once as `{}`. The same format serves the
// whole program and each namespace body, which is why expected strings nest braces.
std::string show_items(const ast::Vec<ast::ModuleItem>& items) {
  std::string out = "{";
  for (uint32_t i = 0; i < items.size(); ++i) out += (i ? "; " : " ") + show_item(items[i]);
  return out + (items.empty() ? "}" : " }");
}

struct DeclCase {
  const char* src;
  const char* shown;  // the items, or "!" and the errors
};

// Parses src and returns either the printed items or `!` plus the error text, never both: one
// reported error hides the tree even if parsing went on. Expected strings with `!!` get their
// second mark from the error text itself.
std::string items_of(const std::string& src, Syntax syntax, bool module = true) {
  auto p = parse(module ? Mode::Module : Mode::Script, syntax, src);
  if (!p->ok || !p->errors.empty()) return "!" + p->errors;
  // The scope spans the item copies made below and the clones made inside the printers, and it
  // ends before p releases the arena.
  ast::ArenaScope scope(p->arena);
  if (p->program.is_module()) return show_items(p->program.as_module().body);
  ast::Vec<ast::ModuleItem> items;
  // A script body holds statements, not module items. Each is cloned into an item so that one
  // printer serves both kinds of program.
  for (auto& s : p->program.as_script().body) items.push_back(ast::ModuleItem(ast::clone(s)));
  return show_items(items);
}

// Takes a pointer range, so tables of any length share it. A mismatch doesn't stop the loop, and
// the source text is attached to the failure to identify the case. All cases parse as modules, the
// default of items_of.
void run(const DeclCase* begin, const DeclCase* end, Syntax syntax) {
  for (const DeclCase* c = begin; c != end; ++c)
    EXPECT_EQ(items_of(c->src, syntax), c->shown) << c->src;
}

// Besides the plain forms, this pins where a word is a name and where a keyword. After a line
// break `type` is an expression statement of its own, so `type\nT = U` gives two expressions, and
// `enumish` is an identifier although it begins with `enum`.
TEST(TsDeclTest, InterfacesAliasesEnums) {
  const DeclCase cases[] = {
      {"interface I<in out T> extends A, B.D<T> { x: T }",
       "{ interface I<in out T> extends A, B.D<T> { x: T } }"},
      {"type A<T> = T[];", "{ type A<T> = T[] }"},
      // Modifier words as names, and names of a modifier's length.
      {"interface I<out, in, override, Out, abcdefgh extends X = Y, out T, overrid> {}",
       "{ interface I<out, in, override, Out, abcdefgh extends X = Y, out T, overrid> {} }"},
      {"type\nT = U", "{ expr type; expr (T = U) }"},
      {"enum E { A, B = 2, 'c' }", "{ enum E { A, B = 2, c='c' } }"},
      {"enum E { A, }", "{ enum E { A } }"},
      {"enum E {}", "{ enum E { } }"},
      {"const enum E { A }", "{ const enum E { A } }"},
      {"declare const enum E { A }", "{ declare const enum E { A } }"},
      // `const` and the word after it, whatever stands between them.
      {"export const enum E { A }", "{ export const enum E { A } }"},
      {"{ const enum E { A } }", "{ <stmt> }"},
      {"const /* c */\nenum E { A }", "{ const enum E { A } }"},
      {"if (a) const enum E { A }", "{ <stmt> }"},
      {"const x = 1, enumish = 2;", "{ var x = 1 enumish = 2 }"},
      {"export enum E { A }", "{ export enum E { A } }"},
      {"export default interface I {}", "{ export default interface I {} }"},
      {"export type { A, B };", "{ export type { A B } }"},
      {"export { type A, B };", "{ export { type A B } }"},
      {"import type { A } from 'm';", "{ import type { A } }"},
      {"import { type A, B } from 'm';", "{ import { type A B } }"},
      {"export type * from 'm';", "{ export type * }"},
  };
  run(std::begin(cases), std::end(cases), ts_syntax());
}

// `declare`, `module` and `global` are keywords only in context. `module\nfoo\n{ }` is three
// statements and `declare = 1` an assignment, yet `declare\nfunction f(): void;` is still one
// ambient declaration despite the line break.
TEST(TsDeclTest, NamespacesModulesAndDeclare) {
  const DeclCase cases[] = {
      {"namespace A.B.D { }", "{ module A.B.D {} }"},
      {"declare namespace A.B { }", "{ declare module A.B {} }"},
      {"module \"m\" { }", "{ module \"m\" {} }"},
      {"declare module \"m\";", "{ declare module \"m\"; }"},
      {"declare module \"m\" { export = x; }", "{ declare module \"m\" { export = x } }"},
      {"declare global { }", "{ declare global module global {} }"},
      {"global { }", "{ global module global {} }"},
      {"module\nfoo\n{ }", "{ expr module; expr foo; <stmt> }"},
      {"namespace N { export const x = 1; }", "{ module N { export var x = 1 } }"},
      {"declare\nfunction f(): void;", "{ declare function f(): void; }"},
      {"declare let x;", "{ declare var x }"},
      {"declare const x: number;", "{ declare var x: number }"},
      {"declare class K { m(): void }", "{ declare class { m(): void;; } }"},
      {"declare abstract class K {}", "{ declare abstract class { } }"},
      {"declare type T = U;", "{ declare type T = U }"},
      {"declare interface I {}", "{ declare interface I {} }"},
      {"declare = 1;", "{ expr (declare = 1) }"},
      {"export declare function f<T>(x: T): T;", "{ export declare function f<T>(x: T): T; }"},
      {"export namespace N {}", "{ export module N {} }"},
      {"export abstract class K {}", "{ export abstract class { } }"},
  };
  run(std::begin(cases), std::end(cases), ts_syntax());
}

TEST(TsDeclTest, ImportEqualsAndExportAssignment) {
  const DeclCase cases[] = {
      {"import x = require(\"m\");", "{ import x = require(\"m\") }"},
      {"import x = A.B.D;", "{ import x = A.B.D }"},
      {"import type x = require('m');", "{ import type x = require('m') }"},
      {"export import x = A.B;", "{ export import x = A.B }"},
      {"export = x;", "{ export = x }"},
      {"export as namespace X;", "{ export as namespace X }"},
  };
  run(std::begin(cases), std::end(cases), ts_syntax());
}

// Modifier words may be member names: `public = 1` is a property, `static(){}` a method, and
// `readonly` before a line break a property separate from x. In the expected types, `U(...)` wraps
// a union and `I(...)` an intersection, which makes precedence visible.
TEST(TsDeclTest, ClassesAndMembers) {
  const DeclCase cases[] = {
      {"class K<in out T, const U> extends B<T> implements X, Y.Z<U> {}",
       "{ class<in out T, const U> extends B<T> implements X, Y.Z<U> { } }"},
      {"class K { public x; private static y?: T; protected readonly z!: U = 1 }",
       "{ class { public x; private static y?: T; protected readonly z!: U = 1; } }"},
      {"class K { public = 1; static(){} readonly\nx }",
       "{ class { public = 1; static() {}; readonly; x; } }"},
      {"abstract class K extends B { abstract m(): void; abstract x: T; override y = 1 }",
       "{ abstract class extends B { abstract m(): void;; abstract x: T; override y = 1; } }"},
      {"class K { declare x: T }", "{ class { declare x: T; } }"},
      {"class K { constructor(public x: T, readonly y = 1, private override z) {} }",
       "{ class { constructor(public x: T, readonly y = 1, private override z); } }"},
      {"class K { [k: string]: T; static [i: number]: U }",
       "{ class { [k: string]: T; static [i: number]: U; } }"},
      {"class K { m<T>(x?: T): x is T; m(x) {} }",
       "{ class { m<T>(x?: T): (x is T);; m(x) {}; } }"},
      {"class K { get x(): T { return y } set x(v: T) {} }",
       "{ class { get x(): T {}; set x(v: T) {}; } }"},
      {"class K { static {} }", "{ class { <member>; } }"},
      {"class K { #x: T }", "{ class { <member>; } }"},
      {"let x: T = y, [a]: U[] = z, {b}: V = w;", "{ var x: T = y [..]: U[] = z {..}: V = w }"},
      {"let x!: T;", "{ var x: T! }"},
      {"function f<T>(this: Window, ...r: T[]): asserts r {}",
       "{ function f<T>(this: Window, ...r: T[]): (asserts r) {} }"},
      {"function f(x): asserts x is string;", "{ function f(x): (asserts x is string); }"},
      {"function f(): asserts {}", "{ function f(): asserts {} }"},
      {"function f(): asserts.A {}", "{ function f(): asserts.A {} }"},
      {"function f(): this is Foo {}", "{ function f(): (this is Foo) {} }"},
      {"function f(): asserts this {}", "{ function f(): (asserts this) {} }"},
      // A return type that starts with a name is read on from that name.
      {"function f(x): x is A | B {}", "{ function f(x): (x is U(A | B)) {} }"},
      {"function f(x): x.y<A>[] & B | C extends D ? E : F {}",
       "{ function f(x): (U(I(x.y<A>[] & B) | C) extends D ? E : F) {} }"},
      {"try {} catch (e: unknown) {}", "{ <stmt> }"},
      {"@dec<T>() class K {}", "{ class { } }"},
      // Overload signatures of a private method declare its name once with the implementation.
      {"class K { #f(a: T): T; static #g(): void; static #g(b); #f(a) { this.#f(a) } static #g(b) "
       "{} }",
       "{ class { <member>; <member>; <member>; <member>; <member>; } }"},
      {"declare module 'x' { export default function f(): void; }",
       "{ declare module 'x' { export default <decl> } }"},
  };
  run(std::begin(cases), std::end(cases), ts_syntax());
}

TEST(TsDeclTest, Errors) {
  const DeclCase cases[] = {
      // Reported, the tree stands.
      {"interface string {}", "!TS2427@10..16"},
      {"interface I extends A extends B {}", "!TS1172@22..29"},
      {"interface I extends f() {}", "!!Expected@21..22"},
      {"interface I extends a[0] {}", "!!Expected@21..22"},
      {"interface I extends A! {}", "!TS2499@20..22"},
      // `is` after a line break is no predicate: the name was the return type.
      {"function f(x): x\nis {}", "!!ExpectedSemiForExprStmt@20..21"},
      {"enum E { 1 = 2 }", "!TS2452@9..10"},
      {"enum E { [k] = 1 }", "!TS1164@9..11"},
      {"enum E { A B }", "!TS1005@11..11"},
      {"enum E { A = 1 B }", "!Expected@15..16"},
      {"declare namespace N { declare const x: number; }", "!TS1038@22..29"},
      {"class K<public T> {}", "!TS1273@8..14"},
      {"interface I<out in T> {}", "!TS1029@16..18"},
      {"interface I<in in T> {}", "!TS1030@15..17"},
      {"type A<const T> = T;", "!TS1277@7..12"},
      {"function f<in T>() {}", "!TS1274@11..13"},
      // Plain names are modifiers only as `override` and `out`, and escapes do not hide one.
      {"function f<out T>() {}", "!TS1274@11..14"},
      {"function f<override T>() {}", "!TS1273@11..19"},
      {"function f<\\u006fut T>() {}", "!TS1274@11..19"},
      {"class K<outer, overrider, out> {}", "{ class<outer, overrider, out> { } }"},
      {"class K extends B { override static x }", "!TS1029@29..35"},
      {"class K { readonly readonly x }", "!TS1030@19..27"},
      {"class K { override x }", "!TS4112@10..18"},
      {"class K extends B { declare override x }", "!TS1243@28..36"},
      {"class K { abstract static {} }", "!TS1184@10..18"},
      {"class K { private #x: T }", "!TS18010@10..20"},
      {"class K { readonly get x() {} }", "!GetterSetterCannotBeReadonly@19..22"},
      {"class K { declare m() {} }", "!TS1031@10..17"},
      {"class K { constructor<T>() {} }", "!TS1092@22..23"},
      {"class K { constructor(): void {} }", "!TS1093@25..29"},
      {"class K { constructor(public x); }", "!TS2369@22..30"},
      {"class K { static public x }", "!!Unexpected@24..25"},
      {"class K { readonly m() {} }", "!!ReadOnlyMethod@10..20"},
      {"class K extends A, B {}", "!TS1174@17..18"},
      {"function f(public x) {}", "!TS2369@11..19"},
      {"abstract class K { abstract x = 1 }", "!TS1267@19..33"},
      {"class K { private #m() {} }", "!TS18010@10..20"},
      {"class K { public get #m() {} }", "!TS18010@10..23"},
      {"abstract class K { abstract m() {} }", "!TS1245@19..34"},
      {"function f(a = 1, b, c = 2): void;", "!TS2371@11..16 TS2371@21..26"},
      {"class K { m(a = 1); m(a) {} }", "!TS2371@12..17"},
      {"import type { type A } from 'm';", "!TS2206@14..18"},
      {"class string {}", "!TS2414@6..12"},
      {"let k = class intrinsic {};", "!TS2414@14..23"},
      {"class K { #f() {} #f(): void; #f() {} }", "!DuplicatePrivateName@30..32"},
      {"@dec<T> class K {}", "!!Expected@8..13"},
      // Fatal.
      {"import x = require(m);", "!!Unexpected@19..20"},
      {"declare module x;", "!!Expected@16..17"},
      {"type T;", "!!Unexpected@6..7"},
      {"let x: ", "!!Eof@7..7"},
  };
  run(std::begin(cases), std::end(cases), ts_syntax());
}

// The first source is also in the Errors table, where it yields TS1038; here only the dts flag
// differs.
TEST(TsDeclTest, AmbientContextsAndDeclarationFiles) {
  // In declaration files a nested `declare` is accepted and the standard
  // library may bind `eval` and `arguments`.
  const DeclCase cases[] = {
      {"declare namespace N { declare const x: number; }",
       "{ declare module N { declare var x: number } }"},
      {"declare function eval(x: string): any;", "{ declare function eval(x: string): any; }"},
  };
  run(std::begin(cases), std::end(cases), ts_syntax(true));
  TsSyntax quiet;
  // With early errors off, both the reserved interface name and the numeric enum member pass
  // without a report. The number is kept as a string name, value 1 with raw text `"1"`, hence
  // `1="1"`.
  quiet.no_early_errors = true;
  EXPECT_EQ(items_of("interface string {} enum E { 1 }", Syntax::make_ts(quiet)),
            "{ interface string {}; enum E { 1=\"1\" } }");
}

// Checks the wording of messages, which the code-and-span strings of the other tests don't cover.
// It calls the parser directly because it needs the error objects themselves, not their printed
// form.
TEST(TsDeclTest, Messages) {
  struct MsgCase {
    const char* src;
    const char* message;
  };
  const MsgCase cases[] = {
      {"interface I<out in T> {}", "'in' modifier must precede 'out' modifier."},
      {"interface I<in in T> {}", "'in' modifier already seen."},
      {"class K<public T> {}", "'public' modifier cannot appear on a type parameter"},
      {"function f<in T>() {}",
       "'in' modifier can only appear on a type parameter of a class, interface or type alias"},
      {"type A<const T> = T;",
       "'const' modifier can only appear on a type parameter of a function, method or class"},
      {"enum E { A = 1 B }", "Expected ',', got 'B'"},
      {"type T;", "Unexpected token `Some(;)`. Expected ="},
      {"let x: -y;", "Unexpected token `y`. Expected numeric literal or bigint literal"},
  };
  for (const auto& c : cases) {
    auto name = std::make_shared<const FileName>(FileName::real("t.ts"));
    SourceFile file(name, false, name, std::make_shared<const std::string>(c.src), BytePos(0));
    // Declared before the scope and the result, so it is destroyed after them. Each case gets a
    // fresh arena, and nothing carries over to the next one.
    ast::Arena arena;
    ast::ArenaScope scope(arena);
    std::vector<ParseError> errors;
    auto r = parse_file_as_module(file, ts_syntax(), EsVersion::EsNext, nullptr, errors);
    // A fatal error comes back in the result, while recoverable ones are collected in the vector.
    // Appending it puts both in one list, behind those already reported, so the first entry is the
    // earliest in either case.
    if (r.is_err()) errors.push_back(std::move(r).error());
    // Must be an ASSERT: the next line reads the first element, which doesn't exist in an empty
    // vector. A source that parses without errors therefore ends the whole test, whereas a wrong
    // message lets the remaining cases run.
    ASSERT_FALSE(errors.empty()) << c.src;
    EXPECT_EQ(errors[0].kind().msg(), c.message) << c.src;
  }
}

}  // namespace
}  // namespace quarn::ecma::testing
