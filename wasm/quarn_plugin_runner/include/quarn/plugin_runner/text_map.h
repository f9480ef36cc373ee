#pragma once
// The archived map from text to text (a transform context's experimental
// entries): the entries with a minimal perfect hash index over their keys,
// so a plugin finds a key without scanning. Keys hash with SeaHash.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "quarn/plugin_runner/serialized.h"

namespace quarn::plugin_runner {

struct SeaHashSeeds {
  uint64_t a, b, c, d;
};
// The hash's own published seeds, and the ones the map's index uses.
inline constexpr SeaHashSeeds kSeaHashDefaultSeeds{0x16f11fe89b0d677cULL, 0xb480a793d8e6c86cULL,
                                                   0x6fe2e5aaf078ebc9ULL, 0x14f994a4c5259381ULL};
inline constexpr SeaHashSeeds kTextMapSeeds{0x08576fb6170b5f5fULL, 0x587775eeb84a7e46ULL,
                                            0xac701115428ee569ULL, 0x910feb91b92bb1cdULL};

uint64_t sea_hash(std::span<const uint8_t> bytes, SeaHashSeeds seeds = kSeaHashDefaultSeeds);

// Archives the entries in the order given (the order decides ties of the index).
PluginSerializedBytes serialize_text_map(
    std::span<const std::pair<std::string, std::string>> entries);

// A plugin's lookup in such an archive; none for an absent key or bytes
// that are not a text map.
std::optional<std::string> text_map_lookup(std::span<const uint8_t> archive, std::string_view key);

}  // namespace quarn::plugin_runner
