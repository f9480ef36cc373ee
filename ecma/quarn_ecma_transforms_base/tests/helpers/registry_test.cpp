// The helper table, the record's flags and the requests that set them.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "helper_test_util.h"
#include "quarn/common/internal_error.h"
#include "quarn/ecma/transforms/base/helpers/helpers.h"

namespace quarn::helpers {
namespace {

using testing::Compilation;

std::set<int> used_indexes(const Helpers& h) {
  std::set<int> out;
  // The reader is a local, so the read ends on return. That matters to callers that go on to
  // request helpers, because a request made during a read throws.
  Helpers::Reader reader = h.read();
  for (std::size_t i = 0; i < kHelperCount; ++i)
    if (reader.used()[i]) out.insert(static_cast<int>(i));
  return out;
}

std::set<int> request_alone(std::string_view name, bool external) {
  // A new compilation and record for each call mean that the result holds the flags of this one
  // request. The name must be in the table, since the result of find_helper is dereferenced.
  Compilation c;
  Helpers h = new_helpers(external);
  HELPERS.set(h, [&] { detail::request_helper(*find_helper(name)); });
  return used_indexes(h);
}

TEST(HelperTable, OrderNamesAndPaths) {
  auto table = helper_table();
  // Asserted, so that the indexes below, up to 100, are in range.
  ASSERT_EQ(table.size(), 101u);
  // The order is the table's own, not alphabetical.
  const std::vector<std::pair<int, std::string_view>> spots = {
      {0, "apply_decorated_descriptor"},
      {17, "class_call_check"},
      {68, "sliced_to_array"},
      {78, "update"},
      {79, "type_of"},
      {83, "write_only_error"},
      {84, "class_private_field_destructure"},
      {88, "is_native_reflect_construct"},
      {96, "apply_decs_2203_r"},
      {100, "using_ctx"}};
  // Other tests name flags by index, such as 17 for class_call_check, so a shifted row would make
  // their numbers mean other helpers.
  for (auto [i, name] : spots) EXPECT_EQ(table[i].name, name) << i;
  std::set<std::string_view> names;
  for (const HelperInfo& info : table) {
    names.insert(info.name);
    // Identifier and path both follow from the name: type_of gives _type_of and
    // @quarn/helpers/_/_type_of.
    EXPECT_EQ(info.ident, "_" + std::string(info.name));
    EXPECT_EQ(info.module_path, "@quarn/helpers/_/_" + std::string(info.name));
    EXPECT_FALSE(info.source.empty());
  }
  // As many distinct names as rows means no name occurs twice, so a lookup by name has one answer.
  EXPECT_EQ(names.size(), 101u);
  EXPECT_EQ(find_helper("type_of"), HelperId::TypeOf);
  // The lookup takes the bare name; the identifier with its underscore finds nothing.
  EXPECT_EQ(find_helper("_type_of"), std::nullopt);
}

TEST(HelperTable, RequestableHelpers) {
  std::size_t requestable = 0;
  // Adds 1 for a requestable helper and 0 for another.
  for (const HelperInfo& info : helper_table()) requestable += info.requestable;
  EXPECT_EQ(requestable, 63u);
  // Helpers that are only ever marked as dependencies, and those nothing marks.
  for (std::string_view name :
       {"array_like_to_array", "await_value", "is_native_reflect_construct", "set_prototype_of",
        "to_primitive", "jsx", "throw", "dispose", "using", "create_super", "defaults"})
    EXPECT_FALSE(helper_info(*find_helper(name)).requestable) << name;
}

// The inline dependencies of every requestable helper, by table index.
TEST(HelperRequests, InlineDependencyTable) {
  // Each set leaves out the helper itself, which is added below. The comparison is for equality,
  // so a flag too many fails just as a missing one does.
  const std::vector<std::pair<std::string_view, std::set<int>>> rows = {
      {"await_async_generator", {10}},
      {"call_super", {4, 42, 63, 79, 88}},
      {"class_private_field_get", {14, 19}},
      {"class_private_field_init", {12}},
      {"class_private_field_set", {15, 19}},
      {"class_private_field_update", {16, 19}},
      {"class_private_method_init", {12}},
      {"class_static_private_field_spec_get", {14, 18, 87}},
      {"class_static_private_field_spec_set", {15, 18, 87}},
      {"class_static_private_field_update", {16, 18, 87}},
      {"construct", {66, 88}},
      {"decorate", {1, 2, 51, 56, 74, 76, 77, 79, 80}},
      {"get", {42, 70}},
      {"inherits", {66}},
      {"object_spread", {38}},
      {"object_without_properties", {62}},
      {"possible_constructor_return", {4, 79}},
      {"set", {38, 42, 70}},
      {"sliced_to_array", {1, 2, 52, 56, 80}},
      {"to_array", {1, 2, 51, 56, 80}},
      {"to_consumable_array", {1, 3, 51, 57, 80}},
      {"to_property_key", {76, 79}},
      {"update", {38, 41, 42, 65, 70}},
      {"wrap_async_generator", {5, 10}},
      {"wrap_native_super", {33, 42, 50, 66, 88}},
      {"class_private_field_destructure", {13, 19}},
      {"class_static_private_field_destructure", {13, 18, 87}},
      {"class_static_private_method_get", {87}},
      {"create_for_of_iterator_helper_loose", {1, 80}},
  };
  std::set<std::string_view> listed;
  for (const auto& [name, deps] : rows) {
    listed.insert(name);
    int self = static_cast<int>(*find_helper(name));
    // For sliced_to_array, at index 68, the row {1, 2, 52, 56, 80} becomes {1, 2, 52, 56, 68, 80}.
    std::set<int> inline_flags = deps;
    inline_flags.insert(self);
    EXPECT_EQ(request_alone(name, false), inline_flags) << name;
    // With an external record the same request sets the helper's own flag and none of its
    // dependencies'.
    EXPECT_EQ(request_alone(name, true), std::set<int>{self}) << name;
  }
  // Every other requestable helper marks itself alone in both modes.
  for (const HelperInfo& info : helper_table()) {
    // Helpers with a row were checked above, and those that are not requestable are no subject of
    // this test.
    if (!info.requestable || listed.count(info.name)) continue;
    int self = static_cast<int>(*find_helper(info.name));
    EXPECT_EQ(request_alone(info.name, false), std::set<int>{self}) << info.name;
    EXPECT_TRUE(info.inline_deps.empty()) << info.name;
  }
}

TEST(HelperRequests, NamedOperationsSetFlags) {
  Compilation c;
  Helpers h = new_helpers(false);
  HELPERS.set(h, [&] {
    EXPECT_FALSE(any_helper_used());
    request_helper_sliced_to_array();
    // The read inside used_indexes is over before the next request, so it can be called between
    // requests.
    auto once = used_indexes(h);
    // Requesting a helper again changes no flag.
    request_helper_sliced_to_array();
    EXPECT_EQ(used_indexes(h), once);
    EXPECT_EQ(once, (std::set<int>{1, 2, 52, 56, 68, 80}));
    request_helper_class_call_check();
    EXPECT_TRUE(used_indexes(h).count(17));
    EXPECT_TRUE(any_helper_used());
  });
}

TEST(HelperRecord, MarksIdentsAndSnapshots) {
  Compilation c;
  Helpers a = new_helpers(true);
  Helpers b = new_helpers(true);
  // Each record draws its own mark, which keeps the identifiers of two records apart even where
  // their text is equal.
  EXPECT_NE(a.mark(), b.mark());
  EXPECT_EQ(a.mark().parent(), Mark::root());
  // One identifier is asked for by name and the other by id; both ways must give the same text.
  ast::Ident ia = HELPERS.set(a, [] { return helper_ident("class_call_check", Span()); });
  ast::Ident ib = HELPERS.set(b, [] { return helper_ident(HelperId::ClassCallCheck, Span()); });
  EXPECT_EQ(ia.sym, "_class_call_check");
  EXPECT_EQ(ia.sym, ib.sym);
  EXPECT_NE(ia.ctxt, ib.ctxt);
  EXPECT_EQ(ia.ctxt, SyntaxContext::empty().apply_mark(a.mark()));
  EXPECT_FALSE(ia.optional);

  HELPERS.set(a, [] { request_helper_type_of(); });
  // The snapshot carries the mark, the external setting and the flags. A record made from it keeps
  // the mark instead of drawing a new one, so its identifiers bind to the same helpers.
  HelpersSnapshot snap = helpers_snapshot(a);
  Helpers copy = helpers_from_snapshot(snap);
  EXPECT_EQ(copy.mark(), a.mark());
  EXPECT_EQ(copy.external(), a.external());
  EXPECT_EQ(used_indexes(copy), used_indexes(a));
  // Flags set on the copy stay there.
  HELPERS.set(copy, [] { request_helper_class_call_check(); });
  // Only 79, type_of, is set, as the request made on the copy must not reach the record it came
  // from.
  EXPECT_EQ(used_indexes(a), std::set<int>{79});
  EXPECT_EQ(used_indexes(copy), (std::set<int>{17, 79}));
  // The copy names the same helpers.
  ast::Ident ic = HELPERS.set(copy, [] { return helper_ident("class_call_check", Span()); });
  EXPECT_EQ(ic.ctxt, ia.ctxt);
}

TEST(HelperRecord, InstallsNest) {
  Compilation c;
  Helpers outer = new_helpers(false);
  Helpers inner = new_helpers(false);
  HELPERS.set(outer, [&] {
    // The inner install ends with this call and the outer record is current again, so the next
    // request sets its flag there.
    HELPERS.set(inner, [] { request_helper_identity(); });
    request_helper_class_call_check();
  });
  EXPECT_EQ(used_indexes(outer), std::set<int>{17});
  EXPECT_EQ(used_indexes(inner), std::set<int>{97});
  // Leaving the outermost install leaves no record behind.
  EXPECT_FALSE(HELPERS.is_set());
}

TEST(HelperRecord, FatalErrors) {
  Compilation c;
  // With no record installed, a request, an identifier and a query of the flags all throw.
  EXPECT_THROW(request_helper_class_call_check(), InternalError);
  EXPECT_THROW(helper_ident("class_call_check", Span()), InternalError);
  EXPECT_THROW(any_helper_used(), InternalError);
  Helpers h = new_helpers(false);
  HELPERS.set(h, [&] {
    EXPECT_THROW(helper_ident("no_such_helper", Span()), InternalError);
    // This reader stays open to the end of the callback, so the request below meets a record that
    // is being read and is refused.
    Helpers::Reader reader = h.read();
    try {
      request_helper_class_call_check();
      ADD_FAILURE() << "a request during a read went through";
    } catch (const InternalError& e) {
      EXPECT_EQ(e.message(), "already borrowed");
    }
  });
  // The failed request left the record readable and unchanged.
  EXPECT_TRUE(used_indexes(h).empty());
}

}  // namespace
}  // namespace quarn::helpers
