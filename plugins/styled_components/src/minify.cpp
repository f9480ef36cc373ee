// CSS minification of styled templates, on the raw text and without a CSS
// parser: comments go, lines are joined and the white space around CSS
// punctuation is dropped, while the interpolations stay in place.
#include <algorithm>
#include <charconv>
#include <set>

#include "passes.h"
#include "quarn/ecma/ast/builder.h"
#include "text.h"

namespace quarn::styled_components {

namespace {

namespace b = ast::build;

const Regex& comment_pattern() {
  static const std::shared_ptr<const Regex> re = cached_regex(R"((?s)/\*[^!].*?\*/)");
  return *re;
}
const Regex& line_break_pattern() {
  // Also the two characters \r or \n as raw template text spells a break.
  static const std::shared_ptr<const Regex> re = cached_regex(R"((?:\\r|\\n|\r|\n)\s*)");
  return *re;
}
const Regex& symbol_pattern() {
  static const std::shared_ptr<const Regex> re = cached_regex(R"(\s*[;:{},]\s*)");
  return *re;
}
const Regex& placeholder_pattern() {
  static const std::shared_ptr<const Regex> re = cached_regex(R"(__PLACEHOLDER_(\d+)__)");
  return *re;
}

size_t count(std::string_view s, char c) {
  return static_cast<size_t>(std::count(s.begin(), s.end(), c));
}

// A "//" that starts a comment is one outside strings and parentheses and not
// after a colon (a URL scheme).
std::string cut_line_comment(std::string_view piece) {
  size_t cut = piece.find("//");
  if (cut == std::string_view::npos) return std::string(piece);
  std::string result(piece.substr(0, cut));
  size_t at = cut + 2;
  for (;;) {
    size_t next = piece.find("//", at);
    std::string_view part =
        piece.substr(at, next == std::string_view::npos ? std::string_view::npos : next - at);
    bool comment = (result.empty() || result.back() != ':') && count(result, '\'') % 2 == 0 &&
                   count(result, '"') % 2 == 0 && count(result, '(') == count(result, ')');
    if (comment) break;
    result += "//";
    result += part;
    if (next == std::string_view::npos) break;
    at = next + 2;
  }
  return result;
}

std::string join_lines(std::string_view text) {
  std::string out;
  bool first = true;
  size_t last = 0;
  auto piece = [&](std::string_view p) {
    if (p.empty() || text::trim_start(p).starts_with("//")) return;
    if (!first) out += ' ';
    first = false;
    out += cut_line_comment(p);
  };
  for (auto [a, e] : text::find_all(line_break_pattern(), text)) {
    piece(text.substr(last, a - last));
    last = e;
  }
  piece(text.substr(last));
  return out;
}

std::string squeeze_symbols(std::string_view text) {
  std::string out;
  size_t singles = 0, doubles = 0;
  auto append = [&](std::string_view s) {
    singles += count(s, '\'');
    doubles += count(s, '"');
    out.append(s);
  };
  size_t last = 0;
  for (auto [a, e] : text::find_all(symbol_pattern(), text)) {
    append(text.substr(last, a - last));
    std::string_view sym = text.substr(a, e - a);
    last = e;
    if (singles % 2 == 1 || doubles % 2 == 1) {
      append(sym);
      continue;
    }
    std::string_view bare = text::trim(sym);
    if (!sym.starts_with(':') && text::trim_start(sym).starts_with(':')) {
      // `a :hover`: the space makes a descendant selector.
      out += ' ';
    }
    append(bare);
  }
  append(text.substr(last));
  return out;
}

void minify_template(ast::Tpl& tpl) {
  std::string text(tpl.quasis[0].raw.str());
  for (size_t i = 0; i + 1 < tpl.quasis.size(); ++i) {
    text += "__PLACEHOLDER_" + std::to_string(i) + "__";
    text += tpl.quasis[i + 1].raw.str();
  }
  text = text::replace_all(comment_pattern(), text, "\n");
  text = join_lines(text);
  text = squeeze_symbols(text);

  // The placeholders left say which expressions survive.
  std::vector<std::string_view> pieces;
  std::set<size_t> kept;
  size_t last = 0;
  std::string_view view(text);
  for (auto [a, e] : text::find_all(placeholder_pattern(), view)) {
    pieces.push_back(view.substr(last, a - last));
    std::string_view digits = view.substr(a + 14, e - a - 16);
    size_t index = 0;
    auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
    // Placeholder text of the user's own that names no expression in order
    // would leave quasis and expressions out of step: keep the template.
    if (ec != std::errc() || ptr != digits.data() + digits.size() || index >= tpl.exprs.size() ||
        (!kept.empty() && index <= *kept.rbegin()))
      return;
    kept.insert(index);
    last = e;
  }
  pieces.push_back(view.substr(last));

  ast::Vec<ast::TplElement> quasis;
  for (size_t i = 0; i < pieces.size(); ++i)
    quasis.push_back(b::tpl_element(
        Atom(pieces[i]), {.tail = i + 1 == pieces.size(), .cooked = cooked_of_plain(pieces[i])}));
  ast::Vec<ast::Box<ast::Expr>> exprs;
  for (size_t i = 0; i < tpl.exprs.size(); ++i)
    if (kept.count(i)) exprs.push_back(ast::take(tpl.exprs[i]));
  tpl.quasis = std::move(quasis);
  tpl.exprs = std::move(exprs);
}

}  // namespace

void Minify::visit_mut_expr(ast::Expr& n) {
  ast::visit_mut_children_with(n, *this);
  ast::TaggedTpl* t = n.get_tagged_tpl();
  if (!t || !(state_->refers_to_styled(*t->tag) || state_->refers_to_helper(*t->tag))) return;
  minify_template(*t->tpl);
}

}  // namespace quarn::styled_components
