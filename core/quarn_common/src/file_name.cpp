/*
 * Splits, joins and compares file names. Real paths are compared and hashed by their components,
 * so different spellings of one path count as the same name; other kinds use the payload as it
 * stands. Equality and hash_into must keep to the same rule, or equal names would get different
 * digests.
 */
#include "quarn/common/file_name.h"

namespace quarn {

// "/a//b/" gives "/", "a", "b"; ".." is kept as it is. The views point into path, which must
// outlive them.
std::vector<std::string_view> path_components(std::string_view path) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  if (!path.empty() && path[0] == '/') {
    out.push_back(path.substr(0, 1));
    i = 1;
  }
  bool first = out.empty();
  while (i < path.size()) {
    std::size_t j = path.find('/', i);
    if (j == std::string_view::npos) j = path.size();
    std::string_view part = path.substr(i, j - i);
    // "./a" keeps its leading "."; "a/./b" is "a/b".
    if (!part.empty() && (part != "." || first)) out.push_back(part);
    if (!part.empty()) first = false;
    i = j + 1;
  }
  return out;
}

std::string join_components(const std::vector<std::string_view>& parts) {
  std::string out;
  for (std::string_view p : parts) {
    // A root component already ends in a slash, so "/" and "a" join to "/a", not "//a".
    if (!out.empty() && out.back() != '/') out.push_back('/');
    out.append(p);
  }
  return out;
}

std::string FileName::to_string() const {
  switch (kind_) {
    case Kind::Real:
    case Kind::Url:
    case Kind::Custom:
      return payload_;
    case Kind::Macros:
      return "<" + payload_ + " macros>";
    case Kind::QuoteExpansion:
      return "<quote expansion>";
    case Kind::Anon:
      return "<anon>";
    case Kind::MacroExpansion:
      return "<macro expansion>";
    case Kind::ProcMacroSourceCode:
      return "<proc-macro source code>";
    case Kind::Internal:
      return "<" + payload_ + ">";
  }
  return payload_;
}

bool FileName::operator==(const FileName& o) const {
  if (kind_ != o.kind_) return false;
  if (kind_ == Kind::Real) return path_components(payload_) == path_components(o.payload_);
  return payload_ == o.payload_;
}

void FileName::hash_into(SipHasher& h) const {
  h.write_u8(static_cast<uint8_t>(kind_));
  if (kind_ == Kind::Real) {
    auto parts = path_components(payload_);
    // Count and lengths go in first, so "ab/c" and "a/bc" feed different bytes.
    h.write_u64(parts.size());
    for (std::string_view p : parts) {
      h.write_u64(p.size());
      h.write(p);
    }
    return;
  }
  h.write_u64(payload_.size());
  h.write(payload_);
}

Hash128 FileName::digest() const {
  SipHasher h = SipHasher::sip13_128();
  hash_into(h);
  return h.finish128();
}

}  // namespace quarn
