#pragma once
// The four rules' makers, and what their debug texts share.

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "quarn/common/pos.h"
#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/lints/rule.h"

namespace quarn::lints {

std::unique_ptr<LintRule> const_assign_rule();
std::unique_ptr<LintRule> duplicate_bindings_rule();
std::unique_ptr<LintRule> duplicate_exports_rule();
std::unique_ptr<LintRule> no_dupe_args_rule();

namespace debug {

inline std::string id(const ast::Id& i) {
  return "(" + i.sym.to_string() + ", " + std::to_string(i.ctxt.value) + ")";
}

inline std::string flag(bool b) {
  return b ? "true" : "false";
}

inline std::string kind(const std::optional<ast::VarDeclKind>& k) {
  if (!k) return "None";
  switch (*k) {
    case ast::VarDeclKind::Var:
      return "Some(Var)";
    case ast::VarDeclKind::Let:
      return "Some(Let)";
    case ast::VarDeclKind::Const:
      return "Some(Const)";
  }
  return "None";
}

// A map's entries as "{key: value, ...}", sorted by key text so that the
// text does not depend on the hash seed.
template <class Map, class Key, class Value>
std::string map(const Map& m, Key&& key, Value&& value) {
  std::vector<std::string> items;
  for (const auto& [k, v] : m) items.push_back(key(k) + ": " + value(v));
  std::sort(items.begin(), items.end());
  std::string out = "{";
  for (size_t i = 0; i < items.size(); ++i) out += (i ? ", " : "") + items[i];
  return out + "}";
}

template <class Set, class Key>
std::string set(const Set& s, Key&& key) {
  std::vector<std::string> items;
  for (const auto& k : s) items.push_back(key(k));
  std::sort(items.begin(), items.end());
  std::string out = "{";
  for (size_t i = 0; i < items.size(); ++i) out += (i ? ", " : "") + items[i];
  return out + "}";
}

}  // namespace debug

}  // namespace quarn::lints
