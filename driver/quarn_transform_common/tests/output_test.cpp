/*
 * Checks recording, duplicate keys, nesting and exceptions for the extra-output scope. The
 * internal_message helper turns an InternalError into its text so that a test can compare it and
 * go on, while the last test lets the error cross with_extra_outputs and then looks at the slot.
 */
#include "quarn/transform_common/output.h"

#include <gtest/gtest.h>

#include <functional>

#include "quarn/common/internal_error.h"

namespace quarn::transform_common {
namespace {

std::string internal_message(const std::function<void()>& f) {
  try {
    f();
  } catch (const InternalError& e) {
    return e.message();
  }
  return "";
}

TEST(ExtraOutputs, RecordsInsideTheScopeOnly) {
  // A void body makes with_extra_outputs return the map alone, not a pair.
  ExtraOutputs none = with_extra_outputs([] {});
  EXPECT_TRUE(none.empty());

  auto [n, outputs] = with_extra_outputs([] {
    emit_extra_output("a", json::Value("x"));
    emit_extra_output("b", json::Value(2));
    return 7;
  });
  EXPECT_EQ(n, 7);
  ASSERT_EQ(outputs.entries().size(), 2u);
  EXPECT_EQ(outputs.entries()[0].first, "a");
  EXPECT_EQ(outputs.entries()[1].second, json::Value(2));

  // Both scopes above have closed, so the slot is unset again.
  EXPECT_EQ(internal_message([] { emit_extra_output("a", json::Value(1)); }),
            "cannot access a scoped thread local variable without calling `set` first");
}

TEST(ExtraOutputs, SecondRecordOfAKeyStops) {
  std::string message;
  ExtraOutputs outputs = with_extra_outputs([&] {
    emit_extra_output("k", json::Value("first"));
    // Caught inside the body, so with_extra_outputs still returns normally.
    message = internal_message([] { emit_extra_output("k", json::Value("second")); });
  });
  EXPECT_EQ(message, "Key already set. Previous value: \"first\"");
}

TEST(ExtraOutputs, NestedScopesRestoreTheOuterMap) {
  ExtraOutputs outer = with_extra_outputs([] {
    emit_extra_output("outer", json::Value(true));
    ExtraOutputs inner = with_extra_outputs([] { emit_extra_output("inner", json::Value(1)); });
    EXPECT_EQ(inner.entries().size(), 1u);
    // Recorded after the inner scope has closed, so it becomes the second entry of the outer map.
    emit_extra_output("after", json::Value(false));
  });
  ASSERT_EQ(outer.entries().size(), 2u);
  EXPECT_EQ(outer.entries()[1].first, "after");
}

TEST(ExtraOutputs, SlotIsRestoredWhenTheBodyThrows) {
  EXPECT_THROW(with_extra_outputs([] {
                 emit_extra_output("x", json::Value(1));
                 internal_error("boom");
               }),
               InternalError);
  EXPECT_FALSE(EXTRA_OUTPUTS.is_set());
}

}  // namespace
}  // namespace quarn::transform_common
