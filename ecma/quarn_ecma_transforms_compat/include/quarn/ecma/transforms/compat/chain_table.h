#pragma once
// The members of the compatibility chain, one row each: its name, the edition
// from which a target keeps its syntax, the browser-target feature that
// switches it, its place in the browser-target order and how its pass is
// built. The chain, its selection and the question whether anything runs all
// read this one table.
//
//   for (const ChainRow& row : chain_table())
//     if (member_on(row, config)) pass = row.build(config);

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "quarn/common/syntax.h"
#include "quarn/ecma/ast/nodes.h"

namespace quarn::transforms::compat {

struct CompatConfig;

using MemberPass = std::function<void(ast::Program&)>;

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
};

inline constexpr uint8_t kNoEnvRank = 0xFF;

// The rows in the order of the target-driven chain.
std::span<const ChainRow> chain_table();
// The row of a member name, or null.
const ChainRow* chain_row(std::string_view name);

// Whether the member runs for the configuration.
bool member_on(const ChainRow& row, const CompatConfig& config);
// Whether any member runs: a target-driven chain with nothing to lower is
// left out of the main chain.
bool compat_chain_runs(const CompatConfig& config);

}  // namespace quarn::transforms::compat
