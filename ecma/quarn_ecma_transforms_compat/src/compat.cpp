// The target chain: the members its table switches on, run in the
// target-driven order, then the polyfill step of browser targets.

#include "quarn/ecma/transforms/compat/compat.h"

#include <algorithm>

#include "quarn/ecma/transforms/base/fixer.h"
#include "quarn/ecma/transforms/base/helpers/helpers.h"
#include "quarn/ecma/transforms/base/helpers/inject_helpers.h"
#include "quarn/ecma/transforms/compat/chain_table.h"

namespace quarn::transforms::compat {

CompatChain build_compat_chain(CompatConfig config) {
  std::span<const ChainRow> table = chain_table();
  std::vector<CompatChain::Member> members;
  members.reserve(table.size());
  for (const ChainRow& row : table) members.push_back({row.name, false, {}});
  // In run order: what a member adds is seen by the members after it.
  std::vector<const ChainRow*> order = run_order(config);
  ecma::SyntaxCensus census = config.census;
  for (const ChainRow* row : order) {
    if (!member_on(*row, config) || !member_needed(*row, census)) continue;
    CompatChain::Member& m = members[row - table.data()];
    m.on = true;
    m.pass = row->build(config);
    census = census_after(*row, census);
  }
  share_walks(members, order);
  CompatChain chain(std::move(members));
  chain.set_unresolved_mark(config.unresolved_mark);
  chain.set_comments(config.comments);
  if (config.preset_env && config.preset_env_selection) {
    std::vector<size_t> indices;
    for (const ChainRow* row : order) indices.push_back(row - table.data());
    chain.set_order(std::move(indices));
    chain.set_polyfills(config.preset_env_selection->polyfills);
  }
  return chain;
}

std::vector<std::string_view> CompatChain::running() const {
  std::vector<std::string_view> out;
  auto add = [&](const Member& m) {
    if (m.on && m.pass) out.push_back(m.name);
  };
  if (order_.empty()) {
    for (const Member& m : members_) add(m);
  } else {
    for (size_t i : order_) add(members_[i]);
  }
  return out;
}

void CompatChain::run(ast::Program& program) {
  std::vector<Member*> sequence;
  if (order_.empty()) {
    for (Member& m : members_) sequence.push_back(&m);
  } else {
    for (size_t i : order_) sequence.push_back(&members_[i]);
  }
  auto run_members = [&] {
    for (Member* m : sequence)
      if (m->on && m->pass) m->pass(program);
  };
  // The selection refused the one configuration the polyfill step fails on.
  auto polyfills = [&] {
    if (polyfills_) (void)preset_env::inject_polyfills(*polyfills_, program);
  };
  if (helpers::HELPERS.is_set()) {
    run_members();
    polyfills();
    return;
  }
  // Run by a pipeline that keeps no helper record and puts no parentheses
  // back: the helpers the passes ask for are copied into the program here,
  // and the lowered code gets the parentheses it needs, so that it still
  // runs.
  helpers::Helpers record = helpers::new_helpers(false);
  bool changed = false;
  helpers::HELPERS.set(record, [&] {
    for (Member* m : sequence) {
      if (!m->on || !m->pass) continue;
      m->pass(program);
      changed = true;
    }
    if (!helpers::any_helper_used()) return;
    helpers::InjectHelpers inject = helpers::inject_helpers(unresolved_mark_);
    inject.visit_mut_program(program);
  });
  if (changed) fixer(comments_ ? &*comments_ : nullptr).visit_mut_program(program);
  polyfills();
}

}  // namespace quarn::transforms::compat
