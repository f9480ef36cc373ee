#include <optional>
#include <string_view>
#include <vector>

#include "jsx/jsx_pass.h"
#include "quarn/common/handler.h"
#include "quarn/common/unicode.h"
#include "quarn/common/utf8.h"
#include "quarn/ecma/ast/builder.h"
#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/parser/error_diagnostic.h"
#include "quarn/ecma/parser/parser.h"

namespace quarn::transforms::react {

// The match is exact and case-sensitive. Other names give nullopt, and the caller decides how to
// report them.
std::optional<JsxRuntime> jsx_runtime_from_name(std::string_view name) {
  if (name == "automatic") return JsxRuntime::Automatic;
  if (name == "classic") return JsxRuntime::Classic;
  return std::nullopt;
}

namespace {

class ClearSpans final : public ast::VisitMut {
 public:
  void visit_mut_span(Span& n) override { n = Span(); }
};

// Splits at Unicode white space.
std::vector<std::string_view> words_of(std::string_view line) {
  std::vector<std::string_view> words;
  size_t start = std::string_view::npos;
  for (size_t i = 0; i < line.size();) {
    size_t len = 0;
    char32_t c = decode_utf8(line, i, len);
    // Bytes that do not decode still advance by one; with a length of 0 the loop would never end.
    if (len == 0) len = 1;
    bool space = is_unicode_white_space(c);
    if (space && start != std::string_view::npos) {
      words.push_back(line.substr(start, i - start));
      start = std::string_view::npos;
    } else if (!space && start == std::string_view::npos) {
      start = i;
    }
    i += len;
  }
  // The last word has no white space after it to close it.
  if (start != std::string_view::npos) words.push_back(line.substr(start));
  return words;
}

// `h` and `React.createElement` pass; `h()`, `1a` and `.a` do not. Digits and dots are allowed
// only after the first character.
bool is_valid_pragma_text(std::string_view text) {
  if (text.empty()) return false;
  bool first = true;
  for (size_t i = 0; i < text.size();) {
    size_t len = 0;
    char32_t c = decode_utf8(text, i, len);
    if (len == 0) return false;
    bool ascii_word = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '$' || c == '_';
    if (first && !ascii_word && !is_id_start(c)) return false;
    if (!ascii_word && c != '.' && !(c >= '0' && c <= '9') && !is_id_continue(c)) return false;
    first = false;
    i += len;
  }
  return true;
}

ast::Box<ast::Expr> directive_pragma(SourceMap& cm, std::string_view name, std::string_view text,
                                     Span comment_span, Mark top_level_mark) {
  ast::Box<ast::Expr> parsed = parse_jsx_pragma_expr(cm, name, text, top_level_mark);
  ast::Box<ast::Expr> copy = ast::clone(parsed);
  if (ast::Ident* id = copy->get_ident())
    id->span = comment_span;
  else if (ast::MemberExpr* m = copy->get_member())
    m->span = comment_span;
  return copy;
}

void emit_error(Span span, std::string_view message) {
  HANDLER.get().struct_span_err(span, message).emit();
}

bool is_ascii_name(std::string_view s) {
  // Refusing the empty string also refuses texts such as `a..b` and `a.`, whose parts between dots
  // are checked one by one.
  if (s.empty() || (s[0] >= '0' && s[0] <= '9')) return false;
  for (char c : s)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
          c == '$'))
      return false;
  return true;
}

// The defaults of ReactConfig, which need no test and no copy.
constexpr std::string_view kDefaultPragma = "React.createElement";
constexpr std::string_view kDefaultPragmaFrag = "React.Fragment";

