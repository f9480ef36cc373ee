/*
 * Maps a mode text to its enum value by exact, case-sensitive comparison, so "Wrap" gives Remove.
 */
#include "quarn/plugins_core/extension_options.h"

namespace quarn::plugins {

RemovePropTypesMode remove_prop_types_mode(std::string_view text) {
  if (text == "unsafe-wrap") return RemovePropTypesMode::UnsafeWrap;
  if (text == "wrap") return RemovePropTypesMode::Wrap;
  return RemovePropTypesMode::Remove;
}

}  // namespace quarn::plugins
