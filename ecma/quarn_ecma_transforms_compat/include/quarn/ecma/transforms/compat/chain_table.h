#pragma once
// The members of the compatibility chain, one row each: its name, the edition
// from which a target keeps its syntax, the browser-target feature that
// switches it, its place in the browser-target order and how its pass is
// built. The chain, its selection and the question whether anything runs all
// read this one table.
//
//   for (const ChainRow* row : run_order(config))
//     if (member_on(*row, config) && member_needed(*row, census)) ...

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "quarn/common/syntax.h"
#include "quarn/ecma/ast/nodes.h"
#include "quarn/ecma/parser/census.h"

namespace quarn::transforms::compat {

struct CompatConfig;
struct ChainCall;

// A member's pass: built once for its configuration, run with each file's
// marks and comments.
using MemberPass = std::function<void(ast::Program&, const ChainCall&)>;

struct ChainRow {
  std::string_view name;
  // A target older than this edition runs the member. `EsNext` for members
  // no target alone selects (the assumption-driven one, the browser bugfixes).
  EsVersion edition;
  // The browser-target feature that switches the member; empty for members
  // the selection decides otherwise (see `select`).
  std::string_view feature;
  // The member's place in the browser-target order; `kNoEnvRank` when
  // browser targets never run it.
  uint8_t env_rank;
  // Whether the member runs for a configuration, when the default (edition
  // for `jsc.target`, feature for browser targets) does not decide it.
  bool (*select)(const ChainRow&, const CompatConfig&);
  MemberPass (*build)(const CompatConfig&);
  // The census features any of which the member needs in a file to change
  // it (`kEveryFeature`: run whatever the file holds), and those its output
  // may add for the members after it.
  ecma::SyntaxCensus trigger;
  ecma::SyntaxCensus emits;
  // The member notes each rewrite (`utils::RewriteRecord`): a run that
  // rewrote nothing adds nothing to the census.
  bool records = false;
};

inline constexpr uint8_t kNoEnvRank = 0xFF;

// The rows in the order of the target-driven chain.
std::span<const ChainRow> chain_table();
// The row of a member name, or null.
const ChainRow* chain_row(std::string_view name);

// Whether the member runs for the configuration.
bool member_on(const ChainRow& row, const CompatConfig& config);
// Whether a switched-on member has anything to do in a file whose census
// (with what the members before it added) is `census`.
inline bool member_needed(const ChainRow& row, ecma::SyntaxCensus census) {
  return row.trigger == ecma::kEveryFeature || (row.trigger & census) != 0;
}
// The census the members after a running member see. A logical assignment
// taken apart by a member of its own (a private field's `??=`) leaves `??`.
inline ecma::SyntaxCensus census_after(const ChainRow& row, ecma::SyntaxCensus census) {
  ecma::SyntaxCensus out = census | row.emits;
  if (ecma::census_has(census, ecma::SyntaxFeature::LogicalAssign))
    out |= ecma::census_bit(ecma::SyntaxFeature::Nullish);
  return out;
}

// The rows in run order: the table's, or the browser-target order with `env`.
std::vector<const ChainRow*> run_order(const CompatConfig& config);

// Whether any member runs for the configuration and the file's census: a
// chain with nothing to lower is left out of the main chain.
bool compat_chain_runs(const CompatConfig& config);

}  // namespace quarn::transforms::compat