// `a` or `a.b.c` in ASCII, which the parser always reads as a member chain.
bool is_plain_pragma_text(std::string_view text) {
  // Without a dot this is npos: the head is then the whole text and the loop below does not run.
  size_t dot = text.find('.');
  std::string_view head = text.substr(0, dot);
  // Reserved words are left to the parser, which reads them (or refuses them) as it does; they
  // all start with a lower-case letter.
  if (!is_ascii_name(head)) return false;
  // Only the head is tested, because a reserved word is a valid property name, as in `a.default`.
  if (head[0] >= 'a' && head[0] <= 'z' &&
      (ast::is_reserved_word(head) || ast::is_strict_reserved_word(head) || head == "await"))
    return false;
  // For `a.b.c` the dots are at 1 and 3: the first round checks `b`, the second finds no further
  // dot, checks `c` and ends.
  for (size_t at = dot; at != std::string_view::npos;) {
    size_t next = text.find('.', at + 1);
    if (!is_ascii_name(text.substr(at + 1, next == std::string_view::npos ? next : next - at - 1)))
      return false;
    at = next;
  }
  return true;
}

// A plain text built directly, as the parser would build it with spans cleared.
// A pass is made per call, so parsing its two pragmas showed in the profile.
std::optional<ast::Box<ast::Expr>> plain_pragma_expr(std::string_view text, Mark top_level_mark) {
  // No value means that the text needs the real parser, not that it is wrong.
  if (!is_plain_pragma_text(text)) return std::nullopt;
  size_t dot = text.find('.');
  std::string_view head = text.substr(0, dot);
  // Only the head is a variable reference, so it alone gets the top-level mark; the parser's route
  // marks the same node.
  ast::Box<ast::Expr> expr = ast::Box<ast::Expr>::make(ast::Expr(
      ast::build::ident(Atom(head), {.ctxt = SyntaxContext::empty().apply_mark(top_level_mark)})));
  while (dot != std::string_view::npos) {
    size_t next = text.find('.', dot + 1);
    std::string_view prop =
        text.substr(dot + 1, next == std::string_view::npos ? next : next - dot - 1);
    // Each round wraps what was built so far: `a`, then `a.b`, then `(a.b).c`, the same left
    // nesting that the parser gives.
    expr = ast::Box<ast::Expr>::make(ast::Expr(ast::MemberExpr(
        Span(), std::move(expr), ast::MemberProp(ast::build::ident_name(Atom(prop))))));
    dot = next;
  }
  return expr;
}

}  // namespace

ast::Box<ast::Expr> parse_jsx_pragma_expr(SourceMap& cm, std::string_view name,
                                          std::string_view text, Mark top_level_mark) {
  std::string file_name;
  // 14 is the length of "jsx-config-" (11) plus ".js" (3).
  file_name.reserve(name.size() + 14);
  file_name.append("jsx-config-").append(name).append(".js");
  // Registered even when the direct route never reads it, so the source map holds the same files
  // whichever way the text is handled.
  SourceFilePtr file =
      cm.new_source_file(std::make_shared<const FileName>(FileName::internal(std::move(file_name))),
                         std::string(text));
  if (auto plain = plain_pragma_expr(text, top_level_mark)) return std::move(*plain);
  std::vector<ecma::ParseError> recovered;
  auto parsed = ecma::parse_file_as_expr(*file, Syntax::make_es(EsSyntax{}), EsVersion::EsNext,
                                         nullptr, recovered);
  if (!parsed.is_ok()) {
    // The detailed diagnostic needs a handler. The internal error below is raised either way, so a
    // bad option never gives an expression.
    if (HANDLER.is_set()) {
      DiagnosticBuilder d = ecma::error_into_diagnostic(std::move(parsed).error(), HANDLER.get());
      d.note("Failed to parse jsx pragma");
      d.emit();
    }
    internal_error("failed to parse jsx option " + std::string(name) + ": '" + std::string(text) +
                   "' is not an expression");
  }
  ast::Box<ast::Expr> expr = std::move(parsed).value();
  ClearSpans clear;
  clear.visit_mut_expr(*expr);
  // Walks to the leftmost object, from `a.b.c` to `a`. If that is not an identifier, as in
  // `this.h`, there is nothing to mark.
  ast::Expr* root = &*expr;
  while (ast::MemberExpr* m = root->get_member()) root = &*m->obj;
  if (ast::Ident* id = root->get_ident()) id->ctxt = id->ctxt.apply_mark(top_level_mark);
  return expr;
}

