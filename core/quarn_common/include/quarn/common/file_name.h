#pragma once
// FileName: the name of a registered source text (a path, a URL or one of the
// named pseudo files). Two paths are equal when their components are.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "quarn/common/siphash.h"

namespace quarn {

class FileName {
 public:
  // The order is the variant index.
  enum class Kind : uint8_t {
    Real,
    Macros,
    QuoteExpansion,
    Anon,
    MacroExpansion,
    ProcMacroSourceCode,
    Url,
    Internal,
    Custom,
  };

  static FileName real(std::string path) { return FileName(Kind::Real, std::move(path)); }
  static FileName macros(std::string text) { return FileName(Kind::Macros, std::move(text)); }
  static FileName quote_expansion() { return FileName(Kind::QuoteExpansion, {}); }
  static FileName anon() { return FileName(Kind::Anon, {}); }
  static FileName macro_expansion() { return FileName(Kind::MacroExpansion, {}); }
  static FileName proc_macro_source_code() { return FileName(Kind::ProcMacroSourceCode, {}); }
  static FileName url(std::string url) { return FileName(Kind::Url, std::move(url)); }
  static FileName internal(std::string text) { return FileName(Kind::Internal, std::move(text)); }
  static FileName custom(std::string text) { return FileName(Kind::Custom, std::move(text)); }

  Kind kind() const { return kind_; }
  bool is_real() const { return kind_ == Kind::Real; }
  // The path, URL or text; empty for the variants without one.
  const std::string& payload() const { return payload_; }

  // The display text: the path, "<anon>", "<" text ">" ...
  std::string to_string() const;

  bool operator==(const FileName& o) const;

  // Feeds the variant index and the text to h so that equal names give equal
  // digests (paths by their components).
  void hash_into(SipHasher& h) const;
  Hash128 digest() const;

  template <class H>
  friend H AbslHashValue(H h, const FileName& n) {
    Hash128 d = n.digest();
    return H::combine(std::move(h), d.lo, d.hi);
  }

 private:
  FileName(Kind kind, std::string payload) : kind_(kind), payload_(std::move(payload)) {}

  Kind kind_;
  std::string payload_;
};

using FileNamePtr = std::shared_ptr<const FileName>;

// Components of a path: a leading "/" is one component, repeated separators
// and "." components after the first are dropped.
std::vector<std::string_view> path_components(std::string_view path);

// The components joined with "/" (a leading "/" component stays alone).
std::string join_components(const std::vector<std::string_view>& parts);

}  // namespace quarn
