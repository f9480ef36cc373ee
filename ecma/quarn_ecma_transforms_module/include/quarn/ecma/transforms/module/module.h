#pragma once
// The module-system step of the chain: CommonJS, AMD or UMD output from an
// ECMAScript module. It runs after helper injection, so the interop helpers it
// calls are added by the pass itself (imports that become requires or
// dependencies, or inline copies) when the record did not hold them yet.

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "quarn/common/comments.h"
#include "quarn/common/syntax.h"
#include "quarn/common/syntax_context.h"
#include "quarn/ecma/transforms/module/config.h"
#include "quarn/ecma/transforms/module/path.h"
#include "quarn/ecma/visit/visit.h"

namespace quarn::transforms::module {

enum class ModuleKind : uint8_t { CommonJs, Amd, Umd };

struct ModulePassConfig {
  ModuleKind kind = ModuleKind::CommonJs;
  ModuleCommonConfig common;
  std::optional<std::string> amd_module_id;
  // UMD: source (or file stem) to the expression that stands for it in a
  // browser (`globals`, parsed); a name or a path of names (`React`,
  // `app.lib`) is read from the global object.
  std::vector<std::pair<std::string, ast::Box<ast::Expr>>> umd_globals;
  // UMD: the file stem that names the browser global of the exports.
  std::string file_stem;
  Mark unresolved_mark;
  // Output may use `const` and arrow functions.
  bool block_scoping = false;
  bool arrows = false;
  // Sources rewritten through `jsc.baseUrl` and `jsc.paths` first.
  ModuleSourceResolver source_resolver;
};

// The pass as one folding member; `comments` gets the pure annotations of the
// interop calls and gives the amd-module comment.
std::unique_ptr<ast::Fold> module_pass(ModulePassConfig config,
                                       std::optional<SingleThreadedComments> comments);

// ECMAScript module output for a target before es2022, which has no string
// names in imports and exports: a string that is an identifier name is
// written as one, any other is reported through HANDLER from es2015 on.
// `then` (may be null) runs next.
std::unique_ptr<ast::Fold> string_names(EsVersion target, std::unique_ptr<ast::Fold> then);
// Whether an import or export of the program has a string name.
bool holds_string_names(const ast::Program& program);

}  // namespace quarn::transforms::module
