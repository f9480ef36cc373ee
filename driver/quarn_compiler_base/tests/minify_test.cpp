/*
 * Pins down how the minify options and their nested mangle, format and compress records are read
 * from JSON: defaults, accepted spellings, array forms and exact error texts. Accepted input
 * mostly goes through `read_ok`, which uses the buffered road unless told otherwise, and rejected
 * input through `check_cases`, which repeats a case on each road in its mask. A case without a
 * mask runs on the buffered and tree roads only. Messages are compared word for word, so renaming,
 * adding or reordering an option changes the expected lists here too.
 */
#include "quarn/compiler_base/minify.h"

#include <gtest/gtest.h>

#include "helpers.h"
#include "quarn/compiler_base/config.h"

namespace quarn::options {
namespace {

using namespace testing;

// Tail of the unknown-field message for the mangle record. It names both spellings of a field
// where there are two, and its order counts because the whole message is compared.
constexpr const char* kMangleList =
    "expected one of `properties`, `props`, `topLevel`, `toplevel`, `keepClassNames`, "
    "`keep_classnames`, `keepFnNames`, `keep_fnames`, `keepPrivateProps`, `keep_private_props`, "
    "`ie8`, `safari10`, `reserved`, `eval`";

// Tells apart a key that is absent, null, false or an empty record, since these give different
// results for the same option.
TEST(MinifyOptions, DefaultsAndForms) {
  JsMinifyOptions def = read_ok<JsMinifyOptions>("{}", Road::Text);
  // With no `parse` key all four flags are false. An explicit empty record gives the record's own
  // defaults instead, which is why the two are expected to differ further down.
  EXPECT_EQ(def.parse, (JsMinifyParseOptions{false, false, false, false}));
  EXPECT_TRUE(def.compress.is_unset());
  EXPECT_TRUE(def.mangle.is_unset());
  EXPECT_TRUE(def.source_map.is_unset());
  EXPECT_EQ(def.format, read_ok<JsMinifyFormatOptions>("{}"));
  // The default is held as the number 5, not as text.
  EXPECT_EQ(def.ecma, (TerserEcmaVersion{false, 5, {}}));
  EXPECT_EQ(def.module_, IsModule::False);
  EXPECT_FALSE(def.toplevel);
  EXPECT_TRUE(def.inline_sources_content);
  EXPECT_TRUE(def.emit_source_map_columns);
  EXPECT_NE(read_ok<JsMinifyOptions>(R"({"parse": {}})").parse, def.parse);

  // An array fills the fields by position: `{}` goes to `parse`, `true` to `compress`, and the
  // fields after them keep their defaults. The empty record in first place again yields the
  // record's own defaults, not the all-false value of an absent key.
  auto arr = read_ok<JsMinifyOptions>("[{}, true]");
  EXPECT_EQ(arr.parse, JsMinifyParseOptions{});
  EXPECT_TRUE(arr.compress.is_true());

  // `output` is a second name for `format`, so its contents land in the same field.
  EXPECT_TRUE(read_ok<JsMinifyOptions>(R"({"output": {"asciiOnly": true}})").format.ascii_only);
  // Null counts as not given for `mangle`, whereas `false` on `compress` is remembered as an
  // explicit choice.
  EXPECT_TRUE(read_ok<JsMinifyOptions>(R"({"mangle": null})").mangle.is_unset());
  EXPECT_TRUE(read_ok<JsMinifyOptions>(R"({"compress": false})").compress.is_false());
  // An empty object and an empty array both make a record of defaults, which is neither unset nor
  // a plain `true`.
  for (const char* empty : {"{}", "[]"}) {
    auto m = read_ok<JsMinifyOptions>(std::string(R"({"mangle": )") + empty + "}").mangle;
    ASSERT_TRUE(m.record()) << empty;
    EXPECT_EQ(*m.record(), MangleOptions{});
  }
  EXPECT_EQ(read_ok<JsMinifyOptions>(R"({"module": "unknown"})").module_, IsModule::Unknown);
  EXPECT_EQ(read_ok<JsMinifyOptions>(R"({"toplevel": true})").toplevel, true);
  // A string is kept as text and is not parsed even when it holds JSON; an object is read into the
  // `parsed` member instead. The content is taken by value because the options it comes from are a
  // temporary that ends with this statement.
  auto content = read_ok<JsMinifyOptions>(R"({"sourceMap": {"content": "{\"version\":3}"}})")
                     .source_map.record()
                     ->content;
  EXPECT_EQ(content->text, R"({"version":3})");
  auto parsed =
      read_ok<JsMinifyOptions>(
          R"({"sourceMap": {"content": {"version": 3, "sources": ["a.js"], "mappings": "AAAA"}}})")
          .source_map.record()
          ->content;
  EXPECT_FALSE(parsed->is_text);
  EXPECT_EQ(parsed->parsed.sources, std::vector<std::string>{"a.js"});
}

TEST(MinifyOptions, Rejections) {
  // These strings are named locals because `Case` stores bare `const char*`: the text must stay
  // alive until `check_cases` returns.
  std::string mangle_x = std::string("unknown field `x`, ") + kMangleList;
  std::string mangle_foo = std::string("unknown field `foo`, ") + kMangleList;
  // Two spellings of one field count as a duplicate, reported under one fixed name whichever was
  // written: `format` then `output` complains about `format`. They are distinct keys in the JSON,
  // so folding repeated keys into a tree leaves both in place and the error appears on all roads.
  // Null is refused by several fields here although `mangle` accepts it.
  check_cases<JsMinifyOptions>({
      {R"({"format": {}, "output": {}})", "duplicate field `format`", kAll},
      {R"({"keepFnames": null})", "invalid type: null, expected a boolean", kAll},
      {R"({"mangle": 1})", "invalid type: integer `1`, expected struct MangleOptions", kAll},
      {R"({"mangle": "true"})", "invalid type: string \"true\", expected struct MangleOptions",
       kAll},
      {R"({"mangle": {"topLevel": true, "x": 1}})", mangle_x.c_str(), kAll},
      {R"({"mangle": {"foo": 1}})", mangle_foo.c_str()},
      {R"({"mangle": {"props": {}, "properties": {}}})", "duplicate field `props`", kAll},
      {R"({"sourceMap": "inline"})",
       "invalid type: string \"inline\", expected struct TerserSourceMapOption", kAll},
      {R"({"sourceMap": {"content": 5}})",
       "data did not match any variant of untagged enum SourceMapContent", kAll},
      {R"({"sourceMap": {"x": 5}})",
       "unknown field `x`, expected one of `filename`, `url`, `root`, `content`"},
      {R"({"module": "Unknown"})",
       "invalid value: string \"Unknown\", expected a boolean or the string 'unknown'", kAll},
      {R"({"module": null})", "invalid type: null, expected a boolean or the string 'unknown'"},
      {R"({"topLevel": true})",
       "unknown field `topLevel`, expected one of `parse`, `compress`, `mangle`, `format`, "
       "`output`, `ecma`, `keepClassnames`, `keep_classnames`, `keepFnames`, `keep_fnames`, "
       "`module`, `safari10`, `toplevel`, `sourceMap`, `outputPath`, `inlineSourcesContent`, "
       "`emitSourceMapColumns`",
       kAll},
      {R"({"format": null})", "invalid type: null, expected struct JsMinifyFormatOptions", kAll},
      {R"({"format": true})",
       "invalid type: boolean `true`, expected struct JsMinifyFormatOptions"},
      {R"({"ecma": null})", "data did not match any variant of untagged enum TerserEcmaVersion"},
      {R"({"parse": null})", "invalid type: null, expected struct JsMinifyParseOptions"},
      {R"({"keepClassnames": true, "keep_classnames": true})", "duplicate field `keepClassnames`",
       kAll},
  });
}

// Positions exist only on the text road. In the first input column 15 is the closing quote of the
// key `x`, so the fault is raised before its value is read. In the second, column 13 is the comma
// after `1`; the later unknown key `x` is never reported because the `mangle` fault comes first.
// The array has fifteen values for fourteen fields, and column 83 is where the fifteenth starts.
TEST(MinifyOptions, TextRoadPositions) {
  // Read straight from the text, the fault is placed where the reader stood.
  EXPECT_EQ(outcome<JsMinifyOptions>("{\"format\": {\"x\": 1}}", Road::Text),
            "unknown field `x`, expected one of `asciiOnly`, `ascii_only`, `beautify`, `braces`, "
            "`comments`, `ecma`, `indentLevel`, `indent_level`, `indentStart`, `indent_start`, "
            "`inlineScript`, `inline_script`, `keepNumbers`, `keep_numbers`, `keepQuotedProps`, "
            "`keep_quoted_props`, `maxLineLen`, `max_line_len`, `preamble`, `quoteKeys`, "
            "`quote_keys`, `quoteStyle`, `quote_style`, `preserveAnnotations`, "
            "`preserve_annotations`, `safari10`, `semicolons`, `shebang`, `webkit`, `warp_iife`, "
            "`wrapIife`, `wrapFuncArgs`, `wrap_func_args`, `emitAssertForImportAttributes` at line "
            "1 column 15");
  // `mangle` is buffered: its fault is placed after its value.
  EXPECT_EQ(outcome<JsMinifyOptions>("{\"mangle\": 1, \"x\": 2}", Road::Text),
            "invalid type: integer `1`, expected struct MangleOptions at line 1 column 13");
  // A longer array straight from the text is the reader's own error.
  EXPECT_EQ(outcome<JsMinifyOptions>("[{}, true, true, {}, 5, false, false, false, false, null, "
                                     "null, null, true, true, 1]",
                                     Road::Text),
            "trailing characters at line 1 column 83");
  // The second `{` stands at column 4. Only the text road can show this message, because for the
  // other roads `outcome` turns away incomplete or trailing input before any options are read.
  EXPECT_EQ(outcome<JsMinifyOptions>("{} {}", Road::Text),
            "trailing characters at line 1 column 4");
}

TEST(MangleOptions, FormsAndRejections) {
  // An array given for `props` is positional, so in `["a"]` the string is tried as the `reserved`
  // list and fails as not a sequence. The same key written twice is left off the tree road: there
  // the last value has already replaced the first and no duplicate remains to be seen.
  // `keepFnames` is accepted by the outer options but not here, where the spelling is
  // `keepFnNames`.
  check_cases<MangleOptions>({
      {R"({"toplevel": true, "topLevel": true})", "duplicate field `topLevel`", kAll},
      {R"({"props": {"regex": "("}})", "failed to parse `(` as regex", kAll},
      {R"({"props": true})",
       "invalid type: boolean `true`, expected struct ManglePropertiesOptions", kAll},
      {R"({"props": {"reserved": null}})", "invalid type: null, expected a sequence"},
      {R"({"props": {"reserved": [1]}})", "invalid type: integer `1`, expected a string"},
      {R"({"props": ["a"]})", "invalid type: string \"a\", expected a sequence"},
      {R"({"props": [[], null, null, 1]})", "invalid length 4, expected 3 elements in sequence",
       kBuffered},
      {R"({"props": {"reserved": [], "reserved": []}})", "duplicate field `reserved`",
       kText | kBuffered},
      {R"({"props": {"regex": 1}})", "invalid type: integer `1`, expected a string"},
      {R"({"ie8": null})", "invalid type: null, expected a boolean"},
      {R"({"reserved": "a"})", "invalid type: string \"a\", expected a sequence"},
      {R"({"keepFnames": true})",
       "unknown field `keepFnames`, expected one of `properties`, `props`, `topLevel`, `toplevel`, "
       "`keepClassNames`, `keep_classnames`, `keepFnNames`, `keep_fnames`, `keepPrivateProps`, "
       "`keep_private_props`, `ie8`, `safari10`, `reserved`, `eval`"},
  });
  EXPECT_EQ(read_ok<MangleOptions>("[]"), MangleOptions{});
  EXPECT_EQ(read_ok<MangleOptions>(R"({"toplevel": true})").top_level, true);
  EXPECT_EQ(read_ok<MangleOptions>(R"({"properties": {}})").props, ManglePropertiesOptions{});
  // The unknown key `foo` is ignored inside `props`, while the mangle record around it rejects
  // unknown keys. Holding `p` also keeps its expression alive, so the pointer comparison below
  // cannot be met by a new object at a reused address.
  auto p = read_ok<MangleOptions>(R"({"props": {"regex": "^_", "foo": 1}})").props;
  ASSERT_TRUE(p && p->regex);
  EXPECT_TRUE(p->regex->is_match("_x"));
  // The cache hands out one compiled expression per pattern text.
  EXPECT_EQ(read_ok<MangleOptions>(R"({"props": {"regex": "^_"}})").props->regex.get(),
            p->regex.get());
  // `props` and `topLevel` take null as unset; `ie8` and `reserved` refuse it in the cases above.
  auto both = read_ok<MangleOptions>(R"({"props": null, "topLevel": null})");
  EXPECT_FALSE(both.props);
  EXPECT_FALSE(both.top_level);
  // A name list keeps its repeats and is not turned into a set.
  EXPECT_EQ(read_ok<MangleOptions>(R"({"reserved": ["a", "a"]})").reserved,
            (std::vector<std::string>{"a", "a"}));
  EXPECT_TRUE(read_ok<MangleOptions>(R"({"keep_fnames": true})").keep_fn_names);
  // Null may hold a place in the array form: it leaves `props` unset so that `true` reaches the
  // second field, `top_level`.
  auto arr = read_ok<MangleOptions>("[null, true]");
  EXPECT_FALSE(arr.props);
  EXPECT_EQ(arr.top_level, true);
  EXPECT_FALSE(read_ok<MangleOptions>(R"({"props": {"undeclared": null}})").props->undeclared);
}

TEST(FormatOptions, FormsAndComments) {
  auto def = read_ok<JsMinifyFormatOptions>("{}");
  EXPECT_EQ(def, JsMinifyFormatOptions{});
  // Leaving `comments` out means `Some`, but an explicit null gives `Unset`, as the first row of
  // the table below shows.
  EXPECT_EQ(def.comments.kind, CommentsOption::Kind::Some);
  EXPECT_TRUE(def.inline_script);
  EXPECT_EQ(read_ok<JsMinifyFormatOptions>("[]"), def);
  using K = CommentsOption::Kind;
  // `flag` carries a value only for `Bool`; the other kinds leave it false. Note the last two
  // rows: an empty object or array reads as `true`, not as an error or as unset.
  struct {
    const char* comments;
    K kind;
    bool flag;
  } forms[] = {
      {"null", K::Unset, false},
      {"true", K::Bool, true},
      {"false", K::Bool, false},
      {R"("some")", K::Some, false},
      {R"("all")", K::All, false},
      {R"({"all": null})", K::All, false},
      {R"({"all": {}})", K::All, false},
      {R"({"some": {}})", K::Some, false},
      {"{}", K::Bool, true},
      {"[]", K::Bool, true},
  };
  for (auto& f : forms)
    for (Road road : {Road::Text, Road::Buffered, Road::Tree}) {
      // Declared inside the loop so that no result carries over from the previous road. `outcome`
      // writes to it only on success, hence the `ASSERT_EQ` before the comparison.
      JsMinifyFormatOptions got;
      std::string text = std::string(R"({"comments": )") + f.comments + "}";
      ASSERT_EQ(outcome<JsMinifyFormatOptions>(text, road, &got), "ok") << text;
      EXPECT_EQ(got.comments, (CommentsOption{f.kind, f.flag})) << text;
    }
  // `warp_iife` and `wrapIife` are the accepted spellings and `wrap_iife` is not, so the odd one
  // must stay as it is. A negative number is an invalid value, but a fraction or a string is an
  // invalid type. In the two long arrays the first 22 values suit their fields, leaving the 23rd
  // as the only fault; the buffered and tree roads word that fault differently, so each has its
  // own case.
  check_cases<JsMinifyFormatOptions>({
      {R"({"comments": {"all": 1}})", "invalid type: integer `1`, expected unit", kAll},
      {R"({"comments": {"some": true}})", "invalid type: boolean `true`, expected unit"},
      {R"({"comments": [1]})", "invalid type: sequence, expected string or map", kAll},
      {R"({"comments": "none"})", "unknown variant `none`, expected `some` or `all`", kAll},
      {R"({"comments": {"none": null}})", "unknown variant `none`, expected `some` or `all`"},
      {R"({"comments": 0})", "invalid type: integer `0`, expected string or map"},
      {R"({"comments": {"some": null, "all": null}})",
       "invalid value: map, expected map with a single key"},
      {R"({"wrap_iife": true})",
       "unknown field `wrap_iife`, expected one of `asciiOnly`, `ascii_only`, `beautify`, "
       "`braces`, `comments`, `ecma`, `indentLevel`, `indent_level`, `indentStart`, "
       "`indent_start`, `inlineScript`, `inline_script`, `keepNumbers`, `keep_numbers`, "
       "`keepQuotedProps`, `keep_quoted_props`, `maxLineLen`, `max_line_len`, `preamble`, "
       "`quoteKeys`, `quote_keys`, `quoteStyle`, `quote_style`, `preserveAnnotations`, "
       "`preserve_annotations`, `safari10`, `semicolons`, `shebang`, `webkit`, `warp_iife`, "
       "`wrapIife`, `wrapFuncArgs`, `wrap_func_args`, `emitAssertForImportAttributes`"},
      {R"({"asciiOnly": true, "ascii_only": false})", "duplicate field `asciiOnly`", kAll},
      {R"({"wrapIife": true, "warp_iife": false})", "duplicate field `wrapIife`", kAll},
      {R"({"inline_script": true, "inline_script": true})", "duplicate field `inlineScript`",
       kText | kBuffered},
      {R"({"maxLineLen": null})", "invalid type: null, expected usize", kAll},
      {R"({"ecma": -1})", "invalid value: integer `-1`, expected usize"},
      {R"({"ecma": 5.5})", "invalid type: floating point `5.5`, expected usize"},
      {R"({"ecma": "5"})", "invalid type: string \"5\", expected usize"},
      {R"({"indentStart": 2})", "invalid type: integer `2`, expected a boolean"},
      {R"({"preamble": null})", "invalid type: null, expected a string"},
      {"[false, false, false, false, 0, null, false, true, false, false, 0, \"\", false, 0, false, "
       "false, false, false, false, false, false, false, 1]",
       "invalid length 23, expected 22 elements in sequence", kBuffered},
      {"[false, false, false, false, 0, null, false, true, false, false, 0, \"\", false, 0, false, "
       "false, false, false, false, false, false, false, 1]",
       "invalid length 23, expected fewer elements in array", kTree},
  });
  EXPECT_TRUE(read_ok<JsMinifyFormatOptions>(R"({"warp_iife": true})").wrap_iife);
  // The default is true, so `false` proves that this spelling reaches the field.
  EXPECT_FALSE(read_ok<JsMinifyFormatOptions>(R"({"inline_script": false})").inline_script);
  EXPECT_EQ(read_ok<JsMinifyFormatOptions>(R"({"indentLevel": 2})").indent_level, 2u);
  EXPECT_EQ(read_ok<JsMinifyFormatOptions>(R"({"ecma": 2020})").ecma, 2020u);
  EXPECT_TRUE(read_ok<JsMinifyFormatOptions>("[true]").ascii_only);
  // `comments` is the fourth place in the array form; the three values before it only fill the
  // earlier fields.
  EXPECT_EQ(read_ok<JsMinifyFormatOptions>(R"([false, false, false, "all"])").comments.kind,
            K::All);
  // Two values are given for four fields. The other two come from the record's defaults, true and
  // false, not from the all-false value used when `parse` is missing.
  auto parse = read_ok<JsMinifyParseOptions>("[true, false]");
  EXPECT_EQ(parse, (JsMinifyParseOptions{true, false, true, false}));
  EXPECT_FALSE(read_ok<JsMinifyParseOptions>(R"({"html5_comments": false})").html5_comments);
}

TEST(CompressOptions, FormsAndRejections) {
  auto def = read_ok<TerserCompressorOptions>("{}");
  EXPECT_EQ(def, read_ok<TerserCompressorOptions>("[]"));
  EXPECT_TRUE(def.defaults);
  EXPECT_TRUE(def.keep_fargs);
  EXPECT_EQ(def.passes, 3u);
  EXPECT_EQ(def.pure_getters.kind, TerserPureGetterOption::Kind::Strict);
  EXPECT_EQ(def.ecma.number, 5u);
  // The values go to `arguments`, `arrows` and `booleans` in turn. Null is fine for `arrows`,
  // whereas `arguments` rejects it in the cases below.
  auto three = read_ok<TerserCompressorOptions>("[false, null, true]");
  EXPECT_FALSE(three.arguments);
  EXPECT_FALSE(three.arrows);
  EXPECT_EQ(three.booleans, true);
  // 255 is the largest level accepted; 256 and -1 fit neither form of the option and fail below. A
  // boolean is kept apart from a number through `is_bool`, and null leaves the option unset.
  EXPECT_EQ(read_ok<TerserCompressorOptions>(R"({"inline": 255})").inline_->level, 255);
  EXPECT_TRUE(read_ok<TerserCompressorOptions>(R"({"inline": true})").inline_->is_bool);
  EXPECT_FALSE(read_ok<TerserCompressorOptions>(R"({"inline": null})").inline_);
  // A quoted version stays text and is not converted to a number. The format record's `ecma` is
  // stricter and refuses a string.
  EXPECT_TRUE(read_ok<TerserCompressorOptions>(R"({"ecma": "2020"})").ecma.is_text);
  // The written word is kept in `text`, while the default above is recognised by its `Strict`
  // kind.
  EXPECT_EQ(read_ok<TerserCompressorOptions>(R"({"pure_getters": "strict"})").pure_getters.text,
            "strict");
  EXPECT_EQ(read_ok<TerserCompressorOptions>(R"({"top_retain": ["a", "b"]})").top_retain->list,
            (std::vector<std::string>{"a", "b"}));
  // An empty list is still a given value, distinct from an option that was left out.
  EXPECT_TRUE(read_ok<TerserCompressorOptions>(R"({"top_retain": []})").top_retain->is_list);
  EXPECT_EQ(read_ok<TerserCompressorOptions>(R"({"toplevel": "funcs"})").toplevel->text, "funcs");
  auto defs =
      read_ok<TerserCompressorOptions>(R"({"global_defs": {"DEBUG": false, "DEBUG": true}})");
  // Keys of this map are free-form, so a repeat is no error: the later `true` replaces `false` and
  // one entry remains. A repeated option name, such as `defaults` below, is refused instead.
  ASSERT_EQ(defs.global_defs.size(), 1u);
  EXPECT_TRUE(defs.global_defs.find("DEBUG")->b);
  // Every field in its own form, and one value more.
  std::string many =
      "[false,null,null,false,null,null,null,null,null,false,null,false,null,5,null,false,{},false,"
      "null,false,false,null,null,null,false,false,false,false,null,null,3,null,null,[],null,null,"
      "null,null,null,null,null,null,false,false,false,false,false,false,false,false,false,false,"
      "null,false,null,null,false]";
  // `many` supplies 57 values for 56 fields, and each of the first 56 must suit its field or a
  // type error would come before the length error. Options with several forms report one common
  // message that names neither the value nor the form tried, so a single bad element in
  // `top_retain` fails the whole option. `pure_funcs` has one form only and can name the offending
  // element.
  check_cases<TerserCompressorOptions>({
      {many.c_str(), "invalid length 57, expected 56 elements in sequence", kBuffered},
      {R"({"arguments": null})", "invalid type: null, expected a boolean", kAll},
      {R"({"passes": -1})", "invalid value: integer `-1`, expected usize"},
      {R"({"passes": 2.5})", "invalid type: floating point `2.5`, expected usize"},
      {R"({"passes": "2"})", "invalid type: string \"2\", expected usize"},
      {R"({"inline": 256})", "data did not match any variant of untagged enum TerserInlineOption",
       kAll},
      {R"({"inline": -1})", "data did not match any variant of untagged enum TerserInlineOption"},
      {R"({"sequences": 300})",
       "data did not match any variant of untagged enum TerserSequenceOptions"},
      {R"({"ecma": null})", "data did not match any variant of untagged enum TerserEcmaVersion"},
      {R"({"pure_getters": 1})",
       "data did not match any variant of untagged enum TerserPureGetterOption"},
      {R"({"top_retain": ["a", 1]})",
       "data did not match any variant of untagged enum TerserTopRetainOption"},
      {R"({"toplevel": 1})",
       "data did not match any variant of untagged enum TerserTopLevelOptions"},
      {R"({"defaults": true, "defaults": false})", "duplicate field `defaults`", kText | kBuffered},
      {R"({"global_defs": null})", "invalid type: null, expected a map"},
      {R"({"pure_funcs": [1]})", "invalid type: integer `1`, expected a string"},
  });
  // Near misses of real names: the accepted key is `unsafe_Function`, with a capital F, and
  // matching is exact.
  for (const char* key : {"unsafe_function", "keepFargs"}) {
    std::string got =
        outcome<TerserCompressorOptions>(std::string("{\"") + key + "\": true}", Road::Buffered);
    // The list of expected names is long, so only parts of the message are compared: the text
    // before the first comma, one name inside, and the last 20 characters, which are the final
    // entry with its separator. This needs a road without positions, since a position would follow
    // the list and shift the end.
    EXPECT_EQ(got.substr(0, got.find(',')), std::string("unknown field `") + key + "`");
    EXPECT_NE(got.find("`unsafe_Function`"), std::string::npos);
    EXPECT_EQ(got.substr(got.size() - 20), ", `pristine_globals`");
  }
}

}  // namespace
}  // namespace quarn::options
