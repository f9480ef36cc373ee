#pragma once
// What the CommonJS, AMD and UMD passes share: node shapes, templates, the
// collection of import and export declarations, the live-reference rewriting
// of imported bindings and the late addition of interop helpers.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <absl/container/flat_hash_map.h>

#include "quarn/common/comments.h"
#include "quarn/common/syntax_context.h"
#include "quarn/ecma/ast/ast.h"
#include "quarn/ecma/ast/builder.h"
#include "quarn/ecma/transforms/module/config.h"
#include "quarn/ecma/transforms/module/path.h"
#include "quarn/ecma/visit/visit.h"

namespace quarn::transforms::module {

using ast::Box;
using ast::Expr;
using ast::Vec;
namespace b = ast::build;

// ---- node shapes ------------------------------------------------------------

ast::Ident private_ident(std::string_view name);
ast::Ident global_ident(std::string_view name, Mark unresolved);
Box<Expr> ident_expr(ast::Ident id);
Box<Expr> str_expr(std::string_view value, Span span = {});
Box<Expr> num_expr(double v);
Box<Expr> member(Box<Expr> obj, std::string_view prop);
// `obj.prop` when prop is an identifier name, else `obj["prop"]`.
Box<Expr> member_any(Box<Expr> obj, std::string_view prop, Span span = {});
Box<Expr> call(Box<Expr> callee, Vec<Box<Expr>> args, Span span = {});
ast::Stmt expr_stmt(Box<Expr> e);
ast::Stmt var_stmt(ast::VarDeclKind kind, ast::Ident name, Box<Expr> init, Span span = {});
ast::Stmt assign_stmt(ast::Ident target, Box<Expr> value);
bool is_directive(const ast::Stmt& s);
bool is_use_strict_directive(const ast::Stmt& s);

// ---- templates ----------------------------------------------------------------

// A piece of JavaScript written as text. Identifiers `$name` stand for the
// expressions given; the names in `locals` get one fresh private context; every
// other identifier refers to a global.
struct Fill {
  std::vector<std::pair<std::string, Box<Expr>>> exprs;
  std::vector<std::string> locals;
  // Identifiers (bindings too) named so become these identifiers.
  std::vector<std::pair<std::string, ast::Ident>> idents;
  Fill&& as(std::string name, ast::Ident id) {
    idents.emplace_back(std::move(name), std::move(id));
    return std::move(*this);
  }
  Fill&& with(std::string name, Box<Expr> e) {
    exprs.emplace_back(std::move(name), std::move(e));
    return std::move(*this);
  }
};
Vec<ast::Stmt> tmpl_stmts(std::string_view text, Fill&& fill, Mark unresolved);
Box<Expr> tmpl_expr(std::string_view text, Fill&& fill, Mark unresolved);

// `{ "default": <anonymous> }["default"]`: an anonymous function or class
// defined there is named "default", as `export default` names it, before
// its static members run.
Box<Expr> named_default(Box<Expr> anonymous);

// The sources of imports, re-exports, import-equals and literal dynamic
// imports replaced by the slot's answers (nothing without a resolver).
void resolve_module_sources(Vec<ast::ModuleItem>& items, const ModuleSourceResolver& slot);

// ---- records ----------------------------------------------------------------

enum SourceFlags : uint8_t {
  kNamed = 1,
  kDefault = 2,
  kNamespace = 3,
  kExportStar = 4,
  kImportEquals = 8,
};

struct ImportKey {
  Atom sym;
  SyntaxContext ctxt;
  bool operator==(const ImportKey&) const = default;
  template <class H>
  friend H AbslHashValue(H h, const ImportKey& k) {
    return H::combine(std::move(h), k.sym, k.ctxt.value);
  }
};

// One specifier of a source: an imported local or a re-exported name.
struct SpecifierRecord {
  enum class Kind : uint8_t {
    ImportNamed,
    ImportDefault,
    ImportNamespace,
    ReexportNamed,
    ReexportNamespace
  };
  Kind kind;
  std::optional<ast::Ident> local;  // imports
  Atom imported;                    // named imports and re-exports: the name read
  Atom exported;                    // re-exports
  Span span;
};

struct SourceEntry {
  Atom src;
  Span span;
  uint8_t flags = 0;
  bool has_reexport = false;
  std::vector<SpecifierRecord> specifiers;
};

struct ExportBinding {
  Atom name;
  Span span;
  Box<Expr> value;  // what the getter returns
};

struct ImportTarget {
  ast::Ident ns;
  std::optional<Atom> prop;
};
using ImportBindingMap = absl::flat_hash_map<ImportKey, ImportTarget>;
using LazySet = absl::flat_hash_map<ImportKey, bool>;

struct Collected {
  std::vector<SourceEntry> sources;
  std::vector<ExportBinding> exports;
  std::optional<Box<Expr>> export_assign;
  bool had_module_decl = false;
  Vec<ast::Stmt> body;  // the module's statements, declarations that exports carried kept
};

// Removes the import and export declarations of `items` and records them.
// `name_functions`: the output's engines let a function's name be set (it
// names an anonymous default-exported function "default").
Collected collect_module_decls(Vec<ast::ModuleItem> items, ast::VarDeclKind kind, Mark unresolved,
                               bool name_functions);

// The namespace binding's name for a source: its last segment, an identifier
// with a leading underscore.
std::string source_local_name(std::string_view src);

// Fills `map` (and `exports` for re-exports) with what the specifiers of one
// source read from `ns`. Gives whether `ns` is read at all.
bool expand_specifiers(const SourceEntry& entry, const ast::Ident& ns, bool default_unwrapped,
                       ImportBindingMap& map, std::vector<ExportBinding>& exports);

// Every `this` outside functions becomes `void 0`.
void replace_top_level_this(Vec<ast::Stmt>& body);
void replace_top_level_this_items(Vec<ast::ModuleItem>& items);

// Rewrites every read of an imported binding into a read of its module's
// namespace binding, so that it stays live.
void rewrite_import_refs(Vec<ast::Stmt>& body, ImportBindingMap map, LazySet lazy);

// `__esModule` on `exports`.
ast::Stmt es_module_flag(ast::Ident exports, Mark unresolved);
// Whether the module exports a binding named `__esModule`: its getter then
// takes the marker's place, which could not be defined again.
bool exports_es_module_name(const std::vector<ExportBinding>& exports);
// The getters of the export list (sorted by name) on `exports`.
void emit_export_getters(Vec<ast::Stmt>& out, ast::Ident exports, std::vector<ExportBinding>& list,
                         Mark unresolved);
void sort_exports(std::vector<ExportBinding>& list);

// The span of an interop call: one with a pure annotation when there is a
// comments store and interop is on.
Span pure_span(Comments* comments, ImportInterop interop);

// The interop helpers a module needs: requested in the record, and the ones
// the record did not hold before are added to the module (as sources to
// require or as inline copies in `body`).
void add_interop_helpers(Collected& c, ImportInterop interop, bool dynamic_imports);

// Whether the statements contain a dynamic `import(...)` call.
bool has_dynamic_import(const Vec<ast::Stmt>& body);

}  // namespace quarn::transforms::module
