// The terser-style compress record converted into the minifier's options.
#include "quarn/driver/minify_config.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "quarn/common/hygiene.h"
#include "quarn/compiler_base/roads.h"
#include "quarn/ecma/ast/arena.h"

namespace quarn::driver {
namespace {

using minifier::CompressOptions;

// Turns JSON text into a terser-style record and that record into minifier options, then checks
// defaults, single conversions, coverage of the keys and error messages. Each case makes its own
// instance of this struct and passes it to `convert`, which fills `result`. The struct also owns
// the globals, arena and source map used on the way, so the converted expressions can still be
// examined after `convert` returns. `result` comes last and is therefore destroyed before them.
struct Converted {
  Globals globals;
  ast::Arena arena;
  SourceMap cm;
  // Starts as an error so that a `convert` which stops early cannot look like a success.
  Result<CompressOptions, Error> result = Err{Error("not run")};
};

// Returns void because GoogleTest's `ASSERT_` macros need that. A failed assertion leaves only
// this function, not the calling test, which then finds "not run" in `result`.
void convert(const std::string& json, Converted& out) {
  auto guard = GLOBALS.enter(out.globals);
  ast::ArenaScope scope(out.arena);
  auto record = options::from_text<options::TerserCompressorOptions>(json);
  // Reading and converting are separate stages. A bad `ecma` such as "x" has to pass this one, so
  // the messages tested below come from the conversion.
  ASSERT_TRUE(record.is_ok()) << record.error();
  out.result = to_compress_options(record.value(), out.cm);
}

TEST(CompressOptions, Defaults) {
  Converted c;
  convert("{}", c);
  ASSERT_TRUE(c.result.is_ok());
  const CompressOptions& o = c.result.value();
  // The minifier's own defaults, which it compresses with when no record is
  // given, are those of the empty record.
  EXPECT_TRUE(static_cast<const minifier::CompressSettings&>(o) ==
              minifier::default_compress_options());
  // These two lie outside the `CompressSettings` part compared above, so they need a check of
  // their own.
  EXPECT_TRUE(o.pure_funcs.empty() && o.global_defs.empty());
  EXPECT_TRUE(options::TerserCompressorOptions{} == default_terser_compressor_options());
  EXPECT_TRUE(options::MangleOptions{} == default_mangle_options());
  EXPECT_TRUE(o.arrows && o.booleans && o.unused && o.const_to_let && o.pristine_globals);
  EXPECT_EQ(o.passes, 3u);
  EXPECT_EQ(o.inline_, 3);
  EXPECT_EQ(o.sequences, 3);
  EXPECT_EQ(o.ecma, EsVersion::Es5);
  EXPECT_EQ(o.pure_getters.kind, minifier::PureGetterOption::Kind::Strict);
  EXPECT_TRUE(o.keep_fargs);
  // Has three states: unset here, false for "funcs" and true for `true`.
  EXPECT_FALSE(o.toplevel.has_value());
  EXPECT_FALSE(o.drop_console || o.hoist_vars || o.unsafe);
}

// Each row pairs a record with a check on its result. The lambdas capture nothing, which lets them
// convert to the plain function pointer in `Row`.
TEST(CompressOptions, Conversions) {
  struct Row {
    const char* json;
    void (*check)(const CompressOptions&);
  };
  const Row rows[] = {
      {R"({"defaults":false})",
       [](const CompressOptions& o) {
         EXPECT_FALSE(o.arrows || o.booleans || o.unused || o.dead_code);
         EXPECT_EQ(o.inline_, 0);
         EXPECT_EQ(o.sequences, 0);
         // `defaults: false` turns the listed switches off but leaves this one on.
         EXPECT_TRUE(o.keep_fargs);
       }},
      {R"({"defaults":false,"arrows":true,"drop_console":true})",
       [](const CompressOptions& o) { EXPECT_TRUE(o.arrows && o.drop_console); }},
      {R"({"inline":false})", [](const CompressOptions& o) { EXPECT_EQ(o.inline_, 0); }},
      {R"({"defaults":false,"inline":2})",
       [](const CompressOptions& o) { EXPECT_EQ(o.inline_, 2); }},
      {R"({"toplevel":"funcs"})", [](const CompressOptions& o) { EXPECT_EQ(o.toplevel, false); }},
      {R"({"toplevel":true})", [](const CompressOptions& o) { EXPECT_EQ(o.toplevel, true); }},
      {R"({"ecma":"2020"})",
       [](const CompressOptions& o) { EXPECT_EQ(o.ecma, EsVersion::Es2020); }},
      {R"({"ecma":6})", [](const CompressOptions& o) { EXPECT_EQ(o.ecma, EsVersion::Es2015); }},
      {R"({"pure_getters":"a,,b"})",
       [](const CompressOptions& o) {
         ASSERT_EQ(o.pure_getters.kind, minifier::PureGetterOption::Kind::Names);
         // Splitting at commas keeps empty pieces here: "a,,b" gives "a", "" and "b".
         ASSERT_EQ(o.pure_getters.names.size(), 3u);
         EXPECT_EQ(o.pure_getters.names[1], "");
       }},
      {R"({"pure_getters":"strict"})",
       [](const CompressOptions& o) {
         // As a string in the record, "strict" is an ordinary name list with one entry and does
         // not select the `Strict` kind.
         ASSERT_EQ(o.pure_getters.kind, minifier::PureGetterOption::Kind::Names);
         EXPECT_EQ(o.pure_getters.names[0], "strict");
       }},
      {R"({"top_retain":"a,, b"})",
       [](const CompressOptions& o) {
         // Unlike `pure_getters`, this list drops the empty piece, so "a,, b" gives two names. The
         // space before `b` is not trimmed, though a piece that is only a space is dropped, as the
         // next row shows.
         ASSERT_EQ(o.top_retain.size(), 2u);
         EXPECT_EQ(o.top_retain[0], "a");
         EXPECT_EQ(o.top_retain[1], " b");
       }},
      {R"({"top_retain":" "})",
       [](const CompressOptions& o) { EXPECT_TRUE(o.top_retain.empty()); }},
      {R"({"global_defs":{"DEBUG":false,"@process.env.X":"1+1"}})",
       [](const CompressOptions& o) {
         // A leading "@" makes the string value parse as code: "1+1" becomes a binary expression,
         // and the key without its "@" a member expression. `DEBUG` has no "@", so its JSON value
         // becomes a literal.
         ASSERT_EQ(o.global_defs.size(), 2u);
         EXPECT_TRUE(o.global_defs[0].first->is_ident());
         EXPECT_TRUE(o.global_defs[0].second->is_lit());
         EXPECT_TRUE(o.global_defs[1].first->is_member());
         EXPECT_TRUE(o.global_defs[1].second->is_bin());
       }},
      // Two keys that parse alike make one entry, the later value winning.
      {R"({"global_defs":{"A":1,"@A":"2"}})",
       [](const CompressOptions& o) {
         ASSERT_EQ(o.global_defs.size(), 1u);
         EXPECT_TRUE(o.global_defs[0].second->is_lit());
       }},
      {R"({"global_defs":{"O":{"k":[1,"s",null]}}})",
       [](const CompressOptions& o) { EXPECT_TRUE(o.global_defs[0].second->is_object()); }},
      {R"({"pure_funcs":["console.log","Math.floor"]})",
       [](const CompressOptions& o) { EXPECT_EQ(o.pure_funcs.size(), 2u); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.json);
    Converted c;
    convert(row.json, c);
    ASSERT_TRUE(c.result.is_ok()) << c.result.error().message;
    // Runs while `c` is alive, as the checks follow pointers to expressions.
    row.check(c.result.value());
  }
}

// A value of a key other than its default, chosen by the record field's type.
std::string other_value(bool def) {
  return def ? "false" : "true";
}
// The optional template below would match this type too, but a non-template overload is preferred.
std::string other_value(const std::optional<bool>&) {
  return "false";
}
// A maximum value would wrap to 0, which still differs from the default.
std::string other_value(uint64_t def) {
  return std::to_string(def + 1);
}
std::string other_value(const options::TerserEcmaVersion&) {
  return "2020";
}
// One definition is enough, because `EveryKeyArrives` only asks whether `global_defs` is
// non-empty.
std::string other_value(const options::TextMap<options::Node>&) {
  return R"({"DEBUG":false})";
}
std::string other_value(const std::vector<std::string>&) {
  return R"(["f"])";
}
std::string other_value(const options::TerserPureGetterOption&) {
  return "true";
}
// Covers the remaining optional fields, where any set value differs from unset. The final branch
// writes a number, so an optional of a type that cannot be read from 1 needs a branch of its own.
template <class L>
std::string other_value(const std::optional<L>&) {
  if constexpr (std::is_same_v<L, options::TerserTopRetainOption>)
    return R"(["a"])";
  else if constexpr (std::is_same_v<L, options::TerserTopLevelOptions>)
    return "true";
  else
    return "1";
}

// Every key set to another value than its default reaches the minifier's
// options: a key read and then dropped on the way fails here.
TEST(CompressOptions, EveryKeyArrives) {
  Converted base;
  convert("{}", base);
  ASSERT_TRUE(base.result.is_ok());
  // Read only for each member's type, which picks the `other_value` overload, and for its default
  // value.
  const options::TerserCompressorOptions record;
// Expanded at the field list further down, so it may name `check` before that lambda is declared.
#define QUARN_X(member, key, type, def) check(key, other_value(record.member));
  auto check = [&](const char* key, const std::string& value) {
    std::string json = std::string("{\"") + key + "\":" + value + "}";
    SCOPED_TRACE(json);
    Converted c;
    convert(json, c);
    ASSERT_TRUE(c.result.is_ok()) << c.result.error().message;
    const CompressOptions& o = c.result.value();
    // A changed key shows either in the settings or in one of the two lists outside them.
    // `{"pure_funcs":["f"]}` leaves the settings equal and is caught by the second part.
    EXPECT_TRUE(!(static_cast<const minifier::CompressSettings&>(o) ==
                  static_cast<const minifier::CompressSettings&>(base.result.value())) ||
                !o.pure_funcs.empty() || !o.global_defs.empty());
  };
  // Makes one `check` call for each field in the list, so a key added there is tested without
  // touching this test.
  QUARN_COMPRESS_FIELDS(QUARN_X)
#undef QUARN_X
}

TEST(CompressOptions, TheFiveMessages) {
  const std::pair<const char*, const char*> rows[] = {
      {R"({"global_defs":{"a.":1}})", "failed to parse `global_defs.a.` of minifier options: "},
      {R"({"global_defs":{"@A":1}})", "Value of `global_defs.@A` must be a string literal: "},
      {R"({"pure_funcs":["("]})", "failed to parse `pure_funcs` of minifier options: "},
      {R"({"ecma":"x"})", "failed to parse version of ecmascript"},
      {R"({"ecma":2023})", "`2023` is not a valid ecmascript version"},
      {R"({"ecma":4})", "`4` is not a valid ecmascript version"},
      // `ecma` is converted first.
      {R"({"ecma":4,"global_defs":{"a.":1}})", "`4` is not a valid ecmascript version"},
  };
  for (const auto& [json, message] : rows) {
    SCOPED_TRACE(json);
    Converted c;
    convert(json, c);
    ASSERT_FALSE(c.result.is_ok());
    std::string got = c.result.error().message;
    // Parse failures append the parser's own text, so only the prefix is compared and something
    // must follow it. The "Value of" message also ends in a colon and a space but has nothing
    // after them, so it is compared whole like the rest.
    if (std::string(message).ends_with(": ") && !std::string(message).starts_with("Value"))
      EXPECT_TRUE(got.starts_with(message) && got.size() > std::string(message).size()) << got;
    else
      EXPECT_EQ(got, message);
  }
}

}  // namespace
}  // namespace quarn::driver
