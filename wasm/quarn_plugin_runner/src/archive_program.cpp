#include "archive_program.h"

#include <string>

#include "quarn/ecma/ast/arena.h"
#include "quarn/plugin_runner/archive.h"

namespace quarn::plugin_runner {

namespace detail {

ast::Option<Span> ProgramReader::read_opt_span(uint32_t at) {
  if (get_u8(at) == 0) return ast::None;
  Span s = read_span(at + 4);
  // The in-memory option keeps absence in one span value: a plugin cannot
  // hand that value over as present.
  if (s.lo.value == 0xFFFFFFFFu && s.hi.value == 0) unreadable();
  return s;
}

void ProgramReader::check_shape(const ast::VarDecl& v) {
  if (v.decls.empty()) unreadable();
}

void ProgramReader::check_shape(const ast::UsingDecl& v) {
  // `using ;` would read a variable named `using`.
  if (v.decls.empty()) unreadable();
}

// A template has one more text than substitutions: the printer and the
// passes take the texts and substitutions in turns.
void ProgramReader::check_shape(const ast::Tpl& v) {
  if (v.quasis.size() != v.exprs.size() + 1) unreadable();
}

namespace {

// The head of a for-in or for-of loop declares one binding without an
// initialiser; `for (var x = 1 in o)` is kept, as the parser reads it in
// sloppy code (a pattern there is no program).
bool head_declares_one(const ast::ForHead& head, bool var_may_init) {
  const ast::Vec<ast::VarDeclarator>* decls = nullptr;
  bool may_init = false;
  if (const auto* var = head.get_var_decl()) {
    decls = &(*var)->decls;
    may_init = var_may_init && (*var)->kind == ast::VarDeclKind::Var;
  } else if (const auto* using_decl = head.get_using_decl()) {
    decls = &(*using_decl)->decls;
  } else {
    return true;
  }
  if (decls->size() != 1) return false;
  const ast::VarDeclarator& d = (*decls)[0];
  return !d.init || (may_init && d.name.is_ident());
}

}  // namespace

void ProgramReader::check_shape(const ast::ForInStmt& v) {
  if (!head_declares_one(v.left, true)) unreadable();
}

void ProgramReader::check_shape(const ast::ForOfStmt& v) {
  if (!head_declares_one(v.left, false)) unreadable();
}

// The decimal text of a BigInt literal's value: an optional "-" (or a
// single "+"), then digits, where "_" separators are skipped.
ast::Box<ast::BigIntValue> ProgramReader::read_big_int_value(uint32_t at) {
  std::string_view text = get_text(at);
  bool negative = false;
  if (!text.empty() && text[0] == '-' && !(text.size() > 1 && text[1] == '+')) {
    negative = true;
    text.remove_prefix(1);
  }
  if (!text.empty() && text[0] == '+' && !(text.size() > 1 && text[1] == '+'))
    text.remove_prefix(1);
  if (text.empty() || text[0] == '_') unreadable();
  std::string digits;
  if (negative) digits += '-';
  bool any = false;
  for (char c : text) {
    if (c == '_') continue;
    if (c < '0' || c > '9') unreadable();
    digits += c;
    any = true;
  }
  if (!any) unreadable();
  ast::BigIntValue v;
  if (!ast::BigIntValue::parse(digits, 10, ast::current_arena(), v)) unreadable();
  return ast::Box<ast::BigIntValue>(std::move(v));
}

}  // namespace detail

Result<PluginSerializedBytes, std::string> serialize_program(const ast::Program& program) {
  try {
    detail::ProgramWriter w;
    w.pre_program(program);
    uint32_t at = w.reserve(4, 32);
    w.put_program(program, at);
    return std::move(w.out);
  } catch (const detail::Unwritable& e) {
    return Err{std::string(e.why)};
  }
}

Result<ast::Program, std::string> deserialize_program(std::span<const uint8_t> bytes) {
  // The root is 4-aligned and ends the buffer.
  if (bytes.size() < 32 || bytes.size() % 4 != 0 ||
      bytes.size() > detail::ArchiveBuffer::kMaxArchive)
    return Err{std::string(kProgramDeserializeError)};
  try {
    detail::ProgramReader r(bytes.data(), static_cast<uint32_t>(bytes.size()));
    uint32_t root = static_cast<uint32_t>(bytes.size() - 32);
    r.claim(root, 32);
    ast::Program program = r.get_program(root);
    r.check_all_reached();
    return program;
  } catch (const detail::Unreadable&) {
    return Err{std::string(kProgramDeserializeError)};
  }
}

}  // namespace quarn::plugin_runner
