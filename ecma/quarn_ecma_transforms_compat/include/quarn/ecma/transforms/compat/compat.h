#pragma once
// The compatibility chain of one compilation: the lowering passes in their
// fixed order, each switched on by the ECMAScript edition the output targets
// (`jsc.target`). A slot whose pass is not built yet runs nothing.
//
//   CompatChain chain = build_compat_chain({.target = EsVersion::Es5, ...});
//   chain.run(program);

#include <array>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "quarn/common/comments.h"
#include "quarn/common/syntax.h"
#include "quarn/common/syntax_context.h"
#include "quarn/compiler_base/records.h"
#include "quarn/ecma/ast/nodes.h"

namespace quarn::transforms::compat {

struct CompatConfig {
  EsVersion target = EsVersion::Es5;
  options::Assumptions assumptions;
  bool loose = false;
  Mark unresolved_mark;
  std::optional<SingleThreadedComments> comments;
  bool typescript = false;
  // Browser targets choose the passes instead of `jsc.target`; that chain is
  // not built yet, so nothing runs.
  bool preset_env = false;
};

// The members of the target chain, in order.
inline constexpr std::array<std::string_view, 38> kTargetChainMembers = {"class_fields_use_set",
                                                                         "regexp_lowering_es2022",
                                                                         "static_blocks",
                                                                         "class_properties",
                                                                         "private_in_object",
                                                                         "logical_assignments",
                                                                         "nullish_coalescing",
                                                                         "optional_chaining",
                                                                         "export_namespace_from",
                                                                         "optional_catch_binding",
                                                                         "regexp_lowering_es2018",
                                                                         "object_rest",
                                                                         "object_spread",
                                                                         "async_to_generator",
                                                                         "exponentiation",
                                                                         "regexp_lowering_es2015",
                                                                         "block_scoped_fn",
                                                                         "template_literal",
                                                                         "classes",
                                                                         "new_target",
                                                                         "spread",
                                                                         "object_super",
                                                                         "shorthand_property",
                                                                         "function_name",
                                                                         "for_of",
                                                                         "parameters",
                                                                         "arrow",
                                                                         "duplicate_keys",
                                                                         "sticky_regex",
                                                                         "instanceof",
                                                                         "typeof_symbol",
                                                                         "computed_props",
                                                                         "destructuring",
                                                                         "block_scoping",
                                                                         "generator",
                                                                         "prop_lits",
                                                                         "member_expr_lits",
                                                                         "reserved_word"};

class CompatChain {
 public:
  struct Member {
    std::string_view name;
    bool on = false;
    // Empty while the pass is not built.
    std::function<void(ast::Program&)> pass;
  };

  CompatChain() = default;
  explicit CompatChain(std::vector<Member> members) : members_(std::move(members)) {}

  void run(ast::Program& program);
  const std::vector<Member>& members() const { return members_; }
  // The members that are switched on and have a pass.
  std::vector<std::string_view> running() const;
  void set_unresolved_mark(Mark m) { unresolved_mark_ = m; }
  void set_comments(std::optional<SingleThreadedComments> c) { comments_ = std::move(c); }

 private:
  std::vector<Member> members_;
  Mark unresolved_mark_;
  std::optional<SingleThreadedComments> comments_;
};

CompatChain build_compat_chain(CompatConfig config);

}  // namespace quarn::transforms::compat
