#pragma once
// The styled-components plugin: one chain of sub-passes per file (import
// analysis, the css prop, CSS minification, display names and component ids,
// template-literal transpiling, pure annotations) sharing one record of which
// local bindings refer to the library.

#include <cstdint>
#include <memory>
#include <optional>

#include "quarn/common/comments.h"
#include "quarn/common/file_name.h"
#include "quarn/common/siphash.h"
#include "quarn/ecma/visit/visit.h"
#include "quarn/styled_components/config.h"

namespace quarn::styled_components {

using Config = StyledComponentsConfig;

// The 32 bits of a component id: the exclusive-or of the four 32-bit words of
// the source text's 128-bit content hash.
uint32_t fold_source_hash(Hash128 source_hash);

// The chain for one file. `source_hash` is the content hash the source file
// carries; `comments` (needed only when `pure` is set) is the file's store.
std::unique_ptr<ast::Fold> styled_components_new(std::shared_ptr<const FileName> file_name,
                                                 Hash128 source_hash,
                                                 std::shared_ptr<const Config> config,
                                                 std::optional<SingleThreadedComments> comments);

}  // namespace quarn::styled_components
