#pragma once
// The lint rules' configuration: a reaction per configurable rule. The driver
// reads it from `jsc.lints`.

#include <cstdint>

namespace quarn::lints {

enum class LintRuleReaction : uint8_t { Off, Warning, Error };

struct LintRuleLevel {
  enum class Kind : uint8_t { Reaction, Numeric, Unspecified };
  Kind kind = Kind::Unspecified;
  LintRuleReaction reaction = LintRuleReaction::Off;
  uint8_t numeric = 0;
  bool operator==(const LintRuleLevel&) const = default;
};

struct RuleConfig {
  LintRuleLevel level;
  bool operator==(const RuleConfig&) const = default;
};

struct LintConfig {
  RuleConfig no_new_object;
  bool operator==(const LintConfig&) const = default;
};

}  // namespace quarn::lints
