/*
 * Puts one StyledImportState behind a borrow count, so that reading and writing it cannot overlap
 * unnoticed. read() and write() hand out guards whose lifetime is the borrow, and a conflicting
 * one ends in internal_error. The query methods take a Read for the length of one call and forward
 * to the free functions, so code holding a Write has to release it before asking. The count is a
 * plain int and gives no protection between threads.
 */
#pragma once
// What the sub-passes of one file share: which local bindings refer to the
// library, filled by the analyzer and read by the others.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <absl/container/flat_hash_map.h>

#include "quarn/common/internal_error.h"
#include "quarn/ecma/ast/ast.h"
#include "quarn/styled_components/styled_components.h"

namespace quarn::styled_components {

struct StyledImportState {
  std::optional<SyntaxContext> require_ctxt;
  absl::flat_hash_map<std::string, ast::Id> named_imports;
  std::optional<ast::Id> required_binding;
  std::optional<ast::Id> default_import;
  std::optional<ast::Id> namespace_import;
};

std::optional<ast::Id> local_binding_of(const StyledImportState& s, std::string_view name);
bool refers_to_styled(const StyledImportState& s, const ast::Expr& e);
bool refers_to_helper(const StyledImportState& s, const ast::Expr& e);
bool refers_to_pure_helper(const StyledImportState& s, const ast::Expr& e);

// The state behind a single-writer/many-readers borrow flag; a conflicting
// borrow is a broken assumption of the chain's order.
class SharedState {
 public:
  class Read {
   public:
    explicit Read(const SharedState& s) : s_(&s) {
      if (s.borrows_ < 0) internal_error("already mutably borrowed");
      ++s.borrows_;
    }
    ~Read() { --s_->borrows_; }
    // A copied guard would lower the count twice. read() can still return one by value, since the
    // returned temporary is constructed in place.
    Read(const Read&) = delete;
    Read& operator=(const Read&) = delete;
    const StyledImportState& operator*() const { return s_->state_; }
    const StyledImportState* operator->() const { return &s_->state_; }

   private:
    const SharedState* s_;
  };
  class Write {
   public:
    explicit Write(SharedState& s) : s_(&s) {
      if (s.borrows_ != 0) internal_error("already borrowed");
      s.borrows_ = -1;
    }
    // Zero is the right value to restore, because a writer starts only when there is no other
    // borrow.
    ~Write() { s_->borrows_ = 0; }
    Write(const Write&) = delete;
    Write& operator=(const Write&) = delete;
    StyledImportState& operator*() const { return s_->state_; }
    StyledImportState* operator->() const { return &s_->state_; }

   private:
    SharedState* s_;
  };

  Read read() const { return Read(*this); }
  Write write() { return Write(*this); }

  std::optional<ast::Id> local_binding_of(std::string_view name) const {
    // The temporary guard lives until the end of the full expression, so the borrow covers the
    // whole call. The qualified name is needed because the member of the same name hides the free
    // function.
    return styled_components::local_binding_of(*read(), name);
  }
  bool refers_to_styled(const ast::Expr& e) const {
    return styled_components::refers_to_styled(*read(), e);
  }
  bool refers_to_helper(const ast::Expr& e) const {
    return styled_components::refers_to_helper(*read(), e);
  }
  bool refers_to_pure_helper(const ast::Expr& e) const {
    return styled_components::refers_to_pure_helper(*read(), e);
  }

 private:
  StyledImportState state_;
  mutable int borrows_ = 0;  // > 0 readers, -1 the writer
};

using StatePtr = std::shared_ptr<SharedState>;

}  // namespace quarn::styled_components
