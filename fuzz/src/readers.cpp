/*
 * Feeds arbitrary text to the option, config and source-map readers and notes the first broken
 * rule in the Outcome. A reader may refuse the text, but it must then give a usable message; what
 * it accepts is read twice, written out or checked for dangling indices. The broken string steers
 * the flow: while it is empty the next check runs, and once it is set the helper returns. The
 * public entry points run these helpers inside guarded, and require_sound then ends the process if
 * broken is set.
 */
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "checks.h"
#include "quarn/common/atom.h"
#include "quarn/common/comments.h"
#include "quarn/common/file_name.h"
#include "quarn/common/internal_error.h"
#include "quarn/common/json.h"
#include "quarn/common/source_map.h"
#include "quarn/compiler_base/config.h"
#include "quarn/compiler_base/minify.h"
#include "quarn/compiler_base/records.h"
#include "quarn/compiler_base/roads.h"
#include "quarn/driver/config_files.h"
#include "quarn/driver/input_source_map.h"
#include "quarn/driver/print.h"
#include "quarn/robustness/drive.h"
#include "quarn/sourcemap/source_map_content.h"
#include "quarn/sourcemap/sourcemap.h"

namespace quarn::robustness {

namespace {

// A failure must say what failed, in text a JavaScript error can carry.
template <class R>
std::string check_message(const char* reader, const R& r, std::string_view message, bool utf8_in) {
  if (r.is_ok()) return {};
  if (message.empty()) return std::string(reader) + " failed without a message";
  // Bad bytes in the input may come back in the message, so this is held against the reader only
  // when the input was UTF-8.
  if (utf8_in && !is_valid_utf8(message))
    return std::string(reader) + " failed with a message that is not UTF-8";
  return {};
}

// These overloads let checked take results whose error is either a plain string or an Error.
std::string message_of(const std::string& s) {
  return s;
}
std::string message_of(const Error& e) {
  return e.to_string();
}

template <class R>
std::string checked(const char* reader, const R& r, bool utf8_in) {
  // Returning here keeps error() from being called on a success.
  if (r.is_ok()) return {};
  return check_message(reader, r, message_of(r.error()), utf8_in);
}

void read_options(std::string_view text, Outcome& out) {
  const bool utf8 = is_valid_utf8(text);
  auto options = options::read_options(text);
  out.parsed = options.is_ok();
  // A refusal is counted but is not broken, so the readers below still get the same text.
  if (!options) ++out.errors;
  out.broken = checked("the options reader", options, utf8);
  if (!out.broken.empty()) return;
  // The same text read again gives the same record.
  auto again = options::read_options(text);
  // Two refusals count as equal, whatever their messages. The values are compared only when both
  // reads succeeded, since the flags have been matched by then.
  if (options.is_ok() != again.is_ok() || (options.is_ok() && !(*options == *again))) {
    out.broken = "reading the options twice gives two results";
    return;
  }
  auto minify = options::read_minify_options(text);
  out.broken = checked("the minify options reader", minify, utf8);
  if (!out.broken.empty()) return;
  out.broken = checked("the emotion options reader", options::read_emotion_options(text), utf8);
  if (!out.broken.empty()) return;
  out.broken = checked("the styled-components options reader",
                       options::read_styled_components_options(text), utf8);
  if (!out.broken.empty()) return;
  auto rc = driver::parse_quarnrc(text);
  out.broken = checked("the .quarnrc reader", rc, utf8);
  // A refused .quarnrc has no entries to choose from, so the work ends here without a fault.
  if (!out.broken.empty() || !rc) return;
  // A list picks an entry by the patterns it holds.
  for (std::string_view path : {"src/a.ts", "/x/b.tsx", "c.js", ""}) {
    // The empty path stands for a call with no file name at all.
    auto picked = driver::select_for_file(
        *rc, path.empty() ? std::nullopt : std::optional<std::string_view>(path));
    out.broken = checked("choosing a .quarnrc entry", picked, utf8);
    if (!out.broken.empty()) return;
  }
}

bool same_map(const sourcemap::SourceMap& a, const sourcemap::SourceMap& b) {
  return a.tokens == b.tokens && a.names == b.names && a.sources == b.sources &&
         a.sources_content == b.sources_content && a.file == b.file &&
         a.source_root == b.source_root;
}

// An index must be below the size of its list: with two sources, src_id 1 passes and 2 is
// reported. Tokens without a source or a name skip that test.
std::string check_tokens(const sourcemap::SourceMap& m) {
  for (const sourcemap::Token& t : m.tokens) {
    if (t.has_source() && t.src_id >= m.sources.size()) return "a token names a missing source";
    if (t.has_name() && t.name_id >= m.names.size()) return "a token names a missing name";
  }
  return {};
}

void read_source_map(std::string_view text, unsigned inline_every, Outcome& out) {
  const bool utf8 = is_valid_utf8(text);
  auto map = sourcemap::SourceMap::from_json(text);
  out.parsed = map.is_ok();
  if (!map) ++out.errors;
  out.broken = checked("the source-map reader", map, utf8);
  if (!out.broken.empty()) return;
  if (map) {
    out.broken = check_tokens(*map);
    if (!out.broken.empty()) return;
    // Written and read again: the same map.
    std::string json = map->to_json();
    auto again = sourcemap::SourceMap::from_json(json);
    if (!again) {
      out.broken =
          "a map read from text does not read again once written: " + again.error().to_string() +
          "\n" + json;
      return;
    }
    if (!same_map(*map, *again)) {
      out.broken = "a map read from text reads back as another map once written:\n" + json;
      return;
    }
    for (const sourcemap::Token& t : map->tokens) {
      // Only a null result is a fault. Which token comes back is not compared, so tokens that
      // share a position pass.
      const sourcemap::Token* found = map->lookup_token(t.dst_line, t.dst_col);
      if (found == nullptr) {
        out.broken = "looking up a token's own position finds nothing";
        return;
      }
    }
  }
  auto doc = driver::read_source_map_doc(text);
  out.broken = checked("the input-map reader", doc, utf8);
  if (!out.broken.empty()) return;
  if (doc) {
    // The map composed with itself points into its own sources.
    driver::SourceMapDoc composed = driver::compose_with_input_map(*doc, *doc);
    out.broken = check_tokens(composed.map);
    if (!out.broken.empty()) return;
    std::string json = driver::write_map_json(composed);
    // Output that is not UTF-8 is not read back, so it cannot fail here.
    if (is_valid_utf8(json) && !sourcemap::SourceMap::from_json(json)) {
      out.broken = "a composed map does not read again once written:\n" + json;
      return;
    }
  }
  // The option form: a JSON string or an object of the map's fields.
  auto value = json::parse(text);
  if (value) {
    auto content = SourceMapContent::from_json(*value);
    out.broken = checked("the source-map option reader", content, utf8);
    if (!out.broken.empty() || !content) return;
    auto built = content->build_source_map();
    out.broken = checked("building the source-map option", built, utf8);
    if (!out.broken.empty()) return;
    if (built) out.broken = check_tokens(*built);
    if (!out.broken.empty()) return;
  }
  // The text as the URL of a sourceMappingURL comment, and as the data of an
  // inline one. The input has no real file name, so no file is looked for.
  if (inline_every > 1 && atom_hash(text) % inline_every != 0) return;
  SourceMap cm;
  SourceFilePtr fm = cm.new_source_file(std::make_shared<const FileName>(FileName::anon()), "x;\n");
  options::InputSourceMap inline_maps;
  inline_maps.is_bool = true;
  inline_maps.flag = true;
  // The text is not encoded for the second form: it stands as the base64 data itself, so it may
  // well not decode.
  for (std::string url : {std::string(text), "data:application/json;base64," + std::string(text)}) {
    CommentList comments{{CommentKind::Line, Span(), Atom("# sourceMappingURL=" + url)}};
    auto found = driver::read_input_source_map(*fm, inline_maps, comments);
    // An unreadable inline map must come back as a success holding nothing. That is why the result
    // is tested here and its content separately below.
    if (!found) {
      out.broken =
          "an inline map that does not read fails the compilation: " + found.error().to_string();
      return;
    }
    if (*found) out.broken = check_tokens((*found)->map);
    if (!out.broken.empty()) return;
  }
}

}  // namespace

Outcome read_options_text(std::string_view bytes) {
  return guarded([&](Outcome& out) { read_options(bytes, out); });
}

Outcome read_source_map_text(std::string_view bytes, unsigned inline_every) {
  return guarded([&](Outcome& out) { read_source_map(bytes, inline_every, out); });
}

// Looks at broken alone, so a text that was merely refused passes. The reason is printed before
// the abort, which would otherwise leave no trace of it.
void require_sound(const Outcome& outcome, const char* what) {
  if (outcome.broken.empty()) return;
  std::fprintf(stderr, "%s: %s\n", what, outcome.broken.c_str());
  std::abort();
}

}  // namespace quarn::robustness
