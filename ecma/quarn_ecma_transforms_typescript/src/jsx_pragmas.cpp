#include "jsx_pragmas.h"

#include <cctype>
#include <memory>
#include <vector>

#include "quarn/common/handler.h"
#include "quarn/common/internal_error.h"
#include "quarn/common/source_file.h"
#include "quarn/common/unicode.h"
#include "quarn/common/utf8.h"
#include "quarn/ecma/parser/parser.h"

namespace quarn::transforms::typescript {

namespace {

bool is_white(std::string_view s, size_t i, size_t& len) {
  char32_t c = decode_utf8(s, i, len);
  // A zero length from the decoder becomes one byte, so the loops that advance by `len` always
  // move on.
  if (len == 0) len = 1;
  return is_unicode_white_space(c);
}

std::string_view trim(std::string_view s) {
  size_t start = 0;
  size_t len = 0;
  while (start < s.size() && is_white(s, start, len)) start += len;
  // The scan runs forward because characters vary in length; `end` stays just past the last
  // character that is not white. A blank text gives an empty view.
  size_t end = start;
  for (size_t i = start; i < s.size(); i += len)
    if (!is_white(s, i, len)) end = i + len;
  return s.substr(start, end - start);
}

// The words are views into `line`, so the text behind it must outlive them.
std::vector<std::string_view> words(std::string_view line) {
  std::vector<std::string_view> out;
  size_t i = 0;
  size_t len = 0;
  while (i < line.size()) {
    while (i < line.size() && is_white(line, i, len)) i += len;
    size_t start = i;
    while (i < line.size() && !is_white(line, i, len)) i += len;
    // Trailing white space leaves nothing between start and `i`, and no empty word is stored.
    if (i > start) out.push_back(line.substr(start, i - start));
  }
  return out;
}

// A text that may name a pragma: identifier characters and dots.
bool is_valid_pragma_text(std::string_view s) {
  if (s.empty()) return false;
  bool first = true;
  for (size_t i = 0; i < s.size();) {
    size_t len = 0;
    char32_t c = decode_utf8(s, i, len);
    if (len == 0) return false;
    // The range test comes first because isalpha is defined only for unsigned char values and EOF.
    bool ascii_word = c == '$' || c == '_' || (c < 0x80 && std::isalpha(static_cast<int>(c)));
    // Digits and dots are refused as the first character: `h1` passes, `1h` does not.
    bool ok = first ? ascii_word || is_id_start(c)
                    : ascii_word || c == '.' || (c >= '0' && c <= '9') || is_id_continue(c);
    if (!ok) return false;
    first = false;
    i += len;
  }
  return true;
}

// "React.createElement" and the like: ASCII names joined by dots, the first
// not a reserved word, need no parse; their root is the first name.
std::optional<std::string_view> plain_root(std::string_view text) {
  std::string_view first = text.substr(0, text.find('.'));
  size_t start = 0;
  // The bound includes the size so that a trailing dot is noticed. For "a." the second round
  // starts at 2, finds an empty name and gives up, while "a.b" ends with start at 4. An empty text
  // is turned away in the first round.
  while (start <= text.size()) {
    size_t end = text.find('.', start);
    if (end == std::string_view::npos) end = text.size();
    if (end == start) return std::nullopt;
    for (size_t i = start; i < end; ++i) {
      unsigned char c = static_cast<unsigned char>(text[i]);
      bool word = c == '_' || c == '$' || std::isalpha(c) || (i > start && std::isdigit(c));
      if (!word) return std::nullopt;
    }
    start = end + 1;
  }
  // Words such as `this` and `null` are not identifiers, so they are left to the parser below.
  if (ast::is_reserved_word(first)) return std::nullopt;
  return first;
}

}  // namespace

std::optional<ast::Id> pragma_root_id(std::string_view name, std::string_view text,
                                      Mark top_level_mark) {
  if (std::optional<std::string_view> root = plain_root(text))
    return ast::Id{Atom(*root), SyntaxContext::empty().apply_mark(top_level_mark)};
  auto file_name = std::make_shared<const FileName>(
      FileName::internal("jsx-config-" + std::string(name) + ".js"));
  SourceFile file(file_name, false, file_name, std::make_shared<const std::string>(text),
                  BytePos(1));
  std::vector<ecma::ParseError> errors;
  auto parsed = ecma::parse_file_as_expr(file, Syntax::make_es(EsSyntax{}), EsVersion::EsNext,
                                         nullptr, errors);
  if (!parsed.is_ok())
    internal_error("failed to parse jsx option " + std::string(name) + ": '" + std::string(text) +
                   "' is not an expression");
  // Steps from the outermost member access to its object until none is left: `a.b.c` ends at `a`.
  const ast::Expr* e = &*parsed.value();
  while (const ast::MemberExpr* m = e->get_member()) e = &*m->obj;
  if (const ast::Ident* id = e->get_ident())
    return ast::Id{id->sym, id->ctxt.apply_mark(top_level_mark)};
  // The null literal is no binding, so its key gets no top-level mark.
  if (const ast::Lit* lit = e->get_lit(); lit && lit->is_null())
    return ast::Id{Atom("null"), SyntaxContext::empty()};
  return std::nullopt;
}

JsxPragmaDirectives read_jsx_pragma_directives(const CommentList& comments) {
  JsxPragmaDirectives out;
  for (const Comment& c : comments) {
    if (c.kind != CommentKind::Block) continue;
    std::string_view text = c.text.str();
    // Most leading comments are licences: one search rules them out.
    if (text.find("@jsx") == std::string_view::npos) continue;
    while (!text.empty()) {
      size_t nl = text.find('\n');
      std::string_view line = text.substr(0, nl);
      text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      line = trim(line);
      if (!line.empty() && line[0] == '*') line = trim(line.substr(1));
      if (line.substr(0, 4) != "@jsx") continue;
      std::vector<std::string_view> w = words(line);
      // Words are read in pairs: `@jsx h @jsxFrag F` yields names at 0 and 2 and values at 1 and
      // 3. A name at the end of the line has no value.
      for (size_t i = 0; i < w.size(); i += 2) {
        std::optional<std::string_view> value;
        if (i + 1 < w.size()) value = w[i + 1];
        // The runtime value is checked but not returned.
        if (w[i] == "@jsxRuntime") {
          if (value && *value != "classic" && *value != "automatic")
            HANDLER.get()
                .struct_span_err(c.span, "Runtime must be either `classic` or `automatic`.")
                .emit();
        } else if (w[i] == "@jsx" || w[i] == "@jsxFrag") {
          // A missing or invalid value leaves whatever an earlier directive set.
          if (!value || !is_valid_pragma_text(*value)) continue;
          (w[i] == "@jsx" ? out.pragma : out.pragma_frag) = std::string(*value);
        }
      }
    }
  }
  return out;
}

}  // namespace quarn::transforms::typescript
