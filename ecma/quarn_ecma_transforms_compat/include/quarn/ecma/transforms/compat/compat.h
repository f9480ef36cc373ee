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
#include <span>
#include <string_view>
#include <vector>

#include "quarn/common/comments.h"
#include "quarn/common/syntax.h"
#include "quarn/common/syntax_context.h"
#include "quarn/compiler_base/records.h"
#include "quarn/ecma/ast/nodes.h"
#include "quarn/ecma/preset_env/preset_env.h"
#include "quarn/ecma/transforms/compat/chain_table.h"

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
  // The features of the file as the chain receives it: a member whose
  // trigger it lacks is not built.
  ecma::SyntaxCensus census = ecma::kEveryFeature;
};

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

// Gives hook members that run one after the other in `order` one shared walk:
// the first runs it for all, the others run nothing. `members` are those of
// `chain_table()`, row by row.
void share_walks(std::vector<CompatChain::Member>& members, std::span<const ChainRow* const> order);

// The chain of a configuration: the members of `chain_table()` it switches on.
CompatChain build_compat_chain(CompatConfig config);

}  // namespace quarn::transforms::compat
