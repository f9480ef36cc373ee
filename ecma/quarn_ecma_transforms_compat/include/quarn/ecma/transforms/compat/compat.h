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
#include "quarn/ecma/preset_env/preset_env.h"

namespace quarn::transforms::compat {

struct CompatConfig {
  EsVersion target = EsVersion::Es5;
  options::Assumptions assumptions;
  bool loose = false;
  Mark unresolved_mark;
  std::optional<SingleThreadedComments> comments;
  bool typescript = false;
  // Browser targets choose the passes instead of `jsc.target`: each member
  // runs when the selection lowers its feature, in the target-driven order,
  // and the polyfill step ends the chain. Without a selection nothing runs.
  bool preset_env = false;
  std::optional<preset_env::Selection> preset_env_selection;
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

  // Runs the members (in the target-driven order when one is set), then the
  // polyfill step of browser targets.
  void run(ast::Program& program);
  const std::vector<Member>& members() const { return members_; }
  // The members that are switched on and have a pass.
  std::vector<std::string_view> running() const;
  void set_unresolved_mark(Mark m) { unresolved_mark_ = m; }
  void set_comments(std::optional<SingleThreadedComments> c) { comments_ = std::move(c); }
  void set_order(std::vector<size_t> order) { order_ = std::move(order); }
  void set_polyfills(std::optional<preset_env::PolyfillInjector> p) { polyfills_ = std::move(p); }

 private:
  std::vector<Member> members_;
  Mark unresolved_mark_;
  std::optional<SingleThreadedComments> comments_;
  std::vector<size_t> order_;
  std::optional<preset_env::PolyfillInjector> polyfills_;
};

// The target-driven order of the members and the feature that switches each
// (empty for members the browser targets never run).
// The browser bugfix members, which only the target-driven chain has; they
// follow the members above in storage.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kBugfixMembers = {{
    {"edge_default_param", "bugfix/transform-edge-default-parameters"},
    {"async_arrows_in_class", "bugfix/transform-async-arrows-in-class"},
    {"template_literal_caching", "bugfix/transform-tagged-template-caching"},
    {"safari_id_destructuring_collision_in_function_expression",
     "bugfix/transform-safari-id-destructuring-collision-in-function-expression"},
}};

inline constexpr std::array<std::pair<std::string_view, std::string_view>, 40>
    kPresetEnvChainMembers = {{
        {"class_fields_use_set", ""},
        {"regexp_lowering_es2022", ""},
        {"regexp_lowering_es2015", ""},
        {"static_blocks", "transform-class-static-block"},
        {"class_properties", "transform-class-properties"},
        {"private_in_object", "transform-private-property-in-object"},
        {"logical_assignments", "transform-logical-assignment-operators"},
        {"export_namespace_from", "transform-export-namespace-from"},
        {"nullish_coalescing", "transform-nullish-coalescing-operator"},
        {"optional_chaining", "transform-optional-chaining"},
        {"optional_catch_binding", "transform-optional-catch-binding"},
        {"object_rest", "transform-object-rest-spread"},
        {"object_spread", "transform-object-rest-spread"},
        {"async_to_generator", "transform-async-to-generator"},
        {"exponentiation", "transform-exponentiation-operator"},
        {"block_scoped_fn", "transform-block-scoped-functions"},
        {"template_literal", "transform-template-literals"},
        {"classes", "transform-classes"},
        {"spread", "transform-spread"},
        {"object_super", "transform-object-super"},
        {"function_name", "transform-function-name"},
        {"shorthand_property", "transform-shorthand-properties"},
        {"parameters", "transform-parameters"},
        {"arrow", "transform-arrow-functions"},
        {"duplicate_keys", "transform-duplicate-keys"},
        {"sticky_regex", "transform-sticky-regex"},
        {"typeof_symbol", "transform-typeof-symbol"},
        {"for_of", "transform-for-of"},
        {"computed_props", "transform-computed-properties"},
        {"destructuring", "transform-destructuring"},
        {"block_scoping", "transform-block-scoping"},
        {"generator", "transform-regenerator"},
        {"new_target", "transform-new-target"},
        {"prop_lits", "transform-property-literals"},
        {"member_expr_lits", "transform-member-expression-literals"},
        {"reserved_word", "transform-reserved-words"},
        kBugfixMembers[0],
        kBugfixMembers[1],
        kBugfixMembers[2],
        kBugfixMembers[3],
    }};

CompatChain build_compat_chain(CompatConfig config);

}  // namespace quarn::transforms::compat
