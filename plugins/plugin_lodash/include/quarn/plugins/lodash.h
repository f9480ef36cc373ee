#pragma once
// Lodash method imports: `import { map } from 'lodash'` and `_.map(...)` over
// a default or namespace import become default imports of lodash/map; the
// file's own lodash imports go, and a bare `_` becomes a placeholder or void 0.
// The packages (lodash, lodash-es and the configured ids) are indexed on disk,
// once per cache key and process.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "absl/container/flat_hash_map.h"
#include "absl/container/flat_hash_set.h"
#include "quarn/common/error.h"
#include "quarn/common/result.h"
#include "quarn/common/syntax_context.h"
#include "quarn/ecma/ast/ast.h"
#include "quarn/ecma/visit/visit.h"

namespace quarn::plugins {

struct LodashOptions {
  std::string cwd;
  std::vector<std::string> ids;
};

// package -> subdirectory ("" for the root) -> lower-cased file stem -> module path.
using PackageFileIndex = absl::flat_hash_map<
    std::string, absl::flat_hash_map<std::string, absl::flat_hash_map<std::string, std::string>>>;

struct ModuleIdInfo {
  std::string main_dir;
  std::string package;
  std::string subdirectory;
  std::string root;
};
using ModuleIdTable = absl::flat_hash_map<std::string, ModuleIdInfo>;

struct LodashTables {
  std::shared_ptr<const PackageFileIndex> index;
  std::shared_ptr<const ModuleIdTable> ids;
};

// Indexes the packages (or takes them from the process-wide cache under
// `cache_key`); fails on unreadable packages.
Result<LodashTables, Error> lodash_tables(const LodashOptions& options,
                                          const std::optional<std::string>& cache_key);

class LodashImportPass final : public ast::VisitMut {
 public:
  LodashImportPass(LodashTables tables, Mark plugin_mark)
      : tables_(std::move(tables)), plugin_mark_(plugin_mark) {}

  void visit_mut_module(ast::Module& n) override;
  void visit_mut_script(ast::Script&) override {}
  void visit_mut_expr(ast::Expr& n) override;
  const std::optional<Error>& failure() const { return failure_; }

 private:
  struct MemoKey {
    Atom module;
    Atom local;
    Atom method;
    bool operator==(const MemoKey&) const = default;
    template <class H>
    friend H AbslHashValue(H h, const MemoKey& k) {
      return H::combine(std::move(h), k.module, k.local, k.method);
    }
  };

  void import_decl(const ast::ImportDecl& n);
  void named_export(const ast::NamedExport& n);
  std::optional<ast::Id> method_import(Atom module, ast::Id local, std::optional<Atom> imported);
  void fail(Error e);

  LodashTables tables_;
  Mark plugin_mark_;
  std::vector<ast::ModuleItem> generated_imports_;
  std::vector<ast::Id> reexports_;
  absl::flat_hash_map<MemoKey, ast::Id> generated_import_memo_;
  absl::flat_hash_map<ast::Id, Atom> namespace_bindings_;
  absl::flat_hash_set<ast::Id> generated_bindings_;
  std::optional<Error> failure_;
};

}  // namespace quarn::plugins
