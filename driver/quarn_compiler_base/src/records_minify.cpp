// The minifier's option records.
#include "quarn/compiler_base/minify.h"

#include "quarn/compiler_base/records.h"
#include "record_util.h"

namespace quarn::options {

namespace {

// The second string is another spelling of the key, so `bareReturns` and `bare_returns` fill the
// same member; it is empty where there is just one spelling.
constexpr FieldSpec kParseFields[] = {
    QUARN_FIELD(JsMinifyParseOptions, "bareReturns", "bare_returns", Default, bare_returns),
    QUARN_FIELD(JsMinifyParseOptions, "html5Comments", "html5_comments", Default, html5_comments),
    QUARN_FIELD(JsMinifyParseOptions, "shebang", "", Default, shebang),
    QUARN_FIELD(JsMinifyParseOptions, "spidermonkey", "", Default, spidermonkey),
};
constexpr RecordSpec kParse{"JsMinifyParseOptions", Unknown::Reject, false, false, kParseFields};

using F = JsMinifyFormatOptions;
// The numeric members pass kUsize along to choose the integer form they are read in. Members
// without a tag are read by the overload for their own type.
constexpr FieldSpec kFormatFields[] = {
    QUARN_FIELD(F, "asciiOnly", "ascii_only", Default, ascii_only),
    QUARN_FIELD(F, "beautify", "", Default, beautify),
    QUARN_FIELD(F, "braces", "", Default, braces),
    QUARN_FIELD(F, "comments", "", Default, comments),
    QUARN_FIELD(F, "ecma", "", Default, ecma, kUsize),
    QUARN_FIELD(F, "indentLevel", "indent_level", Default, indent_level, kUsize),
    QUARN_FIELD(F, "indentStart", "indent_start", Default, indent_start),
    QUARN_FIELD(F, "inlineScript", "inline_script", Default, inline_script),
    QUARN_FIELD(F, "keepNumbers", "keep_numbers", Default, keep_numbers),
    QUARN_FIELD(F, "keepQuotedProps", "keep_quoted_props", Default, keep_quoted_props),
    QUARN_FIELD(F, "maxLineLen", "max_line_len", Default, max_line_len, kUsize),
    QUARN_FIELD(F, "preamble", "", Default, preamble),
    QUARN_FIELD(F, "quoteKeys", "quote_keys", Default, quote_keys),
    QUARN_FIELD(F, "quoteStyle", "quote_style", Default, quote_style, kUsize),
    QUARN_FIELD(F, "preserveAnnotations", "preserve_annotations", Default, preserve_annotations),
    QUARN_FIELD(F, "safari10", "", Default, safari10),
    QUARN_FIELD(F, "semicolons", "", Default, semicolons),
    QUARN_FIELD(F, "shebang", "", Default, shebang),
    QUARN_FIELD(F, "webkit", "", Default, webkit),
    QUARN_FIELD(F, "wrapIife", "warp_iife", Default, wrap_iife),
    QUARN_FIELD(F, "wrapFuncArgs", "wrap_func_args", Default, wrap_func_args),
    QUARN_FIELD(F, "emitAssertForImportAttributes", "", Default, emit_assert_for_import_attributes),
};
constexpr RecordSpec kFormat{"JsMinifyFormatOptions", Unknown::Reject, false, false, kFormatFields};

// The order matters: the reader of CommentsOption takes index 0 as Some and any other index as
// All.
constexpr std::array<std::string_view, 2> kCommentChoices = {"some", "all"};

constexpr FieldSpec kManglePropsFields[] = {
    QUARN_FIELD(ManglePropertiesOptions, "reserved", "", Default, reserved),
    QUARN_FIELD(ManglePropertiesOptions, "undeclared", "", Default, undeclared),
    FieldSpec{"regex", "", Def::Default,
              [](Reader& r, const Node& n, void* p) -> St {
                // Null is handled before the ordinary reader is called: it clears the member and
                // counts as success, so `"regex": null` ends as no pattern instead of reaching the
                // pattern reader.
                auto& out = static_cast<ManglePropertiesOptions*>(p)->regex;
                if (n.is_null()) {
                  out.reset();
                  return ok();
                }
                return read_value(r, n, out);
              }},
};
// Unlike the mangle record that holds it, this one ignores keys it does not know, so a misspelt
// key under `props` passes silently while one beside `props` is an error.
constexpr RecordSpec kMangleProps{"ManglePropertiesOptions", Unknown::Ignore, false, false,
                                  kManglePropsFields};

// `props` can also be written `properties`, and `topLevel` as `toplevel`; the remaining second
// spellings are the snake case forms.
constexpr FieldSpec kMangleFields[] = {
    QUARN_FIELD(MangleOptions, "props", "properties", Default, props),
    QUARN_FIELD(MangleOptions, "topLevel", "toplevel", Default, top_level),
    QUARN_FIELD(MangleOptions, "keepClassNames", "keep_classnames", Default, keep_class_names),
    QUARN_FIELD(MangleOptions, "keepFnNames", "keep_fnames", Default, keep_fn_names),
    QUARN_FIELD(MangleOptions, "keepPrivateProps", "keep_private_props", Default,
                keep_private_props),
    QUARN_FIELD(MangleOptions, "ie8", "", Default, ie8),
    QUARN_FIELD(MangleOptions, "safari10", "", Default, safari10),
    QUARN_FIELD(MangleOptions, "reserved", "", Default, reserved),
    QUARN_FIELD(MangleOptions, "eval", "", Default, eval),
};
constexpr RecordSpec kMangle{"MangleOptions", Unknown::Reject, false, false, kMangleFields};

// Shared by the inline and sequence options, which differ here only in the name given to
// read_untagged. `true` gives {true, true, 0} and 3 gives {false, false, 3}, so the first member
// must be looked at before the other two.
St read_level(Reader& r, const Node& n, TerserLevelOption& out, std::string_view name) {
  return read_untagged(r, n, name, [&](Reader&) {
    if (n.is_bool()) {
      out = TerserLevelOption{true, n.b, 0};
      return true;
    }
    // The range is tested before the cast because the level is kept in eight bits: 256 is refused
    // here, where the cast alone would turn it into 0.
    if (n.kind == json::Kind::UInt && n.u <= 255) {
      out = TerserLevelOption{false, false, static_cast<uint8_t>(n.u)};
      return true;
    }
    return false;
  });
}

// One table entry is made for each option in QUARN_COMPRESS_FIELDS; `type` and `def` are part of
// the list's form but are not used here. The trailing comma separates the entries, so the macro
// has to keep it.
#define QUARN_X(member, key, type, def) \
  QUARN_FIELD(TerserCompressorOptions, key, "", Default, member),
// An option added to the shared list gets its key here without further work. The key passed with
// it is the accepted spelling, as no second one is given.
constexpr FieldSpec kCompressFields[] = {QUARN_COMPRESS_FIELDS(QUARN_X)};
#undef QUARN_X
constexpr RecordSpec kCompress{"TerserCompressorOptions", Unknown::Reject, false, false,
                               kCompressFields};

constexpr FieldSpec kParsedMapFields[] = {
    QUARN_FIELD(ParsedSourceMap, "sources", "", Default, sources),
    QUARN_FIELD(ParsedSourceMap, "names", "", Default, names),
    QUARN_FIELD(ParsedSourceMap, "mappings", "", Default, mappings),
    QUARN_FIELD(ParsedSourceMap, "rangeMappings", "", Default, range_mappings),
    QUARN_FIELD(ParsedSourceMap, "file", "", Default, file),
    QUARN_FIELD(ParsedSourceMap, "sourceRoot", "", Default, source_root),
    QUARN_FIELD(ParsedSourceMap, "sourcesContent", "", Default, sources_content),
};
// Unknown keys are ignored because a source map normally carries more than is listed here, such as
// its `version` number.
constexpr RecordSpec kParsedMap{"Parsed", Unknown::Ignore, false, false, kParsedMapFields};

constexpr FieldSpec kSourceMapFields[] = {
    QUARN_FIELD(TerserSourceMapOption, "filename", "", Default, filename),
    QUARN_FIELD(TerserSourceMapOption, "url", "", Default, url),
    QUARN_FIELD(TerserSourceMapOption, "root", "", Default, root),
    QUARN_FIELD(TerserSourceMapOption, "content", "", Default, content),
};
constexpr RecordSpec kSourceMap{"TerserSourceMapOption", Unknown::Reject, false, false,
                                kSourceMapFields};

using M = JsMinifyOptions;
// `format` may also be given as `output`. The spec below rejects unknown keys, so a new minifier
// option is refused until it has an entry in this table.
constexpr FieldSpec kMinifyFields[] = {
    FieldSpec{"parse", "", Def::Default,
              [](Reader& r, const Node& n, void* p) -> St {
                // The member is set to a fresh record before its reader runs, so nothing it held
                // earlier can show through in the keys the input leaves out.
                static_cast<M*>(p)->parse = JsMinifyParseOptions{};
                return read_value(r, n, static_cast<M*>(p)->parse);
              }},
    QUARN_FIELD(M, "compress", "", Default, compress),
    QUARN_FIELD(M, "mangle", "", Default, mangle),
    QUARN_FIELD(M, "format", "output", Default, format),
    QUARN_FIELD(M, "ecma", "", Default, ecma),
    QUARN_FIELD(M, "keepClassnames", "keep_classnames", Default, keep_classnames),
    QUARN_FIELD(M, "keepFnames", "keep_fnames", Default, keep_fnames),
    QUARN_FIELD(M, "module", "", Default, module_),
    QUARN_FIELD(M, "safari10", "", Default, safari10),
    QUARN_FIELD(M, "toplevel", "", Default, toplevel),
    QUARN_FIELD(M, "sourceMap", "", Default, source_map),
    QUARN_FIELD(M, "outputPath", "", Default, output_path),
    QUARN_FIELD(M, "inlineSourcesContent", "", Default, inline_sources_content),
    QUARN_FIELD(M, "emitSourceMapColumns", "", Default, emit_source_map_columns),
};
constexpr RecordSpec kMinify{"JsMinifyOptions", Unknown::Reject, false, false, kMinifyFields};

}  // namespace

QUARN_SPEC_READER(JsMinifyParseOptions, kParse)

St read_value(Reader& r, const Node& n, CommentsOption& out) {
  using K = CommentsOption::Kind;
  // Checked up front because the branches below look at the node directly, before any reader has
  // had the chance to refuse it.
  QUARN_TRY(r.check(n));
  if (n.is_null()) {
    out = CommentsOption{K::Unset, false};
    return ok();
  }
  // A bool, the choice, or an empty object or array meaning true, tried on a
  // copy; otherwise the choice read once more from the copy taken over whole,
  // where an empty object also stands for its unit.
  bool matched = false;
  // The first pass returns ok even when nothing fits, since a failure would leave the function at
  // once and the second pass would not run. `matched` carries the real outcome.
  QUARN_TRY(r.buffered(
      n,
      [&]() -> St {
        size_t k = 0;
        if (n.is_bool()) {
          // The choice is tried inside `attempt`, so its failure does not end the read and the
          // test for empty containers still gets its turn. `false` gives {Bool, false}, "all"
          // gives {All, false}, and `[]` gives {Bool, true}.
          out = CommentsOption{K::Bool, n.b};
        } else if (attempt(r, [&](Reader& x) { return read_choice(x, n, kCommentChoices, k); })) {
          out = CommentsOption{k == 0 ? K::Some : K::All, false};
        } else if ((n.is_object() && n.members.empty()) || (n.is_array() && n.items.empty())) {
          out = CommentsOption{K::Bool, true};
        } else {
          // Leaves `matched` false and `out` untouched, which sends the value to the second pass.
          return ok();
        }
        matched = true;
        return ok();
      },
      Road::BufferedRef));
  if (matched) return ok();
  // Here the failure of the choice is passed on, so a value that fits nothing, such as a number,
  // is reported as a bad choice.
  return r.buffered(n, [&]() -> St {
    size_t k = 0;
    QUARN_TRY(read_choice(r, n, kCommentChoices, k));
    out = CommentsOption{k == 0 ? K::Some : K::All, false};
    return ok();
  });
}

QUARN_SPEC_READER(JsMinifyFormatOptions, kFormat)
QUARN_SPEC_READER(ManglePropertiesOptions, kMangleProps)
QUARN_SPEC_READER(MangleOptions, kMangle)

St read_value(Reader& r, const Node& n, TerserEcmaVersion& out) {
  // Both forms are kept as given: 5 becomes {false, 5, ""} and "es2015" becomes {true, 0,
  // "es2015"}. The text is not interpreted or checked here, so whoever uses the value must expect
  // any string.
  return read_untagged(r, n, "TerserEcmaVersion", [&](Reader&) {
    if (n.kind == json::Kind::UInt) {
      out = TerserEcmaVersion{false, n.u, {}};
      return true;
    }
    if (n.is_string()) {
      out = TerserEcmaVersion{true, 0, n.s};
      return true;
    }
    return false;
  });
}

St read_value(Reader& r, const Node& n, TerserInlineOption& out) {
  return read_level(r, n, out, "TerserInlineOption");
}
St read_value(Reader& r, const Node& n, TerserSequenceOptions& out) {
  return read_level(r, n, out, "TerserSequenceOptions");
}

// Strings are stored whole; a text that lists several names is not split at this point. In the
// boolean form the text is empty, so the first member tells which of the others counts.
St read_value(Reader& r, const Node& n, TerserTopLevelOptions& out) {
  return read_untagged(r, n, "TerserTopLevelOptions", [&](Reader&) {
    if (n.is_bool()) {
      out = TerserTopLevelOptions{true, n.b, {}};
      return true;
    }
    if (n.is_string()) {
      out = TerserTopLevelOptions{false, false, n.s};
      return true;
    }
    return false;
  });
}

// A lone string is kept as text and not turned into a list of one, so users must handle both
// forms. An empty array is accepted and gives an empty list.
St read_value(Reader& r, const Node& n, TerserTopRetainOption& out) {
  return read_untagged(r, n, "TerserTopRetainOption", [&](Reader&) {
    if (n.is_string()) {
      out = TerserTopRetainOption{false, n.s, {}};
      return true;
    }
    if (!n.is_array()) return false;
    // Collected aside so that `["a", 1]`, refused at its second item, does not leave "a" behind in
    // `out`.
    TerserTopRetainOption v{true, {}, {}};
    for (const Node& item : n.items) {
      if (!item.is_string()) return false;
      v.list.push_back(item.s);
    }
    out = std::move(v);
    return true;
  });
}

// Null is a value of its own here, Strict, and differs from `false`, which is kept as a Bool. Any
// string is accepted as Text without being checked.
St read_value(Reader& r, const Node& n, TerserPureGetterOption& out) {
  using K = TerserPureGetterOption::Kind;
  return read_untagged(r, n, "TerserPureGetterOption", [&](Reader&) {
    if (n.is_bool())
      out = TerserPureGetterOption{K::Bool, n.b, {}};
    else if (n.is_null())
      out = TerserPureGetterOption{K::Strict, false, {}};
    else if (n.is_string())
      out = TerserPureGetterOption{K::Text, false, n.s};
    else
      return false;
    return true;
  });
}

QUARN_SPEC_READER(TerserCompressorOptions, kCompress)
QUARN_SPEC_READER(ParsedSourceMap, kParsedMap)

St read_value(Reader& r, const Node& n, SourceMapContent& out) {
  // A string is kept as it is; an object must read as a ParsedSourceMap. The object test comes
  // first, so an array or number does not reach the record reader. That reader runs inside
  // `attempt`, which turns its failure into "no form fits" instead of ending the read.
  return read_untagged(r, n, "SourceMapContent", [&](Reader& rr) {
    if (n.is_string()) {
      out = SourceMapContent{true, n.s, {}};
      return true;
    }
    SourceMapContent v{false, {}, {}};
    if (!n.is_object() || !attempt(rr, [&](Reader& x) { return read_value(x, n, v.parsed); }))
      return false;
    out = std::move(v);
    return true;
  });
}

QUARN_SPEC_READER(TerserSourceMapOption, kSourceMap)

St read_value(Reader& r, const Node& n, IsModule& out) {
  // Used in both messages below, so a wrong string and a wrong type name the same expectation.
  constexpr std::string_view kExpected = "a boolean or the string 'unknown'";
  QUARN_TRY(r.check(n));
  if (n.is_bool()) {
    out = n.b ? IsModule::True : IsModule::False;
    return ok();
  }
  // The comparison is exact, so "Unknown" or "true" in quotes is refused. A wrong string is
  // reported as an invalid value, while a number or null falls through to the type error.
  if (n.is_string()) {
    if (n.s == "unknown") {
      out = IsModule::Unknown;
      return ok();
    }
    return r.fail(n, Reader::At::Last,
                  "invalid value: " + found(n) + ", expected " + std::string(kExpected));
  }
  return invalid_type(r, n, kExpected);
}

QUARN_SPEC_READER(JsMinifyOptions, kMinify)

}  // namespace quarn::options
