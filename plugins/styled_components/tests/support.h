#pragma once
// The chain under the shared pass-test harness: a fixed content hash (its
// folded form is 1234) and a file name of the row's choosing.

#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <string>

#include "quarn/common/file_name.h"
#include "quarn/compiler_base/records.h"
#include "quarn/ecma/testing/harness.h"
#include "quarn/styled_components/styled_components.h"

namespace quarn::styled_components::testing {

struct Opts {
  const char* config = "{}";
  const char* file = "src/Header.js";  // a real path; "" for an anonymous input
};

inline ast::testing::Harness jsx_harness() {
  ast::testing::Harness h;
  EsSyntax es;
  es.jsx = true;
  h.syntax = Syntax::make_es(es);
  return h;
}

inline ast::BoxedPass make_chain(const Opts& o) {
  auto config = options::read_styled_components_options(o.config);
  EXPECT_TRUE(config.is_ok()) << o.config;
  auto name = std::make_shared<const FileName>(
      std::string_view(o.file).empty() ? FileName::anon() : FileName::real(o.file));
  return ast::BoxedPass(styled_components_new(
      name, Hash128{0x1234, 0}, std::make_shared<const Config>(std::move(config).value()),
      std::nullopt));
}

using Row = ast::testing::PassRow<Opts>;

inline void run_rows(std::span<const Row> rows) {
  ast::testing::run_pass_table(jsx_harness(), rows, make_chain);
}

}  // namespace quarn::styled_components::testing
