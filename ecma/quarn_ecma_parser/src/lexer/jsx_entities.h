#pragma once
// The named character references that JSX text and attribute values decode.

#include <optional>
#include <span>
#include <string_view>

namespace quarn::ecma::detail {

struct JsxEntity {
  std::string_view name;
  char32_t code_point;
};

std::span<const JsxEntity> jsx_entities();
// Searched by length first, then by exact, case-sensitive comparison.
std::optional<char32_t> lookup_jsx_entity(std::string_view name);

}  // namespace quarn::ecma::detail