// Fills only the fields for which a directive was found. When one appears more than once, the last
// in comment and line order wins.
JsxCommentDirectives jsx_parse_directives(SourceMap& cm, Span /*span*/, const CommentList& comments,
                                          Mark top_level_mark) {
  JsxCommentDirectives out;
  for (const Comment& comment : comments) {
    // Line comments are ignored, so `// @jsx h` has no effect.
    if (comment.kind != CommentKind::Block) continue;
    std::string_view rest = comment.text.str();
    // Only a line holding "@jsx" can start with a directive; most comments hold none.
    if (rest.find("@jsx") == std::string_view::npos) continue;
    while (!rest.empty()) {
      size_t nl = rest.find('\n');
      std::string_view line = rest.substr(0, nl);
      rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
      if (nl != std::string_view::npos && !line.empty() && line.back() == '\r')
        line.remove_suffix(1);
      std::vector<std::string_view> words = words_of(line);
      // Strips the star that starts lines of a doc comment: `* @jsx h` loses an empty first word
      // and `*@jsx h` becomes `@jsx h`. One star is removed, no more.
      if (!words.empty() && words[0].starts_with('*')) {
        words[0].remove_prefix(1);
        if (words[0].empty()) words.erase(words.begin());
      }
      // A directive must be the first word of its line; one mentioned in the middle of a sentence
      // is not read.
      if (words.empty() || !words[0].starts_with("@jsx")) continue;
      // Words are read as pairs, so `@jsxRuntime classic @jsx h` on one line sets both. A
      // directive at the end of the line has no value and is skipped.
      for (size_t i = 0; i < words.size(); i += 2) {
        std::string_view directive = words[i];
        std::optional<std::string_view> value;
        if (i + 1 < words.size()) value = words[i + 1];
        if (directive == "@jsxRuntime") {
          if (!value) continue;
          if (auto runtime = jsx_runtime_from_name(*value))
            out.runtime = runtime;
          else
            emit_error(comment.span, "Runtime must be either `classic` or `automatic`.");
        } else if (directive == "@jsxImportSource") {
          if (!value) continue;
          // An import source has meaning only for the automatic runtime, so it turns that on, even
          // after `@jsxRuntime classic`. A later runtime directive can still change it back.
          out.runtime = JsxRuntime::Automatic;
          out.import_source = Atom(*value);
        } else if (directive == "@jsxFrag") {
          if (!value || !is_valid_pragma_text(*value)) continue;
          out.pragma_frag =
              directive_pragma(cm, "module-jsx-pragma-frag", *value, comment.span, top_level_mark);
        } else if (directive == "@jsx") {
          if (!value || !is_valid_pragma_text(*value)) continue;
          out.pragma =
              directive_pragma(cm, "module-jsx-pragma", *value, comment.span, top_level_mark);
        }
      }
    }
  }
  return out;
}

