#pragma once
// The three module steps, one per file, on a module's items.

#include "quarn/ecma/transforms/module/module.h"
#include "support.h"

namespace quarn::transforms::module {

struct PassContext {
  const ModulePassConfig& config;
  Comments* comments;
  ast::VarDeclKind kind() const {
    return config.block_scoping ? ast::VarDeclKind::Const : ast::VarDeclKind::Var;
  }
  ImportInterop interop() const { return config.common.interop_mode(); }
};

// Leading string statements of the items, moved out (their places emptied).
Vec<ast::Stmt> take_directives(Vec<ast::ModuleItem>& items);

// `import x = require("y")` items become `const x = require("y")` (or an
// assignment to `exports.x`).
void lower_import_equals_cjs(Vec<ast::ModuleItem>& items, const PassContext& ctx,
                             ImportBindingMap& map, bool& had);

// `import("x")` and `import.meta.url` for CommonJS.
void cjs_dynamic_imports(Vec<ast::Stmt>& body, const PassContext& ctx);

void common_js_module(ast::Module& module, const PassContext& ctx);
void amd_module(ast::Module& module, const PassContext& ctx);
void umd_module(ast::Module& module, const PassContext& ctx);

// The shared AMD and UMD factory body.
struct Dependency {
  ast::Ident binding;
  Atom src;
  Span span;
};
struct Factory {
  Vec<ast::Stmt> body;
  std::vector<Dependency> deps;
  std::optional<ast::Ident> exports;
  std::optional<ast::Ident> module_obj;  // AMD: asked for by `import.meta.url`
  bool export_assign = false;
};
// AMD: `import(...)` through the loader's `require`, `import.meta.url` from the module object.
void amd_expressions(Factory& f, const PassContext& ctx);
Factory build_factory(ast::Module& module, const PassContext& ctx, bool amd);

}  // namespace quarn::transforms::module
