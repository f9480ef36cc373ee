#include "quarn/ecma/utils/directives.h"

namespace quarn::utils {

namespace {

const ast::Str* string_stmt(const ast::Stmt& s) {
  if (!s.is_expr()) return nullptr;
  const ast::Expr& e = *s.as_expr().expr;
  if (!e.is_lit() || !e.as_lit().is_str()) return nullptr;
  return &e.as_lit().as_str();
}

}  // namespace

bool is_use_asm_directive(const ast::Stmt& s) {
  const ast::Str* str = string_stmt(s);
  if (str == nullptr) return false;
  constexpr std::string_view kWord = "use asm";
  // An escape in the text makes it no directive.
  if (!str->raw) return str->value == kWord;
  std::string_view raw = str->raw->str();
  return raw.size() == kWord.size() + 2 && (raw.front() == '"' || raw.front() == '\'') &&
         raw.back() == raw.front() && raw.substr(1, kWord.size()) == kWord;
}

bool has_use_asm_directive(const ast::Vec<ast::Stmt>& body) {
  for (const ast::Stmt& s : body) {
    if (string_stmt(s) == nullptr) return false;
    if (is_use_asm_directive(s)) return true;
  }
  return false;
}

}  // namespace quarn::utils
