/*
 * Takes the option in two stages: from_json sorts a JSON value into text or fields by its shape
 * alone, and build_source_map decodes whichever form is held. Malformed JSON text, bad VLQ digits
 * and indexes out of range therefore surface only in the second stage.
 */
#include "quarn/sourcemap/source_map_content.h"

namespace quarn {

namespace {

constexpr const char* kNoVariant =
    "data did not match any variant of untagged enum SourceMapContent";

// A missing key passes and leaves `out` empty, but null fails, as does a null item. On failure
// `out` may keep the items read so far; from_json then drops the whole object.
bool read_strings(const json::Value* v, std::vector<std::string>& out) {
  if (v == nullptr) return true;
  if (!v->is_array()) return false;
  for (const json::Value& item : v->as_array()) {
    if (!item.is_string()) return false;
    out.push_back(item.as_string());
  }
  return true;
}

bool read_optional_string(const json::Value* v, std::optional<std::string>& out) {
  if (v == nullptr || v->is_null()) return true;
  if (!v->is_string()) return false;
  out = v->as_string();
  return true;
}

bool read_parsed(const json::Value& v, ParsedSourceMapContent& out) {
  if (!read_strings(v.find("sources"), out.sources)) return false;
  if (!read_strings(v.find("names"), out.names)) return false;
  // Either key may be missing: the text stays empty, and empty mappings decode to no tokens. Null
  // is refused here, unlike for "file" and "sourceRoot".
  for (auto [key, field] :
       {std::pair{"mappings", &out.mappings}, std::pair{"rangeMappings", &out.range_mappings}}) {
    const json::Value* m = v.find(key);
    if (m == nullptr) continue;
    if (!m->is_string()) return false;
    *field = m->as_string();
  }
  if (!read_optional_string(v.find("file"), out.file)) return false;
  if (!read_optional_string(v.find("sourceRoot"), out.source_root)) return false;
  if (const json::Value* c = v.find("sourcesContent"); c && !c->is_null()) {
    if (!c->is_array()) return false;
    // Set before the loop, so an empty list still counts as given.
    out.sources_content.emplace();
    for (const json::Value& item : c->as_array()) {
      if (item.is_null())
        out.sources_content->emplace_back();
      else if (item.is_string())
        out.sources_content->emplace_back(item.as_string());
      else
        return false;
    }
  }
  return true;
}

}  // namespace

Result<SourceMapContent, Error> SourceMapContent::from_json(const json::Value& v) {
  if (v.is_string()) return SourceMapContent{v.as_string()};
  ParsedSourceMapContent parsed;
  if (v.is_object() && read_parsed(v, parsed)) return SourceMapContent{std::move(parsed)};
  return Err{Error(kNoVariant)};
}

Result<sourcemap::SourceMap, Error> SourceMapContent::build_source_map() const {
  if (const std::string* text = std::get_if<std::string>(&value)) {
    auto map = sourcemap::SourceMap::from_json(*text);
    if (!map) return Err{std::move(map).error().context("failed to parse sourcemap")};
    return map;
  }
  const auto& p = std::get<ParsedSourceMapContent>(value);
  sourcemap::SourceMap map;
  // The table sizes bound every index: with one source, a first segment whose source delta is 1
  // fails.
  map.tokens = QUARN_TRY(sourcemap::decode_mappings(p.mappings, p.sources.size(), p.names.size()));
  map.names = p.names;
  map.sources = p.sources;
  if (p.sources_content) map.sources_content = *p.sources_content;
  map.file = p.file;
  map.source_root = p.source_root;
  return map;
}

}  // namespace quarn
