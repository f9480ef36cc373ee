// Programs and module declarations: the directive prologue, imports,
// exports and their attributes.

#include <absl/container/inlined_vector.h>

#include "emitter/parts.h"

namespace quarn::codegen {

// Prints the shebang if there is one, then the items in source order. One past_prologue flag is
// passed by reference through the whole body, so what emit_module_item or emit_list_stmt learns
// from one item still holds for the next. Comments after the last item are handled once the loop
// is done, before the final flush.
void Emitter::emit_module(const Module& m) {
  leading(m.span.lo);
  // With no items, nothing in the loop would mark a position, so the module's own start is marked
  // instead.
  if (m.body.empty()) mark_lo(m.span);
  if (m.shebang) {
    punct("#!");
    wr.write_str_lit({}, m.shebang->str());
    wr.write_line();
  }
  bool past_prologue = false;
  BytePos prev = m.span.lo;
  for (const ModuleItem& item : m.body) {
    // The gap runs from the end of the previous item to the start of this one. For a module
    // starting at 0 with items at 10 to 20 and 25 to 30, the calls get 0 and 10, then 20 and 25.
    skip_between(prev, span_of(item).lo);
    emit_module_item(item, past_prologue);
    prev = span_of(item).hi;
  }
  trailing(m.span.hi);
  flush_all();
  // With omit_last_semi set, this commit is left out, so a last semicolon still held back is not
  // written here.
  if (!cfg.omit_last_semi) commit();
}

// Works like emit_module, but a script holds plain statements only, so each one goes straight to
// emit_list_stmt and the flag is not touched here.
void Emitter::emit_script(const Script& s) {
  leading(s.span.lo);
  if (s.body.empty()) mark_lo(s.span);
  if (s.shebang) {
    punct("#!");
    wr.write_str_lit({}, s.shebang->str());
    wr.write_line();
  }
  bool past_prologue = false;
  BytePos prev = s.span.lo;
  for (const Stmt& stmt : s.body) {
    skip_between(prev, span_of(stmt).lo);
    emit_list_stmt(stmt, past_prologue);
    prev = span_of(stmt).hi;
  }
  trailing(s.span.hi);
  flush_all();
  if (!cfg.omit_last_semi) commit();
}

// Statements and declarations share one list, and comments are taken at the item's start and end
// for both. The flag belongs to the caller and must be the same variable for the whole body.
void Emitter::emit_module_item(const ModuleItem& item, bool& past_prologue) {
  Span span = span_of(item);
  leading(span.lo);
  if (item.is_stmt()) {
    emit_list_stmt(item.as_stmt(), past_prologue);
  } else {
    // An import or export ends the directive prologue: in `import "a"; "use strict";` the second
    // string is an ordinary expression.
    past_prologue = true;
    const ModuleDecl& d = item.as_module_decl();
    emit_module_decl(d);
    trailing(span_of(d).hi);
    // The import and export methods below stop at the end of the declaration, so its line break is
    // added here.
    line();
  }
  trailing(span.hi);
}

void Emitter::emit_module_decl(const ModuleDecl& d) {
  switch (d.kind()) {
    case ModuleDecl::Kind::Import:
      return emit_import_decl(d.as_import());
    case ModuleDecl::Kind::ExportDecl:
      return emit_export_decl(d.as_export_decl());
    case ModuleDecl::Kind::ExportNamed:
      return emit_export_named(d.as_export_named());
    case ModuleDecl::Kind::ExportDefaultDecl:
      return emit_export_default_decl(d.as_export_default_decl());
    case ModuleDecl::Kind::ExportDefaultExpr:
      return emit_export_default_expr(d.as_export_default_expr());
    case ModuleDecl::Kind::ExportAll:
      return emit_export_all(d.as_export_all());
    case ModuleDecl::Kind::TsImportEquals:
      return emit_ts_import_equals_decl(*d.as_ts_import_equals());
    case ModuleDecl::Kind::TsExportAssignment:
      return emit_ts_export_assignment(d.as_ts_export_assignment());
    case ModuleDecl::Kind::TsNamespaceExport:
      return emit_ts_namespace_export_decl(d.as_ts_namespace_export());
  }
}

// A name in an import or export list may also be a string, as in `export { a as "b-c" }`.
void Emitter::emit_module_export_name(const ModuleExportName& n) {
  if (n.is_ident())
    emit_ident(n.as_ident());
  else
    emit_str_lit(n.as_str());
}

// Writes nothing without attributes, so callers need no test of their own. A soft space is enough
// before the keyword, as the closing quote of the module string already separates them.
void Emitter::emit_import_attrs(const Option<Box<ObjectLit>>& with) {
  if (!with) return;
  soft_space();
  kw(cfg.emit_assert_for_import_attributes ? "assert" : "with");
  soft_space();
  emit_object_lit(**with);
}

// Default and namespace bindings are printed as they are met, while named ones are collected first
// because they share one pair of braces: `import a, { b, c as d } from "x"`. The default has to
// come first in the list for the comma logic to work.
void Emitter::emit_import_decl(const ImportDecl& n) {
  leading(n.span.lo);
  mark_lo(n.span);
  kw("import");
  if (n.type_only) {
    hard_space();
    kw("type");
  }
  if (n.phase == ImportPhase::Source) {
    hard_space();
    kw("source");
  } else if (n.phase == ImportPhase::Defer) {
    hard_space();
    kw("defer");
  }
  bool has_namespace = false;
  for (const ImportSpecifier& s : n.specifiers) has_namespace |= s.is_namespace();
  // A namespace can stand beside a default binding at most, as in `import a, * as b`, so a longer
  // list holding one is treated as an internal error.
  if (has_namespace && n.specifiers.size() > 2)
    internal_error("assertion failed: n.specifiers.len() <= 2");
  // A default name would merge with the keyword before it, giving `importa`. A brace, a star or a
  // quote can follow directly.
  if (!n.specifiers.empty() && n.specifiers[0].is_default())
    hard_space();
  else
    soft_space();
  bool printed_default = false, printed_namespace = false;
  absl::InlinedVector<const ImportNamedSpecifier*, 8> named;
  for (const ImportSpecifier& s : n.specifiers) {
    if (s.is_default()) {
      emit_ident(s.as_default().local);
      printed_default = true;
    } else if (s.is_namespace()) {
      if (printed_default) {
        punct(",");
        soft_space();
      }
      punct("*");
      soft_space();
      kw("as");
      hard_space();
      emit_ident(s.as_namespace().local);
      printed_namespace = true;
    } else {
      // These pointers refer into n.specifiers, which outlives the list.
      named.push_back(&s.as_named());
    }
  }
  if (!named.empty()) {
    if (printed_default) {
      punct(",");
      soft_space();
    }
    punct("{");
    emit_list(
        n.span, &named,
        lf::CommaSeparated | lf::TrailingCommaFromSource | lf::SpaceInsideBrackets |
            lf::SpaceBetweenItems,
        [&](const ImportNamedSpecifier* s) {
          mark_lo(s->span);
          if (s->is_type_only) {
            kw("type");
            hard_space();
          }
          // `a as b` has both names. Without an imported name the local one serves as both and is
          // printed once.
          if (s->imported) {
            emit_module_export_name(*s->imported);
            hard_space();
            kw("as");
            hard_space();
          }
          emit_ident(s->local);
          mark_hi(s->span);
        },
        [](const ImportNamedSpecifier* s) { return s->span.hi; });
    punct("}");
    soft_space();
    kw("from");
    soft_space();
  } else if (printed_default || printed_namespace) {
    // The last thing written was a binding name, so a hard space keeps `a from` from becoming
    // `afrom`. After a closing brace, a soft one does. An import with no bindings and no type
    // keyword takes none of these branches and prints as `import "x"`.
    hard_space();
    kw("from");
    soft_space();
  } else if (n.type_only) {
    // `import type "x"` is not TypeScript.
    punct("{}");
    soft_space();
    kw("from");
    soft_space();
  }
  emit_str_lit(*n.src);
  emit_import_attrs(n.with);
  semi_of(n.span);
  mark_hi(n.span);
}

// Sorts the specifiers before printing, because the namespace form goes outside the braces and
// ahead of them, whatever its place in the list.
void Emitter::emit_export_named(const NamedExport& n) {
  leading(n.span.lo);
  mark_lo(n.span);
  const ExportNamespaceSpecifier* ns = nullptr;
  absl::InlinedVector<const ExportSpecifier*, 8> named;
  for (const ExportSpecifier& s : n.specifiers) {
    if (s.is_namespace()) {
      if (!ns) ns = &s.as_namespace();
    } else {
      named.push_back(&s);
    }
  }
  kw("export");
  if (n.type_only) {
    hard_space();
    kw("type");
  }
  soft_space();
  if (ns) {
    leading(ns->span.lo);
    mark_lo(ns->span);
    punct("*");
    soft_space();
    kw("as");
    hard_space();
    emit_module_export_name(ns->name);
    mark_hi(ns->span);
    if (!named.empty()) {
      punct(",");
      soft_space();
    }
  }
  // With no specifiers at all the braces are still printed, since `export {}` is a valid
  // declaration and a bare `export` is not. They are left out only when a namespace stands alone.
  if (!named.empty() || !ns) {
    punct("{");
    emit_list(
        n.span, &named,
        lf::CommaSeparated | lf::TrailingCommaFromSource | lf::SpaceInsideBrackets |
            lf::SpaceBetweenItems,
        [&](const ExportSpecifier* sp) {
          // Default specifiers were collected with the named ones above, so they reach this
          // callback, and printing stops with an EmitAbort.
          if (sp->is_default())
            throw EmitAbort{"not implemented: codegen of `export default from 'foo';`"};
          const ExportNamedSpecifier& s = sp->as_named();
          leading(s.span.lo);
          mark_lo(s.span);
          if (s.is_type_only) {
            kw("type");
            hard_space();
          }
          emit_module_export_name(s.orig);
          if (s.exported) {
            hard_space();
            kw("as");
            hard_space();
            emit_module_export_name(*s.exported);
          }
          mark_hi(s.span);
        },
        [](const ExportSpecifier* s) {
          return s->is_named() ? s->as_named().span.hi : span_of(*s).hi;
        });
    punct("}");
  }
  // Attributes belong to the module string, so they are considered only when there is a source. A
  // local `export { a }` ends after its brace.
  if (n.src) {
    // After a brace the keyword may follow directly, but in `* as a from` the name before it needs
    // a hard space.
    if (!named.empty() || !ns)
      soft_space();
    else
      hard_space();
    kw("from");
    soft_space();
    emit_str_lit(**n.src);
    emit_import_attrs(n.with);
  }
  semi_of(n.span);
  mark_hi(n.span);
}

// A plain export can close up entirely around the star, as in `export*from"x"`. Only the type form
// needs a hard space, between its two keywords.
void Emitter::emit_export_all(const ExportAll& n) {
  leading(n.span.lo);
  mark_lo(n.span);
  kw("export");
  if (n.type_only) {
    hard_space();
    kw("type");
    hard_space();
  } else {
    soft_space();
  }
  punct("*");
  soft_space();
  kw("from");
  soft_space();
  emit_str_lit(*n.src);
  emit_import_attrs(n.with);
  semi_of(n.span);
  mark_hi(n.span);
}

// Class decorators are written ahead of the keyword, giving `@d export class A {}`, which is why
// classes do not go through emit_decl with the other declarations.
void Emitter::emit_export_decl(const ExportDecl& n) {
  mark_lo(n.span);
  if (n.decl.is_class()) {
    const ClassDecl& c = n.decl.as_class();
    for (const Decorator& d : c.class_->decorators) emit_decorator(d);
    kw("export");
    hard_space();
    emit_class_decl(c, true);
  } else {
    kw("export");
    hard_space();
    emit_decl(n.decl);
  }
}

// Classes and functions use the expression printers because their name may be missing here, as in
// `export default class {}`. No semicolon is requested, unlike in emit_export_default_expr.
void Emitter::emit_export_default_decl(const ExportDefaultDecl& n) {
  leading(n.span.lo);
  mark_lo(n.span);
  kw("export");
  hard_space();
  kw("default");
  hard_space();
  switch (n.decl.kind()) {
    case DefaultDecl::Kind::Class:
      return emit_class_expr(n.decl.as_class());
    case DefaultDecl::Kind::Fn:
      return emit_fn_expr(n.decl.as_fn());
    case DefaultDecl::Kind::TsInterfaceDecl:
      return emit_ts_interface_decl(*n.decl.as_ts_interface_decl());
  }
}

void Emitter::emit_export_default_expr(const ExportDefaultExpr& n) {
  mark_lo(n.span);
  kw("export");
  hard_space();
  kw("default");
  // The space depends on how the expression begins: `default a` needs one, while a bracket or
  // quote could follow the keyword directly.
  word_space_before(*n.expr);
  emit_expr(*n.expr);
  semi_of(n.span);
  mark_hi(n.span);
}

}  // namespace quarn::codegen
