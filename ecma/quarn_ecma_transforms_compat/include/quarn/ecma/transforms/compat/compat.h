#pragma once
// The compatibility chain of a configuration: the lowering passes in their
// fixed order, each switched on by the ECMAScript edition the output targets
// (`jsc.target`). A chain is built once for its configuration and run over
// many files: each run gets the file's marks, comments and census
// (`set_call`), and a member whose trigger the census lacks does not run.
//
//   CompatChain chain = build_compat_chain({.target = EsVersion::Es5, ...});
//   chain.run(program);
//   chain.set_call({mark, comments, census});  // the next file
//   chain.run(next);

#include <array>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "quarn/common/comments.h"
#include "quarn/common/syntax.h"
#include "quarn/common/syntax_context.h"
#include "quarn/ecma/ast/nodes.h"
#include "quarn/ecma/preset_env/preset_env.h"
#include "quarn/ecma/transforms/compat/chain_table.h"

namespace quarn::transforms::compat {

// The assumptions the compatibility passes read, filled by the driver from
// `jsc.assumptions` (or `jsc.loose`).
struct CompatAssumptions {
  bool constant_super = false;
  bool ignore_function_length = false;
  bool ignore_function_name = false;
  bool ignore_to_primitive_hint = false;
  bool iterable_is_array = false;
  bool mutable_template_object = false;
  bool no_class_calls = false;
  bool no_document_all = false;
  bool object_rest_no_symbols = false;
  bool private_fields_as_properties = false;
  bool pure_getters = false;
  bool set_class_methods = false;
  bool set_public_class_fields = false;
  bool set_spread_properties = false;
  bool super_is_callable_constructor = false;
  bool operator==(const CompatAssumptions&) const = default;
};

struct CompatConfig {
  EsVersion target = EsVersion::Es5;
  CompatAssumptions assumptions;
  bool loose = false;
  Mark unresolved_mark;
  std::optional<SingleThreadedComments> comments;
  bool typescript = false;
  // Browser targets choose the passes instead of `jsc.target`: each member
  // runs when the selection lowers its feature, in the target-driven order,
  // and the polyfill step ends the chain. Without a selection nothing runs.
  bool preset_env = false;
  std::optional<preset_env::Selection> preset_env_selection;
  // The features of the file as the chain receives it: a member whose
  // trigger it lacks does not run.
  ecma::SyntaxCensus census = ecma::kEveryFeature;
};

// What changes from one file to the next; the rest of a chain is kept.
struct ChainCall {
  Mark unresolved_mark;
  std::optional<SingleThreadedComments> comments;
  ecma::SyntaxCensus census = ecma::kEveryFeature;
};

class CompatChain {
 public:
  struct Member {
    std::string_view name;
    // Switched on by the configuration.
    bool on = false;
    // Empty while the pass is not built.
    MemberPass pass;
    const ChainRow* row = nullptr;
  };

  CompatChain() = default;
  explicit CompatChain(std::vector<Member> members) : members_(std::move(members)) {}

  // Runs the members the census needs (in the target-driven order when one
  // is set), then the polyfill step of browser targets.
  void run(ast::Program& program);
  const std::vector<Member>& members() const { return members_; }
  // The members that are switched on, have a pass and are needed by the census.
  std::vector<std::string_view> running() const;
  void set_call(ChainCall call) { call_ = std::move(call); }
  void set_order(std::vector<size_t> order) { order_ = std::move(order); }
  void set_polyfills(std::optional<preset_env::PolyfillInjector> p) { polyfills_ = std::move(p); }

 private:
  // The members to run for the call's census, in run order.
  std::vector<Member*> sequence();
  std::vector<Member> members_;
  ChainCall call_;
  std::vector<size_t> order_;
  std::optional<preset_env::PolyfillInjector> polyfills_;
};

// Runs a file's members in turn, giving hook members that run one after the
// other (which the file's census decides) one shared walk.
void run_sequence(std::span<CompatChain::Member* const> sequence, ast::Program& program,
                  const ChainCall& call);

// The chain of a configuration: the members of `chain_table()` it switches on.
CompatChain build_compat_chain(CompatConfig config);

}  // namespace quarn::transforms::compat