JsxPass make_jsx_pass(std::shared_ptr<SourceMap> cm, std::optional<SingleThreadedComments> comments,
                      const ReactConfig& config, Mark top_level_mark, Mark unresolved_mark) {
  JsxPass pass;
  pass.comments = std::move(comments);
  pass.cm = std::move(cm);
  pass.import_source = config.import_source;
  // The automatic runtime calls the pragmas only where a directive turns to the classic one, so
  // a plain text (which cannot fail) waits for its first call; any other is read now, for its
  // error. The root's context is made now all the same, keeping the order contexts are made in.
  bool default_pragma = config.pragma == kDefaultPragma;
  bool default_pragma_frag = config.pragma_frag == kDefaultPragmaFrag;
  // Both texts must be plain for either to wait; if one is not, both are parsed now.
  if (config.runtime == JsxRuntime::Automatic &&
      (default_pragma || is_plain_pragma_text(config.pragma)) &&
      (default_pragma_frag || is_plain_pragma_text(config.pragma_frag))) {
    (void)SyntaxContext::empty().apply_mark(top_level_mark);
    pass.pragmas_waiting = true;
    // Left empty for the default. This cannot be confused with an empty option, since an empty
    // text is not plain and takes the other branch.
    if (!default_pragma) pass.pragma_text = config.pragma;
    if (!default_pragma_frag) pass.pragma_frag_text = config.pragma_frag;
  } else {
    // Uses `pass.cm`, as the parameter was moved from above.
    pass.pragma = parse_jsx_pragma_expr(*pass.cm, "pragma", config.pragma, top_level_mark);
    pass.pragma_frag =
        parse_jsx_pragma_expr(*pass.cm, "pragmaFrag", config.pragma_frag, top_level_mark);
  }
  pass.top_level_mark = top_level_mark;
  pass.unresolved_mark = unresolved_mark;
  pass.runtime = config.runtime;
  pass.development = config.development;
  pass.throw_if_namespace = config.throw_if_namespace;
  return pass;
}

namespace {

// Both at once, in the order the pass used to make them in; a directive may have set either.
void build_waiting_pragmas(JsxPass& pass) {
  if (!pass.pragmas_waiting) return;
  // Cleared before building, so each pass does this once and later calls return at the first test.
  pass.pragmas_waiting = false;
  if (pass.pragma.is_null())
    pass.pragma = parse_jsx_pragma_expr(
        *pass.cm, "pragma", pass.pragma_text.empty() ? kDefaultPragma : pass.pragma_text,
        pass.top_level_mark);
  if (pass.pragma_frag.is_null())
    pass.pragma_frag = parse_jsx_pragma_expr(
        *pass.cm, "pragmaFrag",
        pass.pragma_frag_text.empty() ? kDefaultPragmaFrag : pass.pragma_frag_text,
        pass.top_level_mark);
  // Cleared last, because the calls above read views of these strings.
  pass.pragma_text.clear();
  pass.pragma_frag_text.clear();
}

}  // namespace

// The reference points into the pass and a later directive can replace what it shows, so a caller
// that puts it into a tree takes a clone.
const ast::Box<ast::Expr>& jsx_pragma(JsxPass& pass) {
  build_waiting_pragmas(pass);
  return pass.pragma;
}

const ast::Box<ast::Expr>& jsx_pragma_frag(JsxPass& pass) {
  build_waiting_pragmas(pass);
  return pass.pragma_frag;
}

// Without a store or comments at `pos` the pass stays as it was and the result is false.
bool jsx_apply_comment_directives(JsxPass& pass, BytePos pos) {
  Comments* store = pass.comments_store();
  if (!store) return false;
  std::optional<CommentList> list = store->get_leading_comments(pos);
  if (!list) return false;
  JsxCommentDirectives d = jsx_parse_directives(*pass.cm, Span(), *list, pass.top_level_mark);
  bool found = false;
  if (d.runtime) {
    pass.runtime = *d.runtime;
    found = true;
  }
  if (d.import_source) {
    pass.import_source = d.import_source->to_string();
    found = true;
  }
  if (d.pragma) {
    if (pass.runtime == JsxRuntime::Automatic)
      emit_error(ast::span_of(**d.pragma), "pragma cannot be set when runtime is automatic");
    pass.pragma = std::move(*d.pragma);
    found = true;
  }
  if (d.pragma_frag) {
    if (pass.runtime == JsxRuntime::Automatic)
      emit_error(ast::span_of(**d.pragma_frag),
                 "pragmaFrag cannot be set when runtime is automatic");
    pass.pragma_frag = std::move(*d.pragma_frag);
    found = true;
  }
  return found;
}

}  // namespace quarn::transforms::react
