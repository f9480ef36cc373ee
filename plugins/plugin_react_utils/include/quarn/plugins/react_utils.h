#pragma once
// The three passes of the `reactUtils` extension, run in this order: the
// automatic React import, effect removal, prop-types removal. They act on
// modules; on a script only what the prop-types walk reaches changes.

#include <memory>
#include <vector>

#include <absl/container/flat_hash_set.h>

#include "quarn/cached/regex.h"
#include "quarn/common/comments.h"
#include "quarn/common/error.h"
#include "quarn/common/result.h"
#include "quarn/common/syntax_context.h"
#include "quarn/ecma/ast/ast.h"
#include "quarn/ecma/visit/visit.h"
#include "quarn/plugins/utils/decl_index.h"

namespace quarn::plugins {

enum class PropTypesMode : uint8_t { Remove, Wrap, UnsafeWrap };

struct RemovePropTypesOptions {
  PropTypesMode mode = PropTypesMode::Remove;
  bool remove_import = true;
  std::vector<std::shared_ptr<const Regex>> ignore_filenames;  // converted, not consulted
  std::vector<std::shared_ptr<const Regex>> additional_libraries;
  std::vector<std::shared_ptr<const Regex>> class_name_matchers;
};

// Imports React's default export as `React` unless the module already imports
// a default binding from "react"; every `React` then refers to it.
class AutoImportReact final : public ast::VisitMut {
 public:
  explicit AutoImportReact(Mark top_level_mark) : top_level_mark_(top_level_mark) {}
  void visit_mut_module(ast::Module& n) override;

 private:
  Mark top_level_mark_;
};

// Drops the statements that call `useEffect` as imported from "react", then
// gives every identifier of the module one context, the top-level one: later
// passes refer to the module's bindings with it (the JSX pragma's `React`), so
// the empty context would make hygiene rename the bindings away from them.
class RemoveEffect final : public ast::VisitMut {
 public:
  explicit RemoveEffect(Mark top_level_mark) : top_level_mark_(top_level_mark) {}
  void visit_mut_module(ast::Module& n) override;

 private:
  Mark top_level_mark_;
};

// "prop-types" itself, or a source an `additionalLibraries` pattern finds a match in.
bool is_prop_types_source(const RemovePropTypesOptions& options, std::string_view source);

using IdSet = absl::flat_hash_set<ast::Id>;

class PropTypesRemover final : public ast::VisitMut {
 public:
  PropTypesRemover(std::shared_ptr<const RemovePropTypesOptions> options,
                   SingleThreadedComments comments)
      : options_(std::move(options)), comments_(std::move(comments)) {}

  void visit_mut_module(ast::Module& n) override;
  void visit_mut_script(ast::Script& n) override;
  void visit_mut_expr(ast::Expr& n) override;
  void visit_mut_block_stmt(ast::BlockStmt& n) override;
  void visit_mut_var_decl(ast::VarDecl& n) override;

  // A statement that goes right after the declaration of its class.
  struct Pending {
    uint32_t after;  // index of the declaring statement or item
    ast::Stmt stmt;
  };

 private:
  void scan_prop_types_stmts(ast::Vec<ast::Stmt>& stmts, std::vector<Pending>& pending);
  void scan_stmt(ast::Stmt& s, uint32_t at, std::vector<Pending>& pending);
  void handle_class_prop_types(const ast::Ident* name, ast::Class& c, uint32_t at,
                               std::vector<Pending>& pending);
  void apply_prop_types_mode(ast::Expr& e);
  void remove_imports(ast::Module& n);

  std::shared_ptr<const RemovePropTypesOptions> options_;
  SingleThreadedComments comments_;
  IdSet component_names_;
  IdSet prop_types_bindings_;
  DeclIndex decl_index_;
};

// Fails when `removeImport` is asked for with a mode that keeps the prop types.
Result<PropTypesRemover, Error> remove_prop_types_new(
    std::shared_ptr<const RemovePropTypesOptions> options, SingleThreadedComments comments);

}  // namespace quarn::plugins
