#pragma once
// For tests whose input lies outside the tree (node_modules, ../shared, a
// Node.js on the path): without it they skip on a developer's machine, and
// fail when CI is set in the environment, where a missing input means a
// broken install, not a choice. Test sources only (needs GoogleTest).
//
//   if (files.empty()) QUARN_SKIP_WITHOUT_INPUT() << "node_modules is absent";

#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

namespace quarn::testing {

inline bool running_under_ci() {
  const char* ci = std::getenv("CI");
  if (ci == nullptr) return false;
  std::string_view v(ci);
  return !v.empty() && v != "0" && v != "false";
}

inline ::testing::TestPartResult::Type missing_input_outcome() {
  return running_under_ci() ? ::testing::TestPartResult::kFatalFailure
                            : ::testing::TestPartResult::kSkip;
}

}  // namespace quarn::testing

#define QUARN_SKIP_WITHOUT_INPUT()                                                               \
  return ::testing::internal::AssertHelper(                                                      \
             ::quarn::testing::missing_input_outcome(), __FILE__, __LINE__,                      \
             ::quarn::testing::running_under_ci() ? "input missing under CI (a skip would hide " \
                                                    "the check)"                                 \
                                                  : "Skipped") = ::testing::Message()
