#pragma once
// Path modularisation: `import { a, b } from 'pkg'` becomes one import per
// member from the path its package's template renders ({{member}} and the
// pattern's {{matches}}); re-exports and export-all likewise.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "quarn/cached/regex.h"
#include "quarn/common/error.h"
#include "quarn/common/result.h"
#include "quarn/ecma/ast/ast.h"
#include "quarn/ecma/visit/visit.h"
#include "quarn/template/template.h"

namespace quarn::plugins {

struct ModularizeImportsPackage {
  std::string transform;  // the template of the new path
  bool prevent_full_import = false;
  bool skip_default_conversion = false;
  bool handle_default_import = true;
  bool handle_namespace_import = true;
};

class ModularizeImports final : public ast::VisitMut {
 public:
  // Patterns in the order given; fails when one does not compile.
  static Result<ModularizeImports, Error> make(
      std::vector<std::pair<std::string, ModularizeImportsPackage>> packages);

  void visit_mut_module(ast::Module& n) override;
  void visit_mut_script(ast::Script&) override {}
  const std::optional<Error>& failure() const { return failure_; }

 private:
  struct PackagePattern {
    std::shared_ptr<const Regex> pattern;
    ModularizeImportsPackage package;
  };
  struct Match {
    const PackagePattern* package = nullptr;
    std::vector<std::string> matches;
  };

  ModularizeImports() = default;
  std::optional<Match> package_for_source(std::string_view source) const;
  Result<std::string, Error> render_member_path(const Match& m, std::string_view source,
                                                const std::string* member) const;
  Status<Error> rewrite(ast::Module& n);

  std::vector<PackagePattern> packages_;
  templates::Registry registry_;
  std::optional<Error> failure_;
};

}  // namespace quarn::plugins
