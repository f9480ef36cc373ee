// Template CSS made shorter without a CSS parser: unescaped, comments deleted,
// white space trimmed and tightened around punctuation.
#include <string>

#include "quarn/cached/regex.h"
#include "quarn/common/trace.h"
#include "quarn/ecma/ast/builder.h"
#include "quarn/emotion/emotion.h"
#include "text.h"

namespace quarn::emotion {
namespace {

namespace b = ast::build;

// The match is lazy and ends at the first closing mark, so CSS between two comments survives; the
// dot also crosses line breaks.
const Regex& block_comment() {
  static const std::shared_ptr<const Regex> re = cached_regex("(?m)(?s)/\\*.*?\\*/");
  return *re;
}
const Regex& line_comment() {
  // The character before the slashes stays; after a colon or a quote they are
  // no comment (a URL scheme, a string).
  static const std::shared_ptr<const Regex> re = cached_regex("(?m)(?P<s>^|[^:^'^\"]|\\s)//.*$");
  return *re;
}
// Drops white space, line breaks included, on both sides of the punctuation: "color: red;\n top:
// 0" becomes "color:red;top:0".
const Regex& punctuation() {
  static const std::shared_ptr<const Regex> re = cached_regex("\\s*(?P<s>[:;,\\{,\\}])\\s*");
  return *re;
}

// Needed because the pieces are read in raw form, as typed in the template. Escapes not listed,
// such as \x41, stay as written.
std::string unescape(std::string_view raw) {
  std::string text(raw);
  replace_text(text, "\\`", "`");
  replace_text(text, "\\$", "$");
  replace_text(text, "\\b", "\b");
  replace_text(text, "\\f", "\f");
  replace_text(text, "\\n", "\n");
  replace_text(text, "\\r", "\r");
  replace_text(text, "\\t", "\t");
  replace_text(text, "\\v", "\v");
  replace_text(text, "\\\\", "\\");
  return text;
}

std::string tighten_css_text(std::string_view text, bool is_first, bool is_last) {
  // Line breaks go at either end of any piece, but spaces only at the outer ends of the template:
  // next to an expression a space may separate two values, as in "0 ${x}".
  auto lead = [&](char c) { return c == '\n' || (is_first && c == ' '); };
  auto trail = [&](char c) { return c == '\n' || (is_last && c == ' '); };
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && lead(text[begin])) ++begin;
  while (end > begin && trail(text[end - 1])) --end;
  return replace_all(punctuation(), text.substr(begin, end - begin), true);
}

}  // namespace

std::string minify_quasi_text(std::string_view text, bool is_first, bool is_last) {
  // Line comments must go first, since tightening can remove the line break that ends them.
  std::string kept = replace_all(line_comment(), text, true);
  return tighten_css_text(kept, is_first, is_last);
}

ast::Vec<ast::ExprOrSpread> create_args_from_tagged_tpl(ast::Tpl& tpl) {
  TraceSpan span(TraceLevel::Trace, "quarn_emotion", "create_args_from_tagged_tpl");
  ast::Vec<ast::Box<ast::Expr>> exprs = ast::take(tpl.exprs);
  ast::Vec<ast::TplElement> quasis = ast::take(tpl.quasis);
  // Texts and expressions alternate, starting with a text: a${x}b has two texts and one
  // expression, so even steps 0 and 2 take texts and step 1 takes x.
  const uint32_t total = quasis.size() + exprs.size();
  ast::Vec<ast::ExprOrSpread> args;
  // Room for a label and a source map.
  args.reserve(total + 2);
  for (uint32_t i = 0; i < total; ++i) {
    const uint32_t at = i / 2;
    if (i % 2 == 1) {
      if (at < exprs.size()) args.push_back(b::expr_or_spread(std::move(exprs[at])));
      continue;
    }
    if (at >= quasis.size()) continue;
    const bool is_first = i == 0;
    const bool is_last = i == total - 1;
    std::string text = unescape(quasis[at].raw.str());
    // Block comments go before line comments; otherwise two slashes inside a block comment could
    // swallow its closing mark.
    text = replace_all(block_comment(), text, true);
    text = minify_quasi_text(text, is_first, is_last);
    bool blank = text.find_first_not_of(' ') == std::string::npos;
    if (!blank) {
      // A blank piece is dropped at the ends but becomes one space between expressions, so ${a}
      // ${b} gives a, " ", b.
      args.push_back(
          b::expr_or_spread(ast::Box<ast::Expr>::make(b::expr_lit(b::lit_str(Atom(text))))));
    } else if (!is_first && !is_last) {
      args.push_back(
          b::expr_or_spread(ast::Box<ast::Expr>::make(b::expr_lit(b::lit_str(Atom(" "))))));
    }
  }
  return args;
}

}  // namespace quarn::emotion
