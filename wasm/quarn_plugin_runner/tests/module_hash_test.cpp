// The disk cache names a compiled module by the BLAKE3 hash of its bytes, so
// that every process and machine finds the same entry: the hash of inputs
// that end inside a block, on a chunk's edge and across several levels of
// the chunk tree.
#include "module_hash.h"

#include <gtest/gtest.h>

#include <vector>

namespace quarn::plugin_runner {
namespace {

TEST(Blake3, MatchesTheReferenceAcrossChunkEdges) {
  struct Case {
    size_t length;  // of the bytes 0, 1, 2, ... 250, 0, 1, ...
    const char* hash;
  } cases[] = {
      {0, "af1349b9f5f9a1a6a0404dea36dcc9499bcb25c9adc112b7cc9a93cae41f3262"},
      {1, "2d3adedff11b61f14c886e35afa036736dcd87a74d27b5c1510225d0f592e213"},
      {1024, "42214739f095a406f3fc83deb889744ac00df831c10daa55189b5d121c855af7"},
      {1025, "d00278ae47eb27b34faecf67b4fe263f82d5412916c1ffd97c8cb7fb814b8444"},
      {3072, "b98cb0ff3623be03326b373de6b9095218513e64f1ee2edd2525c7ad1e5cffd2"},
      {8193, "bab6c09cb8ce8cf459261398d2e7aef35700bf488116ceb94a36d0f5f1b7bc3b"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes(c.length);
    for (size_t i = 0; i < c.length; ++i) bytes[i] = static_cast<uint8_t>(i % 251);
    EXPECT_EQ(hex_of(blake3(bytes)), c.hash) << c.length;
  }
}

}  // namespace
}  // namespace quarn::plugin_runner
