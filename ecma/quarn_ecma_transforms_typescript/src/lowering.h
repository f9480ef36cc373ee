#pragma once
// Shared parts of the lowering transform: the enum value record, the
// immediately invoked function that builds enums and namespaces, and the
// lowering and inlining of enums.

#include <cstdint>
#include <optional>
#include <vector>

#include <absl/container/flat_hash_map.h>

#include "quarn/common/syntax_context.h"
#include "quarn/ecma/ast/node_ops.h"

namespace quarn::transforms::typescript {

struct EnumValue {
  enum class Kind : uint8_t { String, Number, Opaque, Void };
  Kind kind = Kind::Void;
  Atom str;
  double num = 0;
  ast::Box<ast::Expr> opaque;

  static EnumValue string(Atom s) { return {Kind::String, std::move(s), 0, {}}; }
  static EnumValue number(double n) { return {Kind::Number, {}, n, {}}; }
  static EnumValue of_expr(ast::Box<ast::Expr> e) { return {Kind::Opaque, {}, 0, std::move(e)}; }
  bool is_constant() const { return kind == Kind::String || kind == Kind::Number; }
  EnumValue copy() const;
};

struct EnumKey {
  ast::Id enum_id;
  Atom member;
  bool operator==(const EnumKey&) const = default;
  template <class H>
  friend H AbslHashValue(H h, const EnumKey& k) {
    return H::combine(std::move(h), k.enum_id, k.member);
  }
};

using EnumRecord = absl::flat_hash_map<EnumKey, EnumValue>;

// (function (X) { body })(X || (X = {})), or with the argument
// X = NS.X || (NS.X = {}) for an exported member of namespace NS.
ast::Box<ast::Expr> build_iife(const std::optional<ast::Id>& namespace_id, const ast::Ident& x,
                               ast::Vec<ast::Stmt> body, bool is_export);

struct EnumSettings {
  const std::optional<ast::Id>& namespace_id;
  bool verbatim_imports;
  bool mutable_enums;
  Mark unresolved_mark;
};

// The statement that fills the enum object, or an empty statement when a
// const enum goes away entirely. Records member values in `record`.
ast::Stmt lower_enum(ast::TsEnumDecl& decl, bool is_export, EnumRecord& record,
                     const EnumSettings& settings);

ast::Box<ast::Expr> enum_value_to_expr(EnumValue value);

// Replaces E.A by the recorded constant wherever it is read.
void inline_enum_values(ast::Program& program, EnumRecord record);

// The expressions a walk enters, for the check that its own walk of the commonest nodes
// reaches what the generic walk reaches. The release walks record nothing.
struct NoTrace {
  static constexpr bool own_walk() { return true; }
  void operator()(const ast::Expr&) {}
};

namespace testing {

struct Entered {
  uint32_t lo;
  uint32_t hi;
  uint32_t kind;
  bool operator==(const Entered&) const = default;
};

// Without `own`, the walk leaves every node to the generic walk.
struct Trace {
  bool own;
  std::vector<Entered>* entered;
  bool own_walk() const { return own; }
  void operator()(const ast::Expr& e) {
    Span s = ast::span_of(e);
    entered->push_back({s.lo.value, s.hi.value, static_cast<uint32_t>(e.kind())});
  }
};

std::vector<Entered> inline_enum_values_entered(ast::Program& program, EnumRecord record,
                                                bool own_walk);

}  // namespace testing

}  // namespace quarn::transforms::typescript
