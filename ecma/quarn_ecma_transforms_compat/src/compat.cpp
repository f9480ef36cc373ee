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
  for (const ChainRow& row : table) members.push_back({row.name, false, {}, &row});
  // Every member the configuration switches on: which of them a file needs
  // is the census's question, asked at each run.
  std::vector<const ChainRow*> order = run_order(config);
  for (const ChainRow* row : order) {
    if (!member_on(*row, config)) continue;
    CompatChain::Member& m = members[row - table.data()];
    m.on = true;
    m.pass = row->build(config);
  }
  CompatChain chain(std::move(members));
  chain.set_call({config.unresolved_mark, std::move(config.comments), config.census});
  if (config.preset_env && config.preset_env_selection) {
    std::vector<size_t> indices;
    for (const ChainRow* row : order) indices.push_back(row - table.data());
    chain.set_order(std::move(indices));
    chain.set_polyfills(config.preset_env_selection->polyfills);
  }
  return chain;
}

std::vector<CompatChain::Member*> CompatChain::sequence() {
  std::vector<Member*> out;
  out.reserve(members_.size());
  // In run order: what a member adds is seen by the members after it.
  ecma::SyntaxCensus census = call_.census;
  auto add = [&](Member& m) {
    if (!m.on || !m.pass || !member_needed(*m.row, census)) return;
    out.push_back(&m);
    census = census_after(*m.row, census);
  };
  if (order_.empty()) {
    for (Member& m : members_) add(m);
  } else {
    for (size_t i : order_) add(members_[i]);
  }
  return out;
}

std::vector<std::string_view> CompatChain::running() const {
  std::vector<std::string_view> out;
  for (Member* m : const_cast<CompatChain*>(this)->sequence()) out.push_back(m->name);
  return out;
}

void CompatChain::run(ast::Program& program) {
  std::vector<Member*> sequence = this->sequence();
  auto run_members = [&] {
    run_sequence(sequence, program, call_);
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
  bool changed = !sequence.empty();
  helpers::HELPERS.set(record, [&] {
    run_members();
    if (!helpers::any_helper_used()) return;
    helpers::InjectHelpers inject = helpers::inject_helpers(call_.unresolved_mark);
    inject.visit_mut_program(program);
  });
  if (changed) fixer(call_.comments ? &*call_.comments : nullptr).visit_mut_program(program);
  polyfills();
}

}  // namespace quarn::transforms::compat
