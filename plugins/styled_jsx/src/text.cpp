/*
 * Prepares CSS text for parsing and turns the printed result back into an expression, for both CSS
 * back ends. strip_line_comments runs before the parser and joins the lines of a style into one.
 * After printing, post_process_css passes the text through the optional processor, and
 * restore_placeholders then rebuilds a template literal, with read_placeholder_number telling
 * which expression goes where. Restoring comes last because the processor works on text, not on an
 * expression.
 */
#include <charconv>
#include <string>
#include <string_view>

#include "quarn/common/handler.h"
#include "quarn/ecma/ast/build_shorthands.h"
#include "quarn/ecma/ast/builder.h"
#include "quarn/ecma/ast/node_ops.h"
#include "quarn/styled_jsx/transform_css.h"

namespace quarn::styled_jsx {
namespace {

std::string strip_line_comment(std::string_view line) {
  std::string out;
  size_t at = line.find("//");
  out.append(line.substr(0, at));
  while (at != std::string_view::npos) {
    size_t next = line.find("//", at + 2);
    std::string_view piece =
        line.substr(at + 2, next == std::string_view::npos ? next : next - at - 2);
    size_t apos = 0, quot = 0, open = 0, close = 0;
    for (char c : out) {
      apos += c == '\'';
      quot += c == '"';
      open += c == '(';
      close += c == ')';
    }
    const bool after_colon = !out.empty() && out.back() == ':';
    if (!after_colon && apos % 2 == 0 && quot % 2 == 0 && open == close) break;
    out += "//";
    out.append(piece);
    at = next;
  }
  return out;
}

bool is_css_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

}  // namespace

std::string strip_line_comments(std::string_view text) {
  std::string out;
  while (!text.empty()) {
    size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    if (nl != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    std::string kept = strip_line_comment(line);
    // A line break that was the only separator becomes a space: `.b` and
    // `.c{}` on two lines are a descendant selector, `1px` and `2px` two
    // values.
    if (!out.empty() && !kept.empty() && !is_css_space(out.back()) && !is_css_space(kept[0]))
      out += ' ';
    out += kept;
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  return out;
}

// Gives the number of bytes to skip and the index of the expression. Digits `12` give 2, or 4 if
// slot 12 is a declaration; the caller skips two bytes more. No digits, nothing after them, a
// number too large for size_t or an index past the slots gives nullopt.
std::optional<std::pair<size_t, size_t>> read_placeholder_number(
    std::string_view rest, const std::vector<bool>& declaration_slots) {
  size_t i = 0;
  while (i < rest.size() && rest[i] >= '0' && rest[i] <= '9') ++i;
  if (i == 0 || i == rest.size()) return std::nullopt;
  size_t index = 0;
  auto [end, ec] = std::from_chars(rest.data(), rest.data() + i, index);
  if (ec != std::errc() || end != rest.data() + i || index >= declaration_slots.size())
    return std::nullopt;
  return std::pair(declaration_slots[index] ? i + 2 : i, index);
}

constexpr std::string_view kPlaceholder = "--styled-jsx-placeholder-";

// The printed CSS with each placeholder replaced by a copy of its expression.
Result<ast::Expr, std::string> restore_placeholders(std::string_view css,
                                                    const InlineStyle& style) {
  namespace b = ast::build;
  // A template literal needs one more quasi than expressions: one element goes in before the loop,
  // then one after each expression.
  ast::Vec<ast::TplElement> quasis;
  ast::Vec<ast::Box<ast::Expr>> exprs;
  auto element = [&](std::string_view part) {
    std::string raw;
    // An unescaped backtick would end the template literal early.
    for (char c : part) {
      if (c == '`') raw.push_back('\\');
      raw.push_back(c);
    }
    quasis.push_back(b::tpl_element(Atom(raw)));
  };
  size_t at = css.find(kPlaceholder);
  element(css.substr(0, at));
  while (at != std::string_view::npos) {
    size_t start = at + kPlaceholder.size();
    size_t next = css.find(kPlaceholder, start);
    std::string_view part = css.substr(start, next == std::string_view::npos ? next : next - start);
    auto number = read_placeholder_number(part, style.declaration_slots);
    if (!number || number->second >= style.expressions.size() || part.size() < number->first + 2) {
      // Only the author's own CSS can hold such text: say so, or the style
      // would stay as written without a word.
      const std::string message =
          "The CSS of a styled-jsx style holds text that reads as an expression placeholder (\"" +
          std::string(kPlaceholder) + "\"), so its expressions cannot be put back";
      if (HANDLER.is_set()) HANDLER.get().struct_span_err(style.css_span, message).emit();
      return Err{message};
    }
    // Cloned, since the style is const and printed CSS can repeat a placeholder, as in a prefixed
    // copy of a declaration.
    exprs.push_back(ast::clone(style.expressions[number->second]));
    element(part.substr(number->first + 2));
    at = next;
  }
  return b::expr_tpl({.exprs = std::move(exprs), .quasis = std::move(quasis)});
}

// A failing processor does not stop the transform: the error is reported and the unprocessed text
// is used, which is why the text is not moved into the call.
std::string post_process_css(const CssPostProcessor* post_processor, std::string text, Span span) {
  if (!post_processor || !*post_processor) return text;
  Result<std::string, std::string> out = (*post_processor)(text);
  if (out) return std::move(out).value();
  if (HANDLER.is_set())
    HANDLER.get().struct_span_err(span, "Error while processing css: " + out.error() + ".").emit();
  return text;
}

}  // namespace quarn::styled_jsx
