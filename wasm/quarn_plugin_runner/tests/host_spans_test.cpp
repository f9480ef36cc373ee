// The trace span every imported function runs in: its name and its target,
// per function of the "env" table, entered even when the call then stops.
// The instance is a stand-in with a plain memory and an allocator that
// always answers the same address.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "host_env.h"
#include "quarn/common/hygiene.h"
#include "quarn/common/trace.h"

namespace quarn::plugin_runner {
namespace {

// Lets the imported functions run without any compiled module: what they read and write through
// the instance is the plain vector below.
class StandInInstance final : public engine::Instance {
 public:
  // The span stays valid for the whole test because the vector is never resized.
  std::span<uint8_t> memory() override { return bytes; }
  engine::CallResult call(std::string_view, std::span<const uint32_t>) override {
    // Every export name succeeds with 4096. That address lies inside the 65536 bytes and above the
    // argument addresses 64, 128 and 256, so a block placed there starts well clear of the zeroed
    // input.
    return {engine::Outcome::Ok, 4096, {}};
  }
  // The vector starts zeroed. One instance serves the whole loop, so bytes written during one
  // import's call are still there for the next.
  std::vector<uint8_t> bytes = std::vector<uint8_t>(1 << 16);
};

class Spans final : public TraceSubscriber {
 public:
  // The subscriber is registered by plain address, so the object must stay in place until its
  // destructor takes the registration back.
  Spans() { set_trace_subscriber(this, TraceLevel::Info); }
  ~Spans() override { set_trace_subscriber(nullptr, TraceLevel::Off); }
  void event(const TraceEvent&) override {}
  void enter_span(std::string_view name, std::string_view target) override {
    // Spans from other targets are ignored, so the list holds just those of imported functions.
    if (target.starts_with("quarn_plugin_runner::imported_fn::"))
      entered.push_back(std::string(target.substr(34)) + "::" + std::string(name));
  }
  std::vector<std::string> entered;
};

TEST(HostFunctionSpans, EveryImportOpensItsSpanUnderItsModule) {
  // import name -> "module::span" ("" when the function opens none).
  const std::map<std::string, std::string> want = {
      {"__set_transform_plugin_core_pkg_diagnostics",
       "diagnostics::set_plugin_core_pkg_diagnostics"},
      {"__copy_context_key_to_host_env", "metadata_context::copy_context_key_to_host_env"},
      {"__get_transform_plugin_config", "metadata_context::get_transform_plugin_config"},
      {"__get_transform_context", "metadata_context::get_transform_context"},
      {"__get_experimental_transform_context",
       "metadata_context::get_experimental_transform_context"},
      {"__get_raw_experiemtal_transform_context",
       "metadata_context::get_raw_experiemtal_transform_context"},
      {"__set_transform_result", "set_transform_result::set_transform_result"},
      {"__emit_diagnostics", "handler::emit_diagnostics"},
      {"__mark_fresh_proxy", ""},
      {"__mark_parent_proxy", ""},
      {"__mark_is_descendant_of_proxy", "hygiene::mark_is_descendant_of_proxy"},
      {"__mark_least_ancestor", "hygiene::mark_least_ancestor_proxy"},
      {"__syntax_context_apply_mark_proxy", "hygiene::syntax_context_apply_mark_proxy"},
      {"__syntax_context_remove_mark_proxy", "hygiene::syntax_context_remove_mark_proxy"},
      {"__syntax_context_outer_proxy", "hygiene::syntax_context_outer_proxy"},
      {"__span_dummy_with_cmt_proxy", ""},
      {"__copy_comment_to_host_env", "comments::copy_comment_to_host_env"},
      {"__add_leading_comment_proxy", ""},
      {"__add_leading_comments_proxy", "comments::add_leading_comments_proxy"},
      {"__has_leading_comments_proxy", "comments::has_leading_comments_proxy"},
      {"__move_leading_comments_proxy", "comments::move_leading_comments_proxy"},
      {"__take_leading_comments_proxy", "comments::take_leading_comments_proxy"},
      {"__get_leading_comments_proxy", "comments::get_leading_comments_proxy"},
      {"__add_trailing_comment_proxy", "comments::add_trailing_comment_proxy"},
      {"__add_trailing_comments_proxy", "comments::add_trailing_comments_proxy"},
      {"__has_trailing_comments_proxy", "comments::has_trailing_comments_proxy"},
      {"__move_trailing_comments_proxy", "comments::move_trailing_comments_proxy"},
      {"__take_trailing_comments_proxy", "comments::take_trailing_comments_proxy"},
      {"__get_trailing_comments_proxy", "comments::get_trailing_comments_proxy"},
      {"__add_pure_comment_proxy", "comments::add_pure_comment_proxy"},
      {"__lookup_char_pos_source_map_proxy", "source_map::lookup_char_pos_proxy"},
      {"__doctest_offset_line_proxy", "source_map::doctest_offset_line_proxy"},
      {"__merge_spans_proxy", "source_map::merge_spans_proxy"},
      {"__span_to_string_proxy", "source_map::span_to_string_proxy"},
      {"__span_to_filename_proxy", "source_map::span_to_filename_proxy"},
      {"__span_to_source_proxy", "source_map::span_to_source_proxy"},
      {"__span_to_lines_proxy", "source_map::span_to_lines_proxy"},
      {"__lookup_byte_offset_proxy", "source_map::lookup_byte_offset_proxy"},
  };
  Globals globals;
  // The guard lives to the end of the test, so every import below is called with these globals
  // entered.
  auto g = GLOBALS.enter(globals);
  StandInInstance instance;
  HostEnv env;
  env.instance = &instance;
  // No guest is started here, so both readiness flags are set by hand.
  env.memory_ready = env.alloc_ready = true;
  env.metadata = std::make_shared<const PluginMetadataContext>(std::nullopt, "", std::nullopt);
  env.source_map = std::make_shared<SourceMap>();
  std::vector<engine::HostImport> table = make_import_table(env);
  // Together with the lookup of each name below, equal sizes catch both an import that the map
  // lacks and, as long as table names are distinct, a map entry that the table lacks.
  ASSERT_EQ(table.size(), want.size());
  for (const engine::HostImport& i : table) {
    auto w = want.find(std::string(i.name));
    // This must stop the test, since w is dereferenced below.
    ASSERT_NE(w, want.end()) << i.name;
    // Arguments that point at a zeroed stretch of memory, far from the
    // allocator's answer.
    const uint64_t args[16] = {64, 0, 128, 0, 256, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // Made anew for each import, so the list starts empty and the front entry belongs to this
    // call. The destructor unregisters it before the next round.
    Spans spans;
    // The reply is not looked at: the test judges the spans alone, whatever the outcome of the
    // call.
    i.function(i.data, instance, args);
    // Just the outermost span is compared; spans opened inside it come later in the list. An
    // import that opens none gives the empty string, which is also how the map marks it, so a span
    // newly added to such an import fails the test.
    std::string first = spans.entered.empty() ? "" : spans.entered.front();
    EXPECT_EQ(first, w->second) << i.name;
  }
}

}  // namespace
}  // namespace quarn::plugin_runner
