#pragma once
// Pins "core-js/..." and "@quarn/helpers/..." paths of imports, dynamic
// imports and require calls to the configured locations.

#include <optional>
#include <string>
#include <string_view>

#include "quarn/ecma/ast/ast.h"
#include "quarn/ecma/visit/visit.h"

namespace quarn::plugins {

struct LockCorejsVersion {
  std::string corejs;
  std::string quarn_helpers;
};

// The pinned form of a path, or nothing when it is neither kind.
std::optional<std::string> locked_path(const LockCorejsVersion& options, std::string_view path);

class LockCorejsVersionPass final : public ast::VisitMut {
 public:
  explicit LockCorejsVersionPass(LockCorejsVersion options) : options_(std::move(options)) {}
  void visit_mut_import_decl(ast::ImportDecl& n) override;
  // The callee and arguments are not searched further.
  void visit_mut_call_expr(ast::CallExpr& n) override;

 private:
  LockCorejsVersion options_;
};

}  // namespace quarn::plugins
