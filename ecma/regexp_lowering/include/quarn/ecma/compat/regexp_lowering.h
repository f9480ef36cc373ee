#pragma once
// A regular-expression literal that uses a selected feature becomes a call
// `RegExp(pattern, flags)`, so that an engine without that syntax parses the
// program (and fails, or polyfills, only where the expression runs). The
// tests are plain text searches: no pattern is parsed.

#include "quarn/ecma/visit/no_types.h"

namespace quarn::compat {

struct RegExpLoweringConfig {
  bool dot_all_flag = false;       // flag "s"
  bool indices_flag = false;       // flag "d"
  bool lookbehind = false;         // "(?<=" or "(?<!"
  bool named_groups = false;       // "(?<"
  bool sticky_flag = false;        // flag "y"
  bool property_escapes = false;   // "\p{" or "\P{"
  bool unicode_flag = false;       // flag "u"
  bool unicode_sets_flag = false;  // flag "v"
};

class RegExpLowering : public ast::NoTypesVisitMut {
 public:
  explicit RegExpLowering(RegExpLoweringConfig config) : config_(config) {}
  void visit_mut_expr(ast::Expr& e) override;

 private:
  bool selected(std::string_view exp, std::string_view flags) const;
  RegExpLoweringConfig config_;
};

RegExpLowering regexp_lowering(RegExpLoweringConfig config);

}  // namespace quarn::compat
