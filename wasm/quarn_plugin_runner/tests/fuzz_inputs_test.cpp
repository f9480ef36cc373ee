// The archive fuzz target's property on the committed fuzz inputs, in every
// build (the target itself is built by the fuzz preset only).

#include <gtest/gtest.h>

#include "plugin_archive.cpp"  // NOLINT: the fuzz target's own source
#include "quarn/common/testing/corpus.h"

namespace quarn::plugin_runner {
namespace {

TEST(ArchiveFuzzInputs, StaySound) {
  size_t files = 0;
  for (const auto& f : quarn::testing::fuzz_inputs()) {
    std::string bytes = quarn::testing::read_file(f);
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    ++files;
  }
  EXPECT_GT(files, 100u);
}

}  // namespace
}  // namespace quarn::plugin_runner
