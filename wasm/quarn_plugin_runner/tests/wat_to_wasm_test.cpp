// Text modules are converted by wabt's wat2wasm through files in a temporary
// folder: the one TMPDIR names, else /tmp.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "quarn/plugin_runner/plugin_host.h"

namespace quarn::plugin_runner {
namespace {

namespace fs = std::filesystem;

class TmpdirScope {
 public:
  explicit TmpdirScope(const std::string& value) {
    if (const char* old = getenv("TMPDIR")) saved_ = old;
    setenv("TMPDIR", value.c_str(), 1);
  }
  ~TmpdirScope() {
    if (saved_)
      setenv("TMPDIR", saved_->c_str(), 1);
    else
      unsetenv("TMPDIR");
  }

 private:
  std::optional<std::string> saved_;
};

Result<std::vector<uint8_t>, std::string> convert(std::string_view text) {
  return wat_to_wasm({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
}

TEST(WatToWasm, HonoursTmpdir) {
  if (system("command -v wat2wasm >/dev/null 2>&1") != 0) GTEST_SKIP() << "wat2wasm is missing";
  fs::path base = fs::temp_directory_path() / ("quarn-wat-test-" + std::to_string(getpid()));
  fs::create_directories(base);
  {
    // A folder that does not exist: the conversion says where it looked.
    TmpdirScope scope((base / "missing").string());
    auto r = convert("(module)");
    ASSERT_FALSE(r.is_ok());
    EXPECT_EQ(r.error(), "cannot make a temporary directory in " + (base / "missing").string());
  }
  {
    // One that does: the module converts there and nothing is left behind.
    TmpdirScope scope(base.string());
    auto r = convert("(module)");
    ASSERT_TRUE(r.is_ok()) << r.error();
    EXPECT_EQ(r.value().size(), 8u);  // the magic number and the version
    EXPECT_TRUE(fs::is_empty(base));
  }
  fs::remove_all(base);
}

}  // namespace
}  // namespace quarn::plugin_runner
