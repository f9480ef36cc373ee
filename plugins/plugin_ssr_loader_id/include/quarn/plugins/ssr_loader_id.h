#pragma once
// Loaders given to the runtime package's hooks and container factory are
// wrapped so that each carries an id: the MD5 of the file's path relative to
// the working directory, "_" and the number of the site within the file.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "quarn/common/error.h"
#include "quarn/common/result.h"
#include "quarn/ecma/ast/ast.h"
#include "quarn/ecma/visit/visit.h"

namespace quarn::plugins {

struct SsrLoaderIdConfig {
  std::string runtime_package_name;
  std::optional<std::string> function_use_loader_name;
  std::optional<std::string> function_use_static_loader_name;
  std::optional<std::string> function_create_container_name;
};

// RFC 1321.
std::array<uint8_t, 16> md5(std::string_view data);
std::string md5_digest_to_hex(const std::array<uint8_t, 16>& digest);

class SsrLoaderIdVisitor final : public ast::VisitMut {
 public:
  SsrLoaderIdVisitor(SsrLoaderIdConfig config, std::array<uint8_t, 16> digest)
      : config_(std::move(config)), file_digest_(digest) {}
  void visit_mut_import_decl(ast::ImportDecl& n) override;
  void visit_mut_call_expr(ast::CallExpr& n) override;

 private:
  // False after reporting a first argument that cannot carry an id.
  bool stamp_loader_call(ast::CallExpr& n, const std::optional<ast::Id>& binding);
  ast::Expr build_loader_id_wrapper(const ast::Expr& loader);

  SsrLoaderIdConfig config_;
  std::array<uint8_t, 16> file_digest_;
  std::optional<ast::Id> use_loader_id_;
  std::optional<ast::Id> use_static_loader_id_;
  std::optional<ast::Id> create_container_id_;
  uint64_t loader_count_ = 0;
  bool failed_ = false;
};

Result<SsrLoaderIdVisitor, Error> ssr_loader_id_new(SsrLoaderIdConfig config,
                                                    std::string_view filename,
                                                    std::string_view cwd);

}  // namespace quarn::plugins
