#pragma once
// The TypeScript pass: turns a TypeScript program into JavaScript. For a
// module it first records the identifiers the JSX pragmas are rooted in, then
// elides imports and exports that only carry types, strips type syntax, lowers
// enums, namespaces, parameter properties and import and export assignments,
// and inlines enum member values.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "quarn/common/comments.h"
#include "quarn/common/syntax_context.h"
#include "quarn/ecma/ast/node_ops.h"

namespace quarn::transforms::typescript {

// How `import x = require("m")` and `export = e` are lowered.
enum class AssignmentLowering : uint8_t { CommonJs = 0, Keep = 1, CreateRequire = 2, Reject = 3 };

struct TsPassConfig {
  // Skips elision, collects no pragma names and always emits const enums.
  bool verbatim_imports = false;
  // Kept false by the driver: class field initialisers move into the
  // constructor of classes with parameter properties.
  bool define_class_fields = false;
  // 0 removes an import whose specifiers were all elided; any other value keeps it.
  uint8_t elision_mode = 0;
  bool skip_empty_export = false;
  bool mutable_enums = false;
  AssignmentLowering assignment_lowering = AssignmentLowering::CommonJs;
};

// The JSX pragma texts; absent stands for "React.createElement" and "React.Fragment".
struct TsxPragmaConfig {
  std::optional<std::string> pragma;
  std::optional<std::string> pragma_frag;
};

// The pass object; it is also the driver's chain member (`run`).
class TypeScript {
 public:
  TypeScript() = default;
  TypeScript(TsPassConfig config, TsxPragmaConfig pragmas,
             std::optional<SingleThreadedComments> comments, Mark unresolved_mark,
             Mark top_level_mark);

  // The module hook: records the roots of the pragmas in `pragma_ids`.
  void tsx_visit_mut_module(ast::Module& module);
  // The entry; takes over `pragma_ids`.
  void typescript_transform_program(ast::Program& program);
  // Both, the hook only for a module. Needs GLOBALS and HANDLER.
  void run(ast::Program& program);

  // The identifier keys that count as used by JSX, in the order recorded.
  const std::vector<ast::Id>& pragma_ids() const { return pragma_ids_; }
  // The last run only took out types, elided imports and exports, and added
  // `export {}`: it moved no code and made no name.
  bool stripped_only() const { return stripped_only_; }

 private:
  TsPassConfig config_;
  TsxPragmaConfig pragmas_;
  std::optional<SingleThreadedComments> comments_;
  Mark unresolved_mark_;
  Mark top_level_mark_;
  std::vector<ast::Id> pragma_ids_;
  bool stripped_only_ = false;
};

}  // namespace quarn::transforms::typescript
