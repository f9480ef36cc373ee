// Quotes reserved-word keys and unquotes keys that are plain identifiers.

#include "quarn/ecma/compat/es3/prop_lits.h"

#include "quarn/ecma/ast/builder.h"
#include "quarn/ecma/compat/es3/reserved_word.h"
#include "quarn/ecma/compat/es3/words.h"
#include "quarn/ecma/utils/alias.h"

namespace quarn::compat::es3 {

namespace b = ast::build;

namespace {

// A key ES3 takes only quoted: a reserved word, or one of the words ES3
// reserved for future use (`int`, `public` ...).
bool needs_quotes(std::string_view s) {
  return is_reserved_word(s) || is_es3_reserved_word(s) || s == "implements" || s == "interface" ||
         s == "private" || s == "protected" || s == "public" || s == "static";
}

}  // namespace

void PropLitsHooks::exit_prop_name(ast::PropName& key) {
  if (key.is_ident()) {
    ast::IdentName& n = key.as_ident();
    std::string_view s = n.sym.str();
    if (needs_quotes(s) || s.find_first_of("-.") != std::string_view::npos)
      key = b::prop_name_str(n.sym, {.span = n.span});
  } else if (key.is_str()) {
    ast::Str& s = key.as_str();
    if (!needs_quotes(s.value.str()) && utils::is_valid_binding_name(s.value))
      key = b::prop_name_ident(s.value, {.span = s.span});
  }
}

}  // namespace quarn::compat::es3
