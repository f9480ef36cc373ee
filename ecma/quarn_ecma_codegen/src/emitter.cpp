/*
 * Turns a JavaScript or TypeScript syntax tree back into source text, readable or minified. The
 * entry points at the end wrap a writer, build an Emitter and start at the module or script; from
 * there each node's method writes its tokens in source order and recurses into its children.
 * Comments live outside the tree, keyed by source position, and are printed as the output passes
 * those positions, with a sorted key list and a cursor that only moves forward. Spaces that
 * separate tokens in minified output are decided by static tests on the neighbouring nodes. An
 * EmitAbort thrown on the way becomes an error status.
 */
#include "emitter.h"

#include <absl/container/inlined_vector.h>

#include <cctype>
#include <cmath>

#include "quarn/common/number_format.h"
#include "quarn/common/trace.h"
#include "quarn/common/utf8.h"
#include "quarn/ecma/codegen/escape.h"

namespace quarn::codegen {

namespace {
TraceSpan trace(std::string_view name) {
  return TraceSpan(TraceLevel::Trace, "quarn_ecma_codegen", name);
}
}  // namespace

// ---------------------------------------------------------------- comments

void Emitter::build_comment_filters() {
  // Prepares two ways to find comments: a filter per comment kind, which cheaply rules out
  // positions without one, and keys_, the sorted positions that the flush methods walk. A yes from
  // a filter is only a hint, so callers still have to ask the store.
  if (!comments) {
    // Nothing to print: every test answers no.
    leading_filter_.mode = trailing_filter_.mode = PositionFilter::Exact;
    // The highest value stands for no pending key, so the output never reaches a position where a
    // flush is due.
    next_pos_ = UINT32_MAX;
    return;
  }
  // Only this kind of store lets its maps be listed. With another one the filters stay as
  // constructed and keys_ stays empty, so the flushes have nothing to walk and a comment prints
  // only where a node asks for its exact position.
  auto* store = dynamic_cast<SingleThreadedComments*>(comments);
  if (!store) return;
  auto [leading_map, trailing_map] = store->borrow_all_mut();
  auto fill = [](PositionFilter& f, const CommentMap& map) {
    uint32_t lo = UINT32_MAX, hi = 0;
    for (const auto& [pos, list] : map) {
      if (list.empty()) continue;
      lo = std::min(lo, pos.value);
      hi = std::max(hi, pos.value);
    }
    // Still the start values, so each list in the map was empty. A single comment at position 7
    // would have given lo = hi = 7. The filter is left without bits, as in the case with no store.
    if (lo > hi) {
      f.mode = PositionFilter::Exact;
      return;
    }
    // A bit per position up to 32 MiB of bits; beyond, hashed by the low bits.
    constexpr uint32_t kExactLimit = 1u << 28;
    if (hi - lo < kExactLimit) {
      f.mode = PositionFilter::Exact;
      // Example: comments at 100 and 170 give base 100, size 71 and two words of bits; position
      // 170 has i = 70, which is bit 6 of word 1. The limit checked above keeps the + 1 from
      // overflowing.
      f.base = lo;
      f.size = hi - lo + 1;
      f.bits.assign((f.size + 63) / 64, 0);
      for (const auto& [pos, list] : map) {
        if (list.empty()) continue;
        uint32_t i = pos.value - lo;
        f.bits[i >> 6] |= uint64_t{1} << (i & 63);
      }
      return;
    }
    // The size is a power of two with at least 64 bits for each map entry, so that few positions
    // share a bit; 1000 entries give 65536. It stops growing at 2^24 bits, after which more
    // positions collide and more lookups in the store turn out empty.
    uint32_t size = 64;
    while (size < map.size() * 64 && size < (1u << 24)) size <<= 1;
    f.mode = PositionFilter::Hashed;
    f.bits.assign(size / 64, 0);
    // In this mode size is not a count but the mask that picks the low bits of a position, which
    // works because the number of bits is a power of two.
    f.size = size - 1;
    for (const auto& [pos, list] : map) {
      if (list.empty()) continue;
      uint32_t i = pos.value & f.size;
      f.bits[i >> 6] |= uint64_t{1} << (i & 63);
    }
  };
  fill(leading_filter_, *leading_map);
  fill(trailing_filter_, *trailing_map);
  // Both maps go into one list, so a flush meets leading and trailing comments in source order.
  // Position 0 and the positions from kGeneratedPos up are left out: they have no place in that
  // order, and their comments print only when a node asks for them directly.
  for (const CommentMap* map : {&*leading_map, &*trailing_map})
    for (const auto& [pos, list] : *map)
      if (!list.empty() && pos.value != 0 && pos.value < kGeneratedPos) keys_.push_back(pos.value);
  std::sort(keys_.begin(), keys_.end());
  // A position can carry both leading and trailing comments. It must appear once, since the
  // flushes handle both kinds when they visit a key.
  keys_.erase(std::unique(keys_.begin(), keys_.end()), keys_.end());
  // Has to come after the sort and the removal of duplicates, because the cursor is an index into
  // the finished list.
  set_next_key(0);
}

// Catches up before a token that starts at `at`. The + 1 includes the key `at` itself, so comments
// trailing the token that ended there come out ahead of those leading the new one. The second line
// serves positions that are not in keys_, such as generated ones.
void Emitter::leading_slow(BytePos at) {
  flush_below(at.value + 1);
  if (leading_filter_.maybe(at)) emit_leading_comments_at(at);
}

// Catches up after a token that ends at `pos`. Here the limit excludes `pos`: comments that lead
// the next token, which may start at the same position, stay pending until that token is printed.
void Emitter::trailing_slow(BytePos pos, bool prefix_space) {
  flush_below(pos.value);
  if (trailing_filter_.maybe(pos)) emit_trailing_comments_at(pos, prefix_space);
}

// Moves from one list item to the next. Keys up to the end of the previous item are still printed,
// but those between it and the next item are passed over, as they belong to source that is no
// longer in the tree. With prev_hi 10, next_lo 40 and keys 10, 25 and 40, key 10 is flushed, 25 is
// skipped and the cursor stops at 40.
void Emitter::skip_slow(uint32_t prev_hi, uint32_t next_lo) {
  flush_below(prev_hi + 1);
  if (next_key_ < keys_.size() && keys_[next_key_] < next_lo) {
    skipped_ = true;
    // The search starts at the cursor, never before it, so keys already handled cannot come back.
    set_next_key(std::lower_bound(keys_.begin() + next_key_, keys_.end(), next_lo) - keys_.begin());
  }
}

// Prints what is pending below `end` in source order, including comments whose own node is gone or
// never asked for them. A key whose comments were already taken by a node is harmless: the cursor
// just steps over it.
void Emitter::flush_slow(uint32_t end) {
  while (next_key_ < keys_.size() && keys_[next_key_] < end) {
    BytePos at{keys_[next_key_]};
    set_next_key(next_key_ + 1);
    // After the token that ends here, then before the one that starts here.
    if (trailing_filter_.maybe(at)) emit_trailing_comments_at(at, false);
    if (leading_filter_.maybe(at)) emit_leading_comments_at(at);
  }
}

// Like flush_slow, but it stops at the first key that still has trailing comments and leaves that
// key and the ones after it pending. The caller can thus print comments that belong before an
// operator without pulling forward one that follows it.
void Emitter::flush_leading_slow(uint32_t end) {
  while (next_key_ < keys_.size() && keys_[next_key_] < end) {
    BytePos at{keys_[next_key_]};
    if (trailing_filter_.maybe(at) && comments->has_trailing_comments(at)) return;
    set_next_key(next_key_ + 1);
    if (leading_filter_.maybe(at)) emit_leading_comments_at(at);
  }
}

// Writes a separator chosen from the last byte of output, then the comment. `prefix_space` counts
// only when the last byte is unknown, which last_char reports as 0. After an opening bracket or
// white space no separator is needed.
void Emitter::write_comment(const Comment& c, bool prefix_space) {
  // The space before a comment follows from the text before it, not from
  // where the comment was keyed, so that the print of a print is the same.
  switch (wr.last_char()) {
    case 0:  // another writer: as asked
      if (prefix_space && !cfg.minify) wr.write_comment(" ");
      break;
    case '/':                            // "a / /* c */ b" must not open a line comment
      if (wr.prev_char() == '*') break;  // the end of a comment
      [[fallthrough]];
    case '<':  // nor "A<// c" a closing tag
      wr.write_space();
      break;
    case ' ':
    case '\t':
    case '\n':
    case '(':
    case '[':
    case '{':
      break;
    default:
      if (!cfg.minify) wr.write_comment(" ");
  }
  if (c.kind == CommentKind::Block) {
    mark(c.span.lo);
    wr.write_comment("/*");
    wr.write_comment(c.text.str());
    if (c.span.hi.value > 2) wr.add_srcmap(c.span.hi - 2);
    wr.write_comment("*/");
    if (!cfg.minify) wr.write_space();
  } else {
    mark(c.span.lo);
    wr.write_comment("//");
    wr.write_comment(c.text.str());
    mark(c.span.hi);
    // The line break is needed in minified output as well: without it the code that follows would
    // become part of the comment.
    wr.write_line();
  }
}

// The list is taken from the store, not just read. Nested nodes often share a start position and
// each asks for its leading comments, as emit_lit and then emit_str_lit do, so the first one
// prints them and the later ones find nothing.
void Emitter::emit_leading_comments_at(BytePos at) {
  if (!may_have_leading(at)) return;
  auto list = comments->take_leading_comments(at);
  leading_filter_.taken(at);
  if (!list) return;
  for (const Comment& c : *list) write_comment(c);
}

// The same for comments after a token. `prefix_space` is only passed on to write_comment, which
// decides whether it matters.
void Emitter::emit_trailing_comments_at(BytePos pos, bool prefix_space) {
  if (!may_have_trailing(pos)) return;
  auto list = comments->take_trailing_comments(pos);
  trailing_filter_.taken(pos);
  if (!list) return;
  for (const Comment& c : *list) write_comment(c, prefix_space);
}

namespace {
// A line comment always forces a line break after it. A block comment does so only if its text
// holds one of the four line terminators of JavaScript: line feed, carriage return, U+2028 or
// U+2029, the last two searched for as UTF-8 bytes.
bool breaks_line(const Comment& c) {
  if (c.kind == CommentKind::Line) return true;
  std::string_view t = c.text.str();
  return t.find_first_of("\n\r") != std::string_view::npos ||
         t.find("\xE2\x80\xA8") != std::string_view::npos ||
         t.find("\xE2\x80\xA9") != std::string_view::npos;
}
}  // namespace

// Only looks; the comments stay in the store for later printing. Without a store the filter has
// already answered no, so `comments` is not dereferenced.
bool Emitter::has_line_break_comment(BytePos pos) const {
  if (pos.value == 0 || !leading_filter_.maybe(pos) || !comments->has_leading_comments(pos))
    return false;
  auto list = comments->get_leading_comments(pos);
  if (!list) return false;
  for (const Comment& c : *list)
    if (breaks_line(c)) return true;
  return false;
}

// Asks whether a comment that is still pending before `pos` would put a line break in front of the
// token there. The answer is needed before printing, since a flush would write those comments
// between a keyword such as `return` and its argument.
bool Emitter::line_break_comment_below(BytePos pos) const {
  if (pos.value == 0 || pos.value > kGeneratedPos) return false;
  for (size_t i = next_key_; i < keys_.size() && keys_[i] < pos.value; ++i) {
    BytePos at{keys_[i]};
    for (bool lead : {false, true}) {
      if (!(lead ? leading_filter_ : trailing_filter_).maybe(at)) continue;
      auto list = lead ? comments->get_leading_comments(at) : comments->get_trailing_comments(at);
      if (list)
        for (const Comment& c : *list)
          if (breaks_line(c)) return true;
    }
  }
  return false;
}

// Decides whether a construct with an empty body must still open up over several lines. The
// closing bracket sits at hi - 1, and comments just before it are keyed as leading comments of
// that position.
bool Emitter::has_comment_before_close(Span span) const {
  if (span.is_dummy() || span.hi.value == 0) return false;
  if (leading_filter_.maybe(span.hi - 1) && comments->has_leading_comments(span.hi - 1))
    return true;
  // Any comment still inside, such as "{ // c" on the opening line.
  auto it = std::lower_bound(keys_.begin() + next_key_, keys_.end(), span.lo.value + 1);
  // Looks from one past the opening position up to the end, and only at keys the cursor has not
  // passed, as earlier ones are already printed.
  for (; it != keys_.end() && *it < span.hi.value; ++it)
    if (leading_filter_.maybe(BytePos{*it}) || trailing_filter_.maybe(BytePos{*it})) return true;
  return false;
}

// Tells whether the text of the expression would begin with a comment that breaks the line. It
// walks down the leftmost children, because `a.b + c`, `a.b` and `a` all begin at the same place
// in the output and the comment may be keyed to any start on that path.
bool Emitter::expr_has_leading_comment(const Expr& start) const {
  if (!comments) return false;
  const Expr* e = &start;
  while (true) {
    if (has_line_break_comment(span_of(*e).lo)) return true;
    switch (e->kind()) {
      case Expr::Kind::Bin:
        e = &*e->as_bin().left;
        break;
      case Expr::Kind::Member:
        e = &*e->as_member().obj;
        break;
      case Expr::Kind::Cond:
        e = &*e->as_cond().test;
        break;
      case Expr::Kind::Call: {
        const Callee& c = e->as_call().callee;
        // `super` and `import` as callees are not expressions, so the walk ends here with a look
        // at their own start.
        if (c.is_super()) return has_line_break_comment(c.as_super().span.lo);
        if (c.is_import()) return has_line_break_comment(c.as_import().span.lo);
        e = &*c.as_expr();
        break;
      }
      case Expr::Kind::Seq:
        if (e->as_seq().exprs.empty()) return false;
        e = &*e->as_seq().exprs[0];
        break;
      case Expr::Kind::OptChain: {
        const OptChainBase& b = *e->as_opt_chain().base;
        e = b.is_member() ? &*b.as_member().obj : &*b.as_call().callee;
        break;
      }
      case Expr::Kind::SuperProp:
        return has_line_break_comment(e->as_super_prop().obj.span.lo);
      case Expr::Kind::Assign: {
        const AssignExpr& a = e->as_assign();
        if (leading_filter_.maybe(a.span.lo) && comments->has_leading_comments(a.span.lo))
          return true;
        if (a.left.is_pat()) {
          const AssignTargetPat& p = a.left.as_pat();
          if (p.is_array()) return has_line_break_comment(p.as_array().span.lo);
          if (p.is_object()) return has_line_break_comment(p.as_object().span.lo);
          return false;
        }
        const SimpleAssignTarget& t = a.left.as_simple();
        if (t.is_ident()) return has_line_break_comment(t.as_ident().id.span.lo);
        if (t.is_member()) {
          e = &*t.as_member().obj;
          break;
        }
        if (t.is_super_prop()) return has_line_break_comment(t.as_super_prop().span.lo);
        return false;
      }
      default:
        return false;
    }
  }
}

// ---------------------------------------------------------------- lists

bool Emitter::trailing_comma_from_source(Span parent) const {
  // Looks in the original text for a comma before the closing bracket of `parent`. "[a, b, ]"
  // loses its last character, then its trailing spaces, and ends in a comma, so the answer is yes.
  // Without a source map or a real span the answer is no.
  if (!cm || parent.is_dummy()) return false;
  auto text = cm->span_to_source(parent);
  if (!text) return false;
  std::string_view t = *text;
  // An opening bracket, a comma and a closing bracket take three bytes, so a shorter text cannot
  // match.
  if (t.size() < 3) return false;
  // Drop the last whole character.
  size_t end = t.size() - 1;
  while (end > 0 && (static_cast<unsigned char>(t[end]) & 0xC0) == 0x80) --end;
  t = t.substr(0, end);
  while (!t.empty() && (t.back() == ' ' || t.back() == '\t' || t.back() == '\n' ||
                        t.back() == '\r' || t.back() == '\f' || t.back() == '\v'))
    t.remove_suffix(1);
  return !t.empty() && t.back() == ',';
}

// ---------------------------------------------------------------- programs

void Emitter::emit_module(const Module& m) {
  leading(m.span.lo);
  // An empty module prints no item that would map its start, so the position is marked here.
  if (m.body.empty()) mark_lo(m.span);
  if (m.shebang) {
    punct("#!");
    wr.write_str_lit({}, m.shebang->str());
    wr.write_line();
  }
  bool past_prologue = false;
  // `prev` follows the end of the last printed item. The gap between it and the next item is where
  // comments of removed items are skipped.
  BytePos prev = m.span.lo;
  for (const ModuleItem& item : m.body) {
    skip_between(prev, span_of(item).lo);
    emit_module_item(item, past_prologue);
    prev = span_of(item).hi;
  }
  // Comments after the last item, and those no node claimed, are printed before the final ";" is
  // settled. A comment that is written makes a held ";" come out ahead of it.
  trailing(m.span.hi);
  flush_all();
  // In minified output the last ";" may still be held back here. Committing writes it, as in
  // `a;b;`; with omit_last_semi it stays held and the text ends as `a;b`.
  if (!cfg.omit_last_semi) commit();
}

void Emitter::emit_script(const Script& s) {
  leading(s.span.lo);
  if (s.body.empty()) mark_lo(s.span);
  if (s.shebang) {
    punct("#!");
    wr.write_str_lit({}, s.shebang->str());
    wr.write_line();
  }
  // Statements go straight to emit_list_stmt, without the emit_module_item step that a module
  // needs for its import and export declarations. The rest follows the order used for modules.
  bool past_prologue = false;
  BytePos prev = s.span.lo;
  for (const Stmt& stmt : s.body) {
    skip_between(prev, span_of(stmt).lo);
    emit_list_stmt(stmt, past_prologue);
    prev = span_of(stmt).hi;
  }
  trailing(s.span.hi);
  flush_all();
  if (!cfg.omit_last_semi) commit();
}

void Emitter::emit_module_item(const ModuleItem& item, bool& past_prologue) {
  Span span = span_of(item);
  leading(span.lo);
  if (item.is_stmt()) {
    emit_list_stmt(item.as_stmt(), past_prologue);
  } else {
    // An import or export ends the directive prologue, so empty statements after it may be dropped
    // when minifying.
    past_prologue = true;
    const ModuleDecl& d = item.as_module_decl();
    emit_module_decl(d);
    trailing(span_of(d).hi);
    // A statement ends its own line in emit_stmt; a module declaration does not, so the line break
    // is added here.
    line();
  }
  trailing(span.hi);
}

void Emitter::emit_module_decl(const ModuleDecl& d) {
  switch (d.kind()) {
    case ModuleDecl::Kind::Import:
      return emit_import_decl(d.as_import());
    case ModuleDecl::Kind::ExportDecl:
      return emit_export_decl(d.as_export_decl());
    case ModuleDecl::Kind::ExportNamed:
      return emit_export_named(d.as_export_named());
    case ModuleDecl::Kind::ExportDefaultDecl:
      return emit_export_default_decl(d.as_export_default_decl());
    case ModuleDecl::Kind::ExportDefaultExpr:
      return emit_export_default_expr(d.as_export_default_expr());
    case ModuleDecl::Kind::ExportAll:
      return emit_export_all(d.as_export_all());
    case ModuleDecl::Kind::TsImportEquals:
      return emit_ts_import_equals_decl(*d.as_ts_import_equals());
    case ModuleDecl::Kind::TsExportAssignment:
      return emit_ts_export_assignment(d.as_ts_export_assignment());
    case ModuleDecl::Kind::TsNamespaceExport:
      return emit_ts_namespace_export_decl(d.as_ts_namespace_export());
  }
}

void Emitter::emit_module_export_name(const ModuleExportName& n) {
  if (n.is_ident())
    emit_ident(n.as_ident());
  else
    emit_str_lit(n.as_str());
}

void Emitter::emit_import_attrs(const Option<Box<ObjectLit>>& with) {
  if (!with) return;
  soft_space();
  // Import attributes are written `with { ... }` in the standard and `assert { ... }` in the older
  // form that some engines took; the configuration picks the word.
  kw(cfg.emit_assert_for_import_attributes ? "assert" : "with");
  soft_space();
  emit_object_lit(**with);
}

void Emitter::emit_import_decl(const ImportDecl& n) {
  leading(n.span.lo);
  mark_lo(n.span);
  kw("import");
  if (n.type_only) {
    hard_space();
    kw("type");
  }
  if (n.phase == ImportPhase::Source) {
    hard_space();
    kw("source");
  } else if (n.phase == ImportPhase::Defer) {
    hard_space();
    kw("defer");
  }
  bool has_namespace = false;
  // Only a default import can stand beside `* as ns`, as in `import a, * as b from "x"`, so a tree
  // with a namespace and more than two specifiers has no valid text.
  for (const ImportSpecifier& s : n.specifiers) has_namespace |= s.is_namespace();
  if (has_namespace && n.specifiers.size() > 2)
    internal_error("assertion failed: n.specifiers.len() <= 2");
  // A default import starts with a name and must be kept apart from the keyword, while
  // `import{a}`, `import*as b` and `import"x"` can do without a space.
  if (!n.specifiers.empty() && n.specifiers[0].is_default())
    hard_space();
  else
    soft_space();
  bool printed_default = false, printed_namespace = false;
  // The named specifiers share one pair of braces, so they are collected first and printed after
  // the loop. Default and namespace imports are written as they are met, which means the default
  // one has to come first in the tree.
  absl::InlinedVector<const ImportNamedSpecifier*, 8> named;
  for (const ImportSpecifier& s : n.specifiers) {
    if (s.is_default()) {
      emit_ident(s.as_default().local);
      printed_default = true;
    } else if (s.is_namespace()) {
      if (printed_default) {
        punct(",");
        soft_space();
      }
      punct("*");
      soft_space();
      kw("as");
      hard_space();
      emit_ident(s.as_namespace().local);
      printed_namespace = true;
    } else {
      named.push_back(&s.as_named());
    }
  }
  if (!named.empty()) {
    if (printed_default) {
      punct(",");
      soft_space();
    }
    punct("{");
    emit_list(
        n.span, &named,
        lf::CommaSeparated | lf::TrailingCommaFromSource | lf::SpaceInsideBrackets |
            lf::SpaceBetweenItems,
        [&](const ImportNamedSpecifier* s) {
          mark_lo(s->span);
          if (s->is_type_only) {
            // An inline `type` belongs to this one specifier, as in `import { type A, b }`, unlike
            // the `type` after `import`, which covers the whole declaration.
            kw("type");
            hard_space();
          }
          if (s->imported) {
            emit_module_export_name(*s->imported);
            hard_space();
            kw("as");
            hard_space();
          }
          emit_ident(s->local);
          mark_hi(s->span);
        },
        [](const ImportNamedSpecifier* s) { return s->span.hi; });
    punct("}");
    soft_space();
    kw("from");
    soft_space();
  } else if (printed_default || printed_namespace) {
    // Here the text ends in a name, so `from` needs a real space; after the `}` of the branch
    // above, `}from` is enough.
    hard_space();
    kw("from");
    soft_space();
  } else if (n.type_only) {
    // `import type "x"` is not TypeScript.
    punct("{}");
    soft_space();
    kw("from");
    soft_space();
  }
  emit_str_lit(*n.src);
  emit_import_attrs(n.with);
  semi_of(n.span);
  mark_hi(n.span);
}

void Emitter::emit_export_named(const NamedExport& n) {
  leading(n.span.lo);
  mark_lo(n.span);
  const ExportNamespaceSpecifier* ns = nullptr;
  absl::InlinedVector<const ExportSpecifier*, 8> named;
  // Splits the specifiers, because the `* as ns` part is printed before the braces wherever it
  // stands in the list.
  for (const ExportSpecifier& s : n.specifiers) {
    if (s.is_namespace()) {
      if (!ns) ns = &s.as_namespace();
    } else {
      named.push_back(&s);
    }
  }
  kw("export");
  if (n.type_only) {
    hard_space();
    kw("type");
  }
  soft_space();
  if (ns) {
    leading(ns->span.lo);
    mark_lo(ns->span);
    punct("*");
    soft_space();
    kw("as");
    hard_space();
    emit_module_export_name(ns->name);
    mark_hi(ns->span);
    if (!named.empty()) {
      punct(",");
      soft_space();
    }
  }
  // The braces also appear when there are no specifiers at all, since `export {}` is meaningful by
  // itself: it makes the file a module. They are left out only when a namespace stands alone, as
  // in `export * as a from "x"`.
  if (!named.empty() || !ns) {
    punct("{");
    emit_list(
        n.span, &named,
        lf::CommaSeparated | lf::TrailingCommaFromSource | lf::SpaceInsideBrackets |
            lf::SpaceBetweenItems,
        [&](const ExportSpecifier* sp) {
          // This proposed syntax has no printed form. The exception ends the whole print and
          // reaches the caller as an error status; what was already written stays in the output.
          if (sp->is_default())
            throw EmitAbort{"not implemented: codegen of `export default from 'foo';`"};
          const ExportNamedSpecifier& s = sp->as_named();
          leading(s.span.lo);
          mark_lo(s.span);
          if (s.is_type_only) {
            kw("type");
            hard_space();
          }
          emit_module_export_name(s.orig);
          if (s.exported) {
            hard_space();
            kw("as");
            hard_space();
            emit_module_export_name(*s.exported);
          }
          mark_hi(s.span);
        },
        [](const ExportSpecifier* s) {
          return s->is_named() ? s->as_named().span.hi : span_of(*s).hi;
        });
    punct("}");
  }
  if (n.src) {
    // After `}` the word `from` can follow directly, but after the name of a namespace export it
    // needs a space.
    if (!named.empty() || !ns)
      soft_space();
    else
      hard_space();
    kw("from");
    soft_space();
    emit_str_lit(**n.src);
    emit_import_attrs(n.with);
  }
  semi_of(n.span);
  mark_hi(n.span);
}

void Emitter::emit_export_all(const ExportAll& n) {
  leading(n.span.lo);
  mark_lo(n.span);
  kw("export");
  if (n.type_only) {
    hard_space();
    kw("type");
    hard_space();
  } else {
    soft_space();
  }
  punct("*");
  soft_space();
  kw("from");
  soft_space();
  emit_str_lit(*n.src);
  emit_import_attrs(n.with);
  semi_of(n.span);
  mark_hi(n.span);
}

void Emitter::emit_export_decl(const ExportDecl& n) {
  mark_lo(n.span);
  if (n.decl.is_class()) {
    const ClassDecl& c = n.decl.as_class();
    // Decorators go in front of `export`. The `true` passed to emit_class_decl below keeps them
    // from being printed a second time.
    for (const Decorator& d : c.class_->decorators) emit_decorator(d);
    kw("export");
    hard_space();
    emit_class_decl(c, true);
  } else {
    kw("export");
    hard_space();
    emit_decl(n.decl);
  }
}

void Emitter::emit_export_default_decl(const ExportDefaultDecl& n) {
  leading(n.span.lo);
  mark_lo(n.span);
  kw("export");
  hard_space();
  kw("default");
  hard_space();
  // Classes and functions use the expression printers because their name is optional after `export
  // default`. These forms end in a body and take no ";", so there is none here.
  switch (n.decl.kind()) {
    case DefaultDecl::Kind::Class:
      return emit_class_expr(n.decl.as_class());
    case DefaultDecl::Kind::Fn:
      return emit_fn_expr(n.decl.as_fn());
    case DefaultDecl::Kind::TsInterfaceDecl:
      return emit_ts_interface_decl(*n.decl.as_ts_interface_decl());
  }
}

void Emitter::emit_export_default_expr(const ExportDefaultExpr& n) {
  mark_lo(n.span);
  kw("export");
  hard_space();
  kw("default");
  word_space_before(*n.expr);
  emit_expr(*n.expr);
  semi_of(n.span);
  mark_hi(n.span);
}

// ---------------------------------------------------------------- literals

namespace {

bool contains(std::string_view s, char c) {
  return s.find(c) != std::string_view::npos;
}

// Whether the "&" at i would be read back as the start of a character
// reference ("&name;" or "&#...;").
bool starts_jsx_reference(std::string_view s, std::size_t i) {
  // Reads up to 32 letters, digits or "#" after the "&" and requires at least one of them followed
  // by ";". "&amp;" qualifies, while "a & b" and "&;" do not and can keep their plain "&".
  std::size_t j = i + 1;
  while (j < s.size() && j - i <= 32 &&
         (std::isalnum(static_cast<unsigned char>(s[j])) || s[j] == '#'))
    ++j;
  return j > i + 1 && j < s.size() && s[j] == ';';
}

// A JSX text's value with the characters that would read back as markup
// written as character references; other texts are returned as they are. A
// carriage return before a line feed is written as a reference too: written
// raw, the pair would read back as one line feed.
std::string_view jsx_text_for_print(std::string_view value, std::string& buf) {
  // A text without special characters is returned without a copy. The result points into either
  // `value` or `buf`, so both must outlive it. With "a{b}" the buffer becomes "a&#123;b&#125;".
  if (value.find_first_of("{}<>&") == std::string_view::npos &&
      value.find("\r\n") == std::string_view::npos)
    return value;
  buf.clear();
  for (std::size_t i = 0; i < value.size(); ++i) {
    switch (value[i]) {
      case '{':
        buf += "&#123;";
        break;
      case '}':
        buf += "&#125;";
        break;
      case '<':
        buf += "&lt;";
        break;
      case '>':
        buf += "&gt;";
        break;
      case '&':
        buf += starts_jsx_reference(value, i) ? "&amp;" : "&";
        break;
      case '\r':
        buf += i + 1 < value.size() && value[i + 1] == '\n' ? "&#13;" : "\r";
        break;
      default:
        buf += value[i];
    }
  }
  return buf;
}

bool is_ascii(std::string_view s) {
  for (unsigned char c : s)
    if (c >= 0x80) return false;
  return true;
}

std::string without_underscores(std::string_view s) {
  std::string r;
  r.reserve(s.size());
  for (char c : s)
    if (c != '_') r += c;
  return r;
}

void replace_all(std::string& s, std::string_view from, std::string_view to) {
  // Each search resumes after the text just matched, so the replacement itself is never searched
  // again. `from` must not be empty, or the search would stop moving forward.
  size_t at = s.find(from);
  if (at == std::string::npos) return;
  std::string r;
  size_t prev = 0;
  while (at != std::string::npos) {
    r.append(s, prev, at - prev);
    r.append(to);
    prev = at + from.size();
    at = s.find(from, prev);
  }
  r.append(s, prev, std::string::npos);
  s = std::move(r);
}

}  // namespace

// Marks the start and hands over to the printer of each literal kind. Some of those ask for
// leading comments again, which does nothing the second time.
void Emitter::emit_lit(const Lit& l) {
  auto span_guard = trace("emit_lit");
  Span span = span_of(l);
  leading(span.lo);
  mark_lo(span);
  switch (l.kind()) {
    case Lit::Kind::Bool:
      return kw(l.as_bool().value ? "true" : "false");
    case Lit::Kind::Null:
      return kw("null");
    case Lit::Kind::Str:
      return emit_str_lit(l.as_str());
    case Lit::Kind::Num:
      return emit_num_lit(l.as_num());
    case Lit::Kind::BigInt:
      return emit_big_int(l.as_big_int());
    case Lit::Kind::Regex: {
      punct("/");
      std::string_view body = l.as_regex().exp.str();
      std::string_view flags = l.as_regex().flags.str();
      bool unicode =
          flags.find('u') != std::string_view::npos || flags.find('v') != std::string_view::npos;
      // When escaping changes the body, the view is redirected to scratch_ and stays valid until
      // that buffer is used again; it is written out on the next line.
      if (cfg.ascii_only && escape_regex_ascii_only(body, unicode, scratch_)) body = scratch_;
      wr.write_str(body);
      punct("/");
      wr.write_str(flags);
      return;
    }
    case Lit::Kind::JSXText:
      return wr.write_str_lit(l.as_jsx_text().span, l.as_jsx_text().value.str());
  }
}

void Emitter::emit_str_lit(const Str& s) {
  auto span_guard = trace("emit_str_lit");
  // A ";" still held back is written now, so that a statement that begins with a string cannot
  // join the one before it.
  commit();
  leading(s.span.lo);
  mark_lo(s.span);
  // A directive counts only when spelled without escapes. Printing such a string from its value
  // would give a plain "use strict" and switch on strict mode for code that did not have it, so
  // the source spelling is kept.
  if (s.raw && s.value.str() == "use strict" && contains(s.raw->str(), '\\')) {
    wr.write_str_lit({}, s.raw->str());
    mark_hi(s.span);
    return;
  }
  // The raw text is the only sure form where the value may hold surrogate escapes.
  if (s.raw && (!cfg.ascii_only || is_ascii(s.raw->str())) &&
      (!cfg.minify || (has_surrogate_escape_text(s.value.str()) && !cfg.inline_script))) {
    // Readable output reaches this line and keeps the quotes and escapes of the source. Under
    // ascii_only the raw text must itself be ASCII. In minified output only text with surrogate
    // escapes comes here, and not for inline scripts.
    wr.write_str_lit({}, s.raw->str());
    return;
  }
  std::string t = quote_str_value(s.value.str(), cfg.ascii_only, cfg.target);
  // Text inside an HTML script element must not contain `</script`, and `<!--` and `-->` have a
  // meaning of their own there. The escaped forms read back as the same string: "\x3c" is "<" and
  // "\x3e" is ">".
  if (cfg.inline_script) {
    if (escape_script_close_tags(t, scratch_)) t = scratch_;
    replace_all(t, "<!--", "\\x3c!--");
    replace_all(t, "-->", "--\\x3e");
  }
  wr.write_str_lit({}, t);
}

void Emitter::emit_num_lit(const Number& n) {
  auto span_guard = trace("emit_num_lit");
  (void)emit_number(n, false);
}

// Writes a number and, if want_dot_flag is set, returns whether a member access right after it
// needs an extra dot. In `1.x` the dot would be read as part of the number, so `1..x` is needed,
// while `1.5.x` and `0x1f.x` are fine as they are.
bool Emitter::emit_number(const Number& n, bool want_dot_flag) {
  commit();
  leading(n.span.lo);
  // An infinite value without source text cannot be written in digits. `Infinity` is a name, so a
  // following dot is no problem and the flag is false.
  if (std::isinf(n.value) && !n.raw) {
    if (n.value < 0) wr.write_str_lit(n.span, "-");
    wr.write_str_lit(n.span, "Infinity");
    return false;
  }
  mark_lo(n.span);
  std::string text;
  std::string kept;
  bool has_kept = false;
  bool finite = !std::isinf(n.value);
  if (cfg.minify) {
    // An infinite value gets this far only with its raw text, such as 1e999, because the case
    // without one has returned above; so raw can be read here.
    text = finite ? shortest_number_text(n.value) : std::string(n.raw->str());
  } else if (!n.raw) {
    text = plain_decimal(n.value);
  } else {
    std::string_view raw = n.raw->str();
    bool radix_prefix = raw.size() > 2 && raw[0] == '0' &&
                        (raw[1] == 'b' || raw[1] == 'B' || raw[1] == 'o' || raw[1] == 'O');
    if (raw.size() > 2 && cfg.target <= EsVersion::Es5 && radix_prefix) {
      // Binary and octal literals came with ES2015, so for older targets 0b101 is written as 5. An
      // infinite value has no decimal text and keeps its raw form.
      text = finite ? plain_decimal(n.value) : std::string(raw);
    } else if (raw.size() > 2 && cfg.target < EsVersion::Es2021 && contains(raw, '_')) {
      // Numeric separators came with ES2021: for older targets 1_000 is written as 1000.
      text = without_underscores(raw);
      kept = text;
      has_kept = true;
    } else {
      text = raw;
      // The printed text keeps its underscores; the copy without them serves only the dot test
      // below.
      kept = without_underscores(raw);
      has_kept = true;
    }
  }
  wr.write_str_lit({}, text);
  if (!want_dot_flag) return false;
  // Judges the dot by the source spelling. "10" has digits only and no leading zero, so it needs
  // the second dot. "1e3", "1.5" and "0x1f" hold another character and do not; neither does "010",
  // a legacy octal.
  if (has_kept) {
    if (kept.empty()) return false;
    for (char c : kept)
      if (c < '0' || c > '9') return false;
    // "01.x" reads the octal 01 and a member; "08.x" reads the decimal "08."
    // and then fails on the name, so it needs the second dot too.
    return kept.size() <= 1 || kept[0] != '0' || kept.find_first_of("89") != std::string::npos;
  }
  // Only a decimal integer text takes a following "." as its fraction.
  if (!finite || std::isnan(n.value)) return false;
  // The same test for text made from the value. A minus sign is allowed, as -5 still ends in an
  // integer that would take the dot; an exponent or a fraction rules it out.
  for (char c : text)
    if (c != '-' && (c < '0' || c > '9')) return false;
  return true;
}

// Readable output prefers the source spelling, without separators if the target is too old for
// them. A literal with no source text needs `value`, from which the decimal digits are made.
// Minified output always starts from the value.
void Emitter::emit_big_int(const BigInt& b) {
  leading(b.span.lo);
  if (!cfg.minify) {
    if (b.raw) {
      std::string_view raw = b.raw->str();
      if (raw.size() > 2 && cfg.target < EsVersion::Es2021 && contains(raw, '_'))
        wr.write_str_lit(b.span, without_underscores(raw));
      else
        wr.write_str_lit(b.span, raw);
      return;
    }
    wr.write_lit(b.span, b.value->to_string(10));
    wr.write_lit(b.span, "n");
    return;
  }
  std::string dec = b.value->to_string(10);
  size_t digits = dec.size() - (dec[0] == '-' ? 1 : 0);
  // From 17 decimal digits on, hexadecimal is never longer even with its "0x". 10^16 has 17
  // decimal digits but 14 hexadecimal ones, so it takes 16 characters instead of 17.
  if (digits >= 17) {
    std::string hex = b.value->to_string(16);
    bool neg = hex[0] == '-';
    // The sign has to go before the prefix: "-ff" becomes "-0xff". The append then starts after
    // the sign.
    std::string text = neg ? "-0x" : "0x";
    text.append(hex, neg ? 1 : 0, std::string::npos);
    wr.write_lit(b.span, text);
  } else {
    wr.write_lit(b.span, dec);
  }
  wr.write_lit(b.span, "n");
}

// Prints the template of a tagged call. The tag function can see the raw text of each piece, so
// the pieces are written exactly as stored, in minified output too. Plain templates go through
// emit_tpl_lit instead.
void Emitter::emit_tpl(const Tpl& t) {
  leading(t.span.lo);
  mark_lo(t.span);
  punct("`");
  // Text pieces and expressions alternate, beginning and ending with text, so there must be one
  // more piece than expressions. For `a${b}c` the three steps print quasis[0], exprs[0] and
  // quasis[1].
  uint32_t steps = t.quasis.size() + t.exprs.size();
  for (uint32_t i = 0; i < steps; ++i) {
    if (i % 2 == 0) {
      const TplElement& q = t.quasis[i / 2];
      mark_lo(q.span);
      wr.write_str_lit({}, q.raw.str());
      mark_hi(q.span);
    } else {
      punct("${");
      emit_expr(*t.exprs[(i - 1) / 2]);
      // Comments between the expression and its `}` are pending below the start of the next text
      // piece. They must be printed now, since after the `}` they would become part of the string.
      if (i + 1 < steps) flush_below(t.quasis[(i + 1) / 2].span.lo.value);
      punct("}");
    }
  }
  punct("`");
  mark_hi(t.span);
}

// Prints a piece of an untagged template, where only the resulting string matters, so the spelling
// may change. `keep_raw` keeps the raw text in minified output, unless ascii_only asks for
// escapes.
void Emitter::emit_tpl_element(const TplElement& e, bool keep_raw) {
  mark_lo(e.span);
  std::string_view raw = e.raw.str();
  std::string normalized;
  // The language itself turns a carriage return, alone or before a line feed, into one line feed
  // in a template. Doing it here first leaves the string unchanged: "a\r\nb" becomes "a\nb".
  if (contains(raw, '\r')) {
    normalized.reserve(raw.size());
    for (size_t i = 0; i < raw.size(); ++i) {
      if (raw[i] == '\r') {
        normalized += '\n';
        if (i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
      } else {
        normalized += raw[i];
      }
    }
    raw = normalized;
  }
  if ((!cfg.minify || keep_raw) && (!cfg.ascii_only || is_ascii(e.raw.str())))
    wr.write_str_lit({}, raw);
  else
    wr.write_str_lit({}, escape_template_raw(raw, cfg.ascii_only));
  mark_hi(e.span);
}

// The order matters: comments and a held ";" are written before the position is marked. If the ";"
// came out after the mark, the name would stand one column to the right of where the source map
// puts it.
void Emitter::emit_ident_text(BytePos start, Atom sym, bool optional) {
  leading(start);
  commit();
  mark(start);
  std::string_view text = sym.str();
  if (sym.has_backslash() && !wr.can_ignore_invalid_unicodes() &&
      collapse_backslash_nul(text, scratch_))
    text = scratch_;
  // A second buffer is needed because `text` may already point into scratch_, and the escaper
  // would then overwrite the text it is reading.
  if (cfg.ascii_only && escape_ident_ascii_only(text, false, cfg.target, scratch2_))
    text = scratch2_;
  wr.write_symbol({}, text);
  if (optional) punct("?");
}

// ---------------------------------------------------------------- word tests

bool pat_starts_with_word_char(const Pat& p) {
  // The word tests judge from the tree alone whether a node's text begins or ends with a character
  // that would merge with a neighbouring keyword. Array, object and rest patterns begin with
  // punctuation and give false.
  switch (p.kind()) {
    case Pat::Kind::Assign:
      return pat_starts_with_word_char(*p.as_assign().left);
    case Pat::Kind::Ident:
      return true;
    case Pat::Kind::Invalid:
      return true;
    case Pat::Kind::Expr:
      return starts_with_word_char(*p.as_expr());
    default:
      return false;
  }
}

// The same question for the left side of an assignment. Targets that wrap another expression pass
// it on to their first operand, so `a.b = 1` asks about `a`.
static bool simple_target_starts_with_word_char(const SimpleAssignTarget& t) {
  switch (t.kind()) {
    case SimpleAssignTarget::Kind::Ident:
      return true;
    case SimpleAssignTarget::Kind::Member:
      return starts_with_word_char(*t.as_member().obj);
    case SimpleAssignTarget::Kind::SuperProp:
      return true;
    case SimpleAssignTarget::Kind::Paren:
      return false;
    case SimpleAssignTarget::Kind::OptChain: {
      const OptChainBase& b = *t.as_opt_chain().base;
      return starts_with_word_char(b.is_member() ? *b.as_member().obj : *b.as_call().callee);
    }
    case SimpleAssignTarget::Kind::TsAs:
      return starts_with_word_char(*t.as_ts_as().expr);
    case SimpleAssignTarget::Kind::TsSatisfies:
      return starts_with_word_char(*t.as_ts_satisfies().expr);
    case SimpleAssignTarget::Kind::TsNonNull:
      return starts_with_word_char(*t.as_ts_non_null().expr);
    case SimpleAssignTarget::Kind::TsInstantiation:
      return starts_with_word_char(*t.as_ts_instantiation().expr);
    case SimpleAssignTarget::Kind::TsTypeAssertion:
      return true;
    case SimpleAssignTarget::Kind::Invalid:
      return false;
  }
  return false;
}

// Follows the first operand until a node kind settles the answer: `a.b + c` leads to `a` and gives
// true, `[1].x` leads to an array and gives false. A wrong false would join words, as in
// `returna`, while a wrong true costs only one space. The loop uses no stack, however long the
// chain.
bool starts_with_word_char(const Expr& start) {
  const Expr* e = &start;
  while (true) {
    switch (e->kind()) {
      case Expr::Kind::This:
      case Expr::Kind::Fn:
      case Expr::Kind::SuperProp:
      case Expr::Kind::New:
      case Expr::Kind::Ident:
      case Expr::Kind::Class:
      case Expr::Kind::Yield:
      case Expr::Kind::MetaProp:
      case Expr::Kind::Await:
      case Expr::Kind::JSXMember:
      case Expr::Kind::JSXNamespacedName:
      case Expr::Kind::Invalid:
        return true;
      case Expr::Kind::Array:
      case Expr::Kind::Object:
      case Expr::Kind::Tpl:
      case Expr::Kind::Paren:
      case Expr::Kind::JSXEmpty:
      case Expr::Kind::JSXElement:
      case Expr::Kind::JSXFragment:
      case Expr::Kind::TsTypeAssertion:
      case Expr::Kind::PrivateName:
        return false;
      case Expr::Kind::Unary: {
        UnaryOp o = e->as_unary().op;
        // The other unary operators are punctuation, so `return-a` needs no space but `return
        // typeof a` does.
        return o == UnaryOp::TypeOf || o == UnaryOp::Void || o == UnaryOp::Delete;
      }
      case Expr::Kind::Update:
        if (e->as_update().prefix) return false;
        e = &*e->as_update().arg;
        break;
      case Expr::Kind::Lit: {
        // Strings begin with a quote and regular expressions with a slash. Booleans, null and
        // numbers run into a word before them.
        Lit::Kind k = e->as_lit().kind();
        return k == Lit::Kind::Bool || k == Lit::Kind::Null || k == Lit::Kind::Num ||
               k == Lit::Kind::BigInt;
      }
      case Expr::Kind::Bin:
        e = &*e->as_bin().left;
        break;
      case Expr::Kind::Cond:
        e = &*e->as_cond().test;
        break;
      case Expr::Kind::Member:
        e = &*e->as_member().obj;
        break;
      case Expr::Kind::TaggedTpl:
        e = &*e->as_tagged_tpl().tag;
        break;
      case Expr::Kind::TsConstAssertion:
        e = &*e->as_ts_const_assertion().expr;
        break;
      case Expr::Kind::TsNonNull:
        e = &*e->as_ts_non_null().expr;
        break;
      case Expr::Kind::TsAs:
        e = &*e->as_ts_as().expr;
        break;
      case Expr::Kind::TsInstantiation:
        e = &*e->as_ts_instantiation().expr;
        break;
      case Expr::Kind::TsSatisfies:
        e = &*e->as_ts_satisfies().expr;
        break;
      case Expr::Kind::Call: {
        const Callee& c = e->as_call().callee;
        if (!c.is_expr()) return true;
        e = &*c.as_expr();
        break;
      }
      case Expr::Kind::Seq:
        if (e->as_seq().exprs.empty()) return false;
        e = &*e->as_seq().exprs[0];
        break;
      case Expr::Kind::OptChain: {
        const OptChainBase& b = *e->as_opt_chain().base;
        e = b.is_member() ? &*b.as_member().obj : &*b.as_call().callee;
        break;
      }
      case Expr::Kind::Arrow: {
        const ArrowExpr& a = e->as_arrow();
        // An arrow with one parameter may print it without parentheses when minified, so the
        // parameter decides. With none or several the text begins with "(".
        if (a.is_async) return true;
        if (a.params.size() == 1) return pat_starts_with_word_char(a.params[0]);
        return false;
      }
      case Expr::Kind::Assign: {
        const AssignTarget& t = e->as_assign().left;
        if (t.is_pat()) return false;
        return simple_target_starts_with_word_char(t.as_simple());
      }
    }
  }
}

// Only a rough test: kinds that surely end in a bracket or quote give false, and the rest give
// true even if some end in punctuation. Literals other than strings count as words, since the
// flags of `/a/g` would run into a following `in`.
static bool expr_ends_with_word_char(const Expr& e) {
  switch (e.kind()) {
    case Expr::Kind::Array:
    case Expr::Kind::Object:
    case Expr::Kind::Paren:
      return false;
    case Expr::Kind::Member:
      return !e.as_member().prop.is_computed();
    case Expr::Kind::Lit:
      return !e.as_lit().is_str();
    default:
      return true;
  }
}

static bool pat_ends_with_word_char(const Pat& p) {
  switch (p.kind()) {
    case Pat::Kind::Rest:
      return pat_ends_with_word_char(*p.as_rest().arg);
    case Pat::Kind::Array:
    case Pat::Kind::Object:
      return false;
    case Pat::Kind::Assign:
      return expr_ends_with_word_char(*p.as_assign().right);
    case Pat::Kind::Expr:
      return expr_ends_with_word_char(*p.as_expr());
    default:
      return true;
  }
}

// Only the end of the last declarator touches what follows: its initializer if it has one, else
// its name. `var a=[]` can be followed directly by `of`, but `var a` cannot.
static bool decls_end_with_word_char(const Vec<VarDeclarator>& decls) {
  if (decls.empty()) return true;
  const VarDeclarator& last = decls.back();
  if (last.init) return expr_ends_with_word_char(**last.init);
  return pat_ends_with_word_char(last.name);
}

static bool ends_with_word_char(const ForHead& h) {
  switch (h.kind()) {
    case ForHead::Kind::VarDecl:
      return decls_end_with_word_char(h.as_var_decl()->decls);
    case ForHead::Kind::UsingDecl:
      return decls_end_with_word_char(h.as_using_decl()->decls);
    case ForHead::Kind::Pat:
      return pat_ends_with_word_char(*h.as_pat());
  }
  return true;
}

// Used after `else` and `do`. A block or an empty statement begins with punctuation, so `else{`
// and `do;` can be written without a space.
static bool stmt_starts_with_word_char(const Stmt& s) {
  switch (s.kind()) {
    case Stmt::Kind::Block:
    case Stmt::Kind::Empty:
      return false;
    case Stmt::Kind::Expr:
      return starts_with_word_char(*s.as_expr().expr);
    default:
      return true;
  }
}

// signbit is also true for -0.0, which a comparison with zero would miss.
static bool num_has_sign_bit(const Expr& e) {
  return e.is_lit() && e.as_lit().is_num() && std::signbit(e.as_lit().as_num().value);
}

// Minified operators must not merge: `- -a` and `- --a` written without the space would read as a
// decrement, and `+ +a` as an increment. A number literal with a negative value counts too, as its
// text begins with a minus sign.
static bool needs_space_before_operand(const UnaryExpr& u) {
  const Expr& a = *u.arg;
  switch (u.op) {
    case UnaryOp::TypeOf:
    case UnaryOp::Void:
    case UnaryOp::Delete:
      return starts_with_word_char(a);
    case UnaryOp::Minus:
      return (a.is_unary() && a.as_unary().op == UnaryOp::Minus) ||
             (a.is_update() && a.as_update().prefix && a.as_update().op == UpdateOp::MinusMinus) ||
             num_has_sign_bit(a);
    case UnaryOp::Plus:
      return (a.is_unary() && a.as_unary().op == UnaryOp::Plus) ||
             (a.is_update() && a.as_update().prefix && a.as_update().op == UpdateOp::PlusPlus);
    default:
      return false;
  }
}

// The expression whose text begins the given expression's text, and the
// expression it is the first operand of.
static const Expr* leftmost_operand(const Expr* e, const Expr** parent = nullptr) {
  // `parent` trails one step behind and stays null if `e` is its own first operand. For `let[0].x`
  // the walk goes from the access of `x` to `let[0]` and then to `let`, with `let[0]` as parent.
  // Assignments are not followed; set_paren_word deals with them itself.
  for (const Expr* prev = nullptr;;) {
    if (parent) *parent = prev;
    prev = e;
    switch (e->kind()) {
      case Expr::Kind::Bin:
        e = &*e->as_bin().left;
        break;
      case Expr::Kind::Member:
        e = &*e->as_member().obj;
        break;
      case Expr::Kind::Cond:
        e = &*e->as_cond().test;
        break;
      case Expr::Kind::Call:
        if (!e->as_call().callee.is_expr()) return e;
        e = &*e->as_call().callee.as_expr();
        break;
      case Expr::Kind::Seq:
        if (e->as_seq().exprs.empty()) return e;
        e = &*e->as_seq().exprs[0];
        break;
      case Expr::Kind::Update:
        if (e->as_update().prefix) return e;
        e = &*e->as_update().arg;
        break;
      case Expr::Kind::TaggedTpl:
        e = &*e->as_tagged_tpl().tag;
        break;
      case Expr::Kind::OptChain: {
        const OptChainBase& b = *e->as_opt_chain().base;
        e = b.is_member() ? &*b.as_member().obj : &*b.as_call().callee;
        break;
      }
      case Expr::Kind::TsAs:
        e = &*e->as_ts_as().expr;
        break;
      case Expr::Kind::TsSatisfies:
        e = &*e->as_ts_satisfies().expr;
        break;
      case Expr::Kind::TsNonNull:
        e = &*e->as_ts_non_null().expr;
        break;
      case Expr::Kind::TsConstAssertion:
        e = &*e->as_ts_const_assertion().expr;
        break;
      case Expr::Kind::TsInstantiation:
        e = &*e->as_ts_instantiation().expr;
        break;
      default:
        return e;
    }
  }
}

// Prints the name chosen by set_paren_word as `(name)`. The mark is cleared first, so it serves
// only once.
void Emitter::emit_paren_ident(const Ident& i) {
  paren_ident_ = nullptr;
  punct("(");
  emit_ident_text(i.span.lo, i.sym, false);
  punct(")");
  if (i.optional) punct("?");
}

// A name `let` that begins an expression statement or a for head would start
// a declaration (`let [a] = ...`), a name `async` alone before `of` an arrow.
void Emitter::set_paren_word(const Expr& e, bool in_for_of) {
  const Expr* parent = nullptr;
  const Expr* first = leftmost_operand(&e, &parent);
  // True when the first operand is directly followed by `[`. `let[0].x` at the start of a
  // statement would read as a declaration, but `let.x` would not.
  bool bracket = parent && parent->is_member() && parent->as_member().prop.is_computed();
  // An assignment begins with its target: `let[0] = 1`.
  if (first->is_assign() && first->as_assign().left.is_simple()) {
    const MemberExpr* m = first->as_assign().left.as_simple().get_member();
    if (!m) return;
    first = leftmost_operand(&*m->obj, &parent);
    // Without a parent the object of the target is the name itself, so the target's own property
    // decides, as in `let[0] = 1`. In `let[0].x = 1` the name lies deeper and its parent decides.
    bracket = parent ? parent->is_member() && parent->as_member().prop.is_computed()
                     : m->prop.is_computed();
  }
  // Whoever calls this must set paren_ident_ back to null once the expression or head is printed,
  // because the pointer is only meant for that stretch of text.
  if (!first->is_ident()) return;
  std::string_view sym = first->as_ident().sym.str();
  if ((sym == "let" && (in_for_of || bracket)) || (in_for_of && sym == "async" && first == &e))
    paren_ident_ = &first->as_ident();
}

// A for head can hold its name as a binding pattern or as an expression. Declarations have no
// pattern here and need no parentheses.
void Emitter::set_paren_word(const ForHead& h, bool of) {
  const Pat* p = h.get_pat() ? &**h.get_pat() : nullptr;
  if (!p) return;
  if (const BindingIdent* b = p->get_ident()) {
    std::string_view sym = b->id.sym.str();
    if (of && (sym == "let" || sym == "async")) paren_ident_ = &b->id;
  } else if (const Box<Expr>* e = p->get_expr()) {
    set_paren_word(**e, of);
  }
}

static bool needs_space_after_bin_op(const Expr& right, BinaryOp op) {
  // "a / /b/" written without the space opens a line comment.
  const Expr* first = leftmost_operand(&right);
  if (op == BinaryOp::Div && first->is_lit() && first->as_lit().is_regex()) return true;
  // "a < <b/>" or "a < <T>b" written without the space reads "<<".
  if ((op == BinaryOp::Lt || op == BinaryOp::LShift) &&
      (first->is_jsx_element() || first->is_jsx_fragment() || first->is_ts_type_assertion()))
    return true;
  // Follows only binary operators, unlike the walk above: in `a - -b * c` the right side is a
  // product that begins with `-b`, so the two minus signs would still touch.
  const Expr* e = &right;
  while (e->is_bin()) e = &*e->as_bin().left;
  if (num_has_sign_bit(*e) && op == BinaryOp::Sub) return true;
  if (e->is_update() && e->as_update().prefix) {
    UpdateOp u = e->as_update().op;
    return (op == BinaryOp::Sub && u == UpdateOp::MinusMinus) ||
           (op == BinaryOp::Add && u == UpdateOp::PlusPlus);
  }
  if (e->is_unary()) {
    const UnaryExpr& u = e->as_unary();
    if (u.op == UnaryOp::Minus) return op == BinaryOp::Sub;
    if (u.op == UnaryOp::Plus) return op == BinaryOp::Add;
    // `a<!--b` contains `<!--`, which starts a comment in scripts. With the space it reads as a
    // less-than, a not and a decrement.
    if (u.op == UnaryOp::Bang && u.arg->is_update() &&
        u.arg->as_update().op == UpdateOp::MinusMinus)
      return op == BinaryOp::Lt || op == BinaryOp::LShift;
  }
  return false;
}

// ---------------------------------------------------------------- expressions

void Emitter::emit_expr(const Expr& e) {
  // Prints comments after the expression here, once for each kind, so the cases in emit_expr_inner
  // only look after the leading ones. The stack check comes first because the nesting of the
  // source has no limit.
  auto span_guard = trace("emit_expr");
  ensure_sufficient_stack([&] { emit_expr_inner(e); });
  if (comments) trailing(span_of(e).hi);
}

// Used where the expression is called, accessed or used as a tag. A `new` there must keep its
// `()`: `new a().b` and `new a.b` mean different things. This path bypasses emit_expr, so
// emit_new_expr prints the trailing comments itself.
void Emitter::emit_expr_maybe_new(const Expr& e) {
  if (e.is_new())
    ensure_sufficient_stack([&] { emit_new_expr(e.as_new(), false); });
  else
    emit_expr(e);
}

// Picks the printer for each kind of expression. Precedence is not checked: apart from special
// cases such as a comma expression in a class field, the tree must already contain the parenthesis
// nodes its text needs, or the output would parse as another tree.
void Emitter::emit_expr_inner(const Expr& e) {
  switch (e.kind()) {
    case Expr::Kind::This: {
      const ThisExpr& t = e.as_this();
      leading(t.span.lo);
      wr.write_keyword(t.span, "this");
      return;
    }
    case Expr::Kind::Array: {
      const ArrayLit& a = e.as_array();
      leading(a.span.lo);
      mark_lo(a.span);
      punct("[");
      uint32_t format =
          lf::BreakLinesNonEmpty | lf::CommaSeparated | lf::IndentItems | lf::SpaceBetweenItems;
      // The last comma of an array adds no element. For an `a` followed by a hole, `[a,]` would
      // have length 1, so a further comma is needed to give `[a,,]` with length 2.
      if (!a.elems.empty() && !a.elems.back()) format |= lf::AlwaysTrailingComma;
      emit_list(
          a.span, &a.elems, format,
          [&](const Option<ExprOrSpread>& el) {
            if (el) emit_expr_or_spread(*el);
          },
          [](const Option<ExprOrSpread>& el) { return el ? span_of(*el).hi : BytePos(); });
      flush_inside(a.span);
      punct("]");
      mark_hi(a.span);
      return;
    }
    case Expr::Kind::Object:
      return emit_object_lit(e.as_object());
    case Expr::Kind::Fn:
      return emit_fn_expr(e.as_fn());
    case Expr::Kind::Unary:
      return emit_unary(e.as_unary());
    case Expr::Kind::Update: {
      const UpdateExpr& u = e.as_update();
      leading(u.span.lo);
      mark_lo(u.span);
      std::string_view o = u.op == UpdateOp::PlusPlus ? "++" : "--";
      if (u.prefix) {
        op(o);
        emit_expr(*u.arg);
      } else {
        emit_expr(*u.arg);
        op(o);
      }
      return;
    }
    case Expr::Kind::Bin:
      return emit_bin(e.as_bin());
    case Expr::Kind::Assign: {
      const AssignExpr& a = e.as_assign();
      leading(a.span.lo);
      emit_assign_target(a.left);
      // `a! = b` must not print as `a!=b`.
      if (a.left.is_simple() && a.left.as_simple().is_ts_non_null() && a.op == AssignOp::Assign)
        hard_space();
      else
        soft_space();
      op(as_str(a.op));
      soft_space();
      emit_expr(*a.right);
      return;
    }
    case Expr::Kind::Member:
      return emit_member_expr(e.as_member());
    case Expr::Kind::SuperProp:
      return emit_super_prop_expr(e.as_super_prop());
    case Expr::Kind::Cond: {
      const CondExpr& c = e.as_cond();
      leading(c.span.lo);
      mark_lo(c.span);
      emit_expr(*c.test);
      soft_space();
      punct("?");
      soft_space();
      emit_expr(*c.cons);
      soft_space();
      punct(":");
      soft_space();
      emit_expr(*c.alt);
      return;
    }
    case Expr::Kind::Call: {
      const CallExpr& c = e.as_call();
      commit();
      leading(c.span.lo);
      mark_lo(c.span);
      emit_callee(c.callee);
      if (c.type_args) emit_ts_type_param_instantiation(**c.type_args);
      punct("(");
      emit_call_args(&c.args, lf::CommaSeparated | lf::SpaceBetweenItems);
      flush_inside(c.span);
      punct(")");
      return;
    }
    case Expr::Kind::New:
      return emit_new_expr(e.as_new(), true);
    case Expr::Kind::Seq: {
      const SeqExpr& s = e.as_seq();
      leading(s.span.lo);
      mark_lo(s.span);
      bool first = true;
      for (const Box<Expr>& x : s.exprs) {
        if (!first) {
          punct(",");
          soft_space();
        }
        first = false;
        emit_expr(*x);
      }
      return;
    }
    case Expr::Kind::Ident:
      return emit_ident(e.as_ident());
    case Expr::Kind::Lit:
      return emit_lit(e.as_lit());
    case Expr::Kind::Tpl:
      return emit_tpl_lit(e.as_tpl());
    case Expr::Kind::TaggedTpl: {
      const TaggedTpl& t = e.as_tagged_tpl();
      leading(t.span.lo);
      mark_lo(t.span);
      emit_expr_maybe_new(*t.tag);
      if (t.type_params) emit_ts_type_param_instantiation(**t.type_params);
      emit_tpl(*t.tpl);
      mark_hi(t.span);
      return;
    }
    case Expr::Kind::Arrow:
      return emit_arrow(e.as_arrow());
    case Expr::Kind::Class:
      return emit_class_expr(e.as_class());
    case Expr::Kind::Yield:
      return emit_yield(e.as_yield());
    case Expr::Kind::MetaProp: {
      const MetaPropExpr& m = e.as_meta_prop();
      leading(m.span.lo);
      mark_lo(m.span);
      bool is_new = m.kind == MetaPropKind::NewTarget;
      kw(is_new ? "new" : "import");
      punct(".");
      std::string_view prop = is_new ? "target" : "meta";
      // Finds the start of the property by counting back from the end: for `import.meta` ending at
      // 20, `meta` is marked at 16. The test keeps spans shorter than the word from wrapping below
      // zero.
      if (m.span.hi.value > prop.size()) mark(m.span.hi - static_cast<uint32_t>(prop.size()));
      kw(prop);
      return;
    }
    case Expr::Kind::Await: {
      const AwaitExpr& a = e.as_await();
      leading(a.span.lo);
      mark_lo(a.span);
      kw("await");
      hard_space();
      emit_expr(*a.arg);
      return;
    }
    case Expr::Kind::Paren:
      return emit_paren_expr(e.as_paren());
    case Expr::Kind::JSXMember:
      return emit_jsx_member_expr(e.as_jsx_member());
    case Expr::Kind::JSXNamespacedName:
      return emit_jsx_namespaced_name(e.as_jsx_namespaced_name());
    case Expr::Kind::JSXEmpty:
      return;
    case Expr::Kind::JSXElement:
      return emit_jsx_element(*e.as_jsx_element());
    case Expr::Kind::JSXFragment:
      return emit_jsx_fragment(e.as_jsx_fragment());
    case Expr::Kind::TsTypeAssertion:
      return emit_ts_type_assertion(e.as_ts_type_assertion());
    case Expr::Kind::TsConstAssertion:
      return emit_ts_const_assertion(e.as_ts_const_assertion());
    case Expr::Kind::TsNonNull:
      return emit_ts_non_null_expr(e.as_ts_non_null());
    case Expr::Kind::TsAs:
      return emit_ts_as_expr(e.as_ts_as());
    case Expr::Kind::TsInstantiation:
      return emit_ts_instantiation(e.as_ts_instantiation());
    case Expr::Kind::TsSatisfies:
      return emit_ts_satisfies_expr(e.as_ts_satisfies());
    case Expr::Kind::PrivateName:
      return emit_private_name(e.as_private_name());
    case Expr::Kind::OptChain:
      return emit_opt_chain(e.as_opt_chain());
    case Expr::Kind::Invalid:
      return emit_invalid(e.as_invalid().span);
  }
}

void Emitter::emit_unary(const UnaryExpr& u) {
  leading(u.span.lo);
  mark_lo(u.span);
  bool keyword = u.op == UnaryOp::TypeOf || u.op == UnaryOp::Void || u.op == UnaryOp::Delete;
  if (keyword)
    kw(as_str(u.op));
  else
    punct(as_str(u.op));
  // The required space comes first. A keyword that does not need one gets it only in readable
  // output: `typeof []` there, `typeof[]` minified.
  if (needs_space_before_operand(u))
    hard_space();
  else if (keyword)
    soft_space();
  emit_expr(*u.arg);
}

// A long sum nests to the left, `a+b+c` being `(a+b)+c`, so recursion would go one level deeper
// for each operator. The loop collects the nodes from the outermost to the innermost instead,
// prints the innermost left operand, and then adds an operator and right side for each node on the
// way back. Only the outermost node marks a start.
void Emitter::emit_bin(const BinExpr& outer) {
  leading(outer.span.lo);
  mark_lo(outer.span);
  absl::InlinedVector<const BinExpr*, 16> chain;
  const BinExpr* b = &outer;
  while (true) {
    chain.push_back(b);
    if (!b->left->is_bin()) break;
    b = &b->left->as_bin();
  }
  emit_expr(*chain.back()->left);
  for (size_t i = chain.size(); i-- > 0;) emit_bin_op_and_right(*chain[i]);
}

// Whether the print of `e` ends in a non-null `!`.
static bool ends_with_non_null(const Expr& e) {
  // Follows the last operand, as that is the part that ends the text: both `b + a!` and `typeof
  // a!` end in the `!` of `a!`.
  const Expr* at = &e;
  for (;;) {
    if (at->is_bin())
      at = &*at->as_bin().right;
    else if (at->is_unary())
      at = &*at->as_unary().arg;
    else if (at->is_update() && at->as_update().prefix)
      at = &*at->as_update().arg;
    else if (at->is_await())
      at = &*at->as_await().arg;
    else if (at->is_ts_type_assertion())
      at = &*at->as_ts_type_assertion().expr;
    else
      break;
  }
  return at->is_ts_non_null();
}

// Writes everything after the left operand, which must already be printed. In minified output each
// space is decided by what the operator would touch on either side.
void Emitter::emit_bin_op_and_right(const BinExpr& b) {
  const Expr& l = *b.left;
  // A comment kept for the operator (one after a non-null `!` is kept for the next token) goes
  // before it; one kept after it (`in // c`) stays after it.
  flush_leading_below(span_of(*b.right).lo.value);
  bool word_op = b.op == BinaryOp::In || b.op == BinaryOp::InstanceOf;
  if (!cfg.minify) {
    hard_space();
  } else if (word_op) {
    // A bracket or quote before the operator already separates the word, as in `[a]in b` or `"x"in
    // o`.
    bool no_space = l.is_array() || l.is_object() || l.is_paren() ||
                    (l.is_member() && l.as_member().prop.is_computed()) ||
                    (l.is_lit() && l.as_lit().is_str());
    if (!no_space) hard_space();
  } else if (l.is_update() && !l.as_update().prefix && l.as_update().op == UpdateOp::MinusMinus &&
             (b.op == BinaryOp::Gt || b.op == BinaryOp::GtEq || b.op == BinaryOp::RShift ||
              b.op == BinaryOp::ZeroFillRShift)) {
    // `a-- >b` without the space would contain `-->`, which opens a comment in scripts when it is
    // the first thing on a line.
    hard_space();
  } else if (as_str(b.op).front() == '=' && ends_with_non_null(l)) {
    hard_space();  // `a! == b` is not `a !== b`
  }
  op(as_str(b.op));
  if (!cfg.minify) {
    hard_space();
  } else if (word_op) {
    if (starts_with_word_char(*b.right)) hard_space();
  } else if (needs_space_after_bin_op(*b.right, b.op) ||
             // "a / /* c */ b" written without the space opens a line comment.
             (b.op == BinaryOp::Div && comments &&
              comments->has_leading_comments(span_of(*b.right).lo))) {
    hard_space();
  }
  emit_expr(*b.right);
}

void Emitter::emit_callee(const Callee& c) {
  switch (c.kind()) {
    case Callee::Kind::Super:
      return wr.write_keyword(c.as_super().span, "super");
    case Callee::Kind::Import: {
      const Import& i = c.as_import();
      wr.write_keyword(i.span, "import");
      // A phase turns the call into `import.source(x)` or `import.defer(x)`.
      if (i.phase == ImportPhase::Source) {
        punct(".");
        kw("source");
      } else if (i.phase == ImportPhase::Defer) {
        punct(".");
        kw("defer");
      }
      return;
    }
    case Callee::Kind::Expr:
      return emit_expr_maybe_new(*c.as_expr());
  }
}

// Empty parentheses are dropped only in minified output and only when the caller knows that
// nothing following could bind to the callee. `new a` alone is fine, but in `new a().b` they have
// to stay.
void Emitter::emit_new_expr(const NewExpr& n, bool drop_empty_args) {
  commit();
  leading(n.span.lo);
  mark_lo(n.span);
  kw("new");
  word_space_before(*n.callee);
  // An inner `new` keeps its `()`: `new new a()()` would give the outer one's
  // arguments to the inner.
  emit_expr_maybe_new(*n.callee);
  if (n.type_args) emit_ts_type_param_instantiation(**n.type_args);
  // `new A<T>` without `()` reads back as an instantiation expression.
  if (n.args && !(n.args->empty() && cfg.minify && drop_empty_args && !n.type_args)) {
    punct("(");
    emit_call_args(&*n.args, lf::CommaSeparated | lf::SpaceBetweenItems | lf::SkipIfAbsent);
    flush_inside(n.span);
    punct(")");
  }
  // Callers that pass false do not come through emit_expr, so the comments after the expression
  // are printed here.
  if (!drop_empty_args && comments) trailing(n.span.hi);
}

void Emitter::emit_call_args(const Vec<ExprOrSpread>* args, uint32_t format) {
  emit_list(
      Span(), args, format, [&](const ExprOrSpread& a) { emit_expr_or_spread(a); },
      [](const ExprOrSpread& a) { return span_of(a).hi; });
}

void Emitter::emit_expr_or_spread(const ExprOrSpread& e) {
  if (comments) leading(span_of(e).lo);
  if (e.spread) wr.write_punct({}, "...");
  emit_expr(*e.expr);
}

// Prints `.name`, `.#name` or `[expr]`. The dot positions are derived from the name: if it starts
// at 10, its dot is expected at 9 and, with `second_dot`, the one before at 8. Comments keyed
// there are printed ahead of the dot they precede.
void Emitter::emit_member_prop(const MemberProp& p, bool second_dot, bool dot_comments) {
  switch (p.kind()) {
    case MemberProp::Kind::Ident:
    case MemberProp::Kind::PrivateName: {
      BytePos start = p.is_ident() ? p.as_ident().span.lo : p.as_private_name().span.lo;
      // Comments before a dot that stands right before the name; a flush
      // here would also take those after a dot that ends a line.
      if (second_dot) {
        if (dot_comments && start.value >= 2) leading_if_any(start - 2);
        punct(".");
      }
      if (dot_comments && start.value != 0) leading_if_any(start - 1);
      punct(".");
      if (p.is_ident())
        emit_ident_name(p.as_ident());
      else
        emit_private_name(p.as_private_name());
      return;
    }
    case MemberProp::Kind::Computed: {
      const ComputedPropName& c = p.as_computed();
      mark_lo(c.span);
      punct("[");
      emit_expr(*c.expr);
      flush_inside(c.span);
      punct("]");
      mark_hi(c.span);
      return;
    }
  }
}

void Emitter::emit_member_expr(const MemberExpr& m) {
  leading(m.span.lo);
  mark_lo(m.span);
  const Expr& obj = *m.obj;
  if (obj.is_new()) {
    // The object of a member access keeps its `()`, otherwise the property would become part of
    // the constructor's name.
    emit_new_expr(obj.as_new(), false);
  } else if (obj.is_lit() && obj.as_lit().is_num()) {
    // The number's own dot goes before any comment: `1.//c\n.x`, not `1//c\n..x`.
    if (emit_number(obj.as_lit().as_num(), true) && !m.prop.is_computed()) punct(".");
    // The number was printed without emit_expr, so its trailing comments are still to be done.
    if (comments) trailing(span_of(obj).hi);
  } else {
    emit_expr(obj);
  }
  emit_member_prop(m.prop, false, true);
  mark_hi(m.span);
}

void Emitter::emit_super_prop_expr(const SuperPropExpr& s) {
  leading(s.span.lo);
  mark_lo(s.span);
  wr.write_keyword(s.obj.span, "super");
  if (s.prop.is_computed()) {
    const ComputedPropName& c = s.prop.as_computed();
    mark_lo(c.span);
    punct("[");
    emit_expr(*c.expr);
    flush_inside(c.span);
    punct("]");
    mark_hi(c.span);
  } else {
    const IdentName& i = s.prop.as_ident();
    if (i.span.lo.value != 0) leading(i.span.lo - 1);
    punct(".");
    emit_ident_name(i);
  }
}

void Emitter::emit_private_name(const PrivateName& p) {
  leading(p.span.lo);
  mark_lo(p.span);
  punct("#");
  // The name is passed without a position, since comments and mark were already handled at the
  // `#`.
  emit_ident_text(BytePos(), p.name, false);
  mark_hi(p.span);
}

void Emitter::emit_opt_chain(const OptChainExpr& o) {
  leading(o.span.lo);
  const OptChainBase& b = *o.base;
  if (b.is_member()) {
    const MemberExpr& m = b.as_member();
    emit_expr_maybe_new(*m.obj);
    // The optional mark belongs to this link of the chain only. `a?.b.c` has a plain dot at its
    // second link, `a?.[0]` has both the mark and the bracket, and a plain `[0]` needs no dot.
    if (o.optional)
      punct("?.");
    else if (!m.prop.is_computed())
      punct(".");
    switch (m.prop.kind()) {
      case MemberProp::Kind::Ident:
        emit_ident_name(m.prop.as_ident());
        break;
      case MemberProp::Kind::PrivateName:
        emit_private_name(m.prop.as_private_name());
        break;
      case MemberProp::Kind::Computed: {
        const ComputedPropName& c = m.prop.as_computed();
        mark_lo(c.span);
        punct("[");
        emit_expr(*c.expr);
        flush_inside(c.span);
        punct("]");
        mark_hi(c.span);
        break;
      }
    }
  } else {
    const OptCall& c = b.as_call();
    emit_expr_maybe_new(*c.callee);
    if (o.optional) punct("?.");
    if (c.type_args) emit_ts_type_param_instantiation(**c.type_args);
    punct("(");
    emit_call_args(&c.args, lf::CommaSeparated | lf::SpaceBetweenItems);
    flush_inside(c.span);
    punct(")");
  }
}

void Emitter::emit_paren_expr(const ParenExpr& p) {
  commit();
  leading(p.span.lo);
  mark_lo(p.span);
  punct("(");
  emit_expr(*p.expr);
  flush_inside(p.span);
  mark_hi_minus_one(p.span);
  punct(")");
}

void Emitter::emit_assign_target(const AssignTarget& t) {
  if (t.is_pat()) {
    const AssignTargetPat& p = t.as_pat();
    switch (p.kind()) {
      case AssignTargetPat::Kind::Array:
        return emit_array_pat(p.as_array());
      case AssignTargetPat::Kind::Object:
        return emit_object_pat(p.as_object());
      case AssignTargetPat::Kind::Invalid:
        return emit_invalid(p.as_invalid().span);
    }
    return;
  }
  emit_simple_assign_target(t.as_simple());
}

void Emitter::emit_simple_assign_target(const SimpleAssignTarget& t) {
  switch (t.kind()) {
    case SimpleAssignTarget::Kind::Ident:
      return emit_binding_ident(t.as_ident());
    case SimpleAssignTarget::Kind::Member:
      return emit_member_expr(t.as_member());
    case SimpleAssignTarget::Kind::SuperProp:
      return emit_super_prop_expr(t.as_super_prop());
    case SimpleAssignTarget::Kind::Paren:
      return emit_paren_expr(t.as_paren());
    case SimpleAssignTarget::Kind::OptChain:
      return emit_opt_chain(t.as_opt_chain());
    case SimpleAssignTarget::Kind::TsAs:
      return emit_ts_as_expr(t.as_ts_as());
    case SimpleAssignTarget::Kind::TsSatisfies:
      return emit_ts_satisfies_expr(t.as_ts_satisfies());
    case SimpleAssignTarget::Kind::TsNonNull:
      return emit_ts_non_null_expr(t.as_ts_non_null());
    case SimpleAssignTarget::Kind::TsTypeAssertion:
      return emit_ts_type_assertion(t.as_ts_type_assertion());
    case SimpleAssignTarget::Kind::TsInstantiation:
      return emit_ts_instantiation(t.as_ts_instantiation());
    case SimpleAssignTarget::Kind::Invalid:
      return emit_invalid(t.as_invalid().span);
  }
}

void Emitter::emit_arrow(const ArrowExpr& a) {
  leading(a.span.lo);
  mark_lo(a.span);
  // Only a bare name may lose its parentheses: `(x: T) =>`, `(x?) =>`,
  // `<T>(x) =>` and `(x): T =>` need them.
  bool single = a.params.size() == 1 && a.params[0].is_ident() &&
                !a.params[0].as_ident().type_ann && !a.params[0].as_ident().id.optional &&
                !a.type_params && !a.return_type;
  if (a.is_async) {
    kw("async");
    // `async a=>a` needs the space, `async(a)=>a` does not.
    if (!cfg.minify || single) hard_space();
  }
  if (a.is_generator) punct("*");
  bool parens = true;
  if (cfg.minify && single) {
    const BindingIdent& b = a.params[0].as_ident();
    // A comment after a bare parameter brings the parentheses back. A line comment there would
    // force a line break before `=>`, which the language forbids; inside the parentheses it is
    // allowed.
    parens = comments && trailing_filter_.maybe(b.id.span.hi) &&
             comments->has_trailing_comments(b.id.span.hi);
  }
  if (a.type_params) emit_ts_type_param_decl(**a.type_params, true);
  if (parens) punct("(");
  emit_list(
      a.span, &a.params, lf::CommaSeparated | lf::SpaceBetweenItems,
      [&](const Pat& p) { emit_pat(p); }, [](const Pat& p) { return span_of(p).hi; });
  if (parens) punct(")");
  if (a.return_type) {
    punct(":");
    soft_space();
    emit_ts_type_ann(**a.return_type);
    soft_space();
  }
  punct("=>");
  if (a.body->is_expr()) {
    wr.increase_indent();
    // An object literal as the body must come wrapped in a parenthesis node, as nothing is added
    // here and a bare `{` would open a function body.
    emit_expr(*a.body->as_expr());
    wr.decrease_indent();
  } else {
    emit_braced_block(a.body->as_block_stmt(), true);
  }
}

// Walks the pieces in the same alternating order as emit_tpl, but sends the text through
// emit_tpl_element, which may normalize and escape it because no tag function sees the raw form.
void Emitter::emit_tpl_lit(const Tpl& t) {
  leading(t.span.lo);
  mark_lo(t.span);
  punct("`");
  uint32_t steps = t.quasis.size() + t.exprs.size();
  for (uint32_t i = 0; i < steps; ++i) {
    if (i % 2 == 0) {
      emit_tpl_element(t.quasis[i / 2]);
    } else {
      punct("${");
      emit_expr(*t.exprs[(i - 1) / 2]);
      if (i + 1 < steps) flush_below(t.quasis[(i + 1) / 2].span.lo.value);
      punct("}");
    }
  }
  punct("`");
  mark_hi(t.span);
}

void Emitter::emit_yield(const YieldExpr& y) {
  leading(y.span.lo);
  mark_lo(y.span);
  kw("yield");
  if (y.delegate) op("*");
  if (!y.arg) return;
  const Expr& arg = **y.arg;
  // No line break may stand between `yield` and its argument, or the argument becomes a statement
  // of its own. If a comment would bring one, the parenthesis is opened before it.
  if (expr_has_leading_comment(arg) || line_break_comment_below(span_of(arg).lo)) {
    punct("(");
    emit_expr(arg);
    punct(")");
    return;
  }
  // After `yield*` the star separates the words, so `yield*a` needs no space, while `yield a`
  // does.
  if (!y.delegate && starts_with_word_char(arg))
    hard_space();
  else
    soft_space();
  emit_expr(arg);
}

// ---------------------------------------------------------------- objects

void Emitter::emit_object_lit(const ObjectLit& o) {
  leading(o.span.lo);
  mark_lo(o.span);
  punct("{");
  uint32_t compact =
      lf::CommaSeparated | lf::SpaceInsideBrackets | lf::SpaceBetweenItems | lf::NoSpaceWhenEmpty;
  // Readable output puts an object with properties, or with only a comment inside, on several
  // lines. An empty one stays `{}`, and minified output never breaks.
  bool multi = !cfg.minify && (!o.props.empty() || has_comment_before_close(o.span));
  uint32_t format = multi ? compact | lf::BreakLines | lf::IndentItems : compact;
  if (multi) wr.write_line();
  emit_list(
      o.span, &o.props, format,
      [&](const PropOrSpread& p) {
        if (p.is_spread())
          emit_spread_element(p.as_spread());
        else
          emit_prop(*p.as_prop());
      },
      [](const PropOrSpread& p) { return span_of(p).hi; });
  if (multi) wr.write_line();
  // Comments left before the closing brace must be printed while the output is still inside the
  // object.
  flush_inside(o.span);
  mark_hi_minus_one(o.span);
  punct("}");
}

static bool prop_name_is_word(const PropName& k) {
  // Numbers count as words: `get 1(){}` needs the space, while `get"a"(){}` and `get[a](){}` do
  // not.
  return !k.is_str() && !k.is_computed();
}

void Emitter::emit_prop(const Prop& p) {
  switch (p.kind()) {
    case Prop::Kind::Shorthand:
      return emit_ident(p.as_shorthand());
    case Prop::Kind::KeyValue: {
      const KeyValueProp& kv = p.as_key_value();
      Span ks = span_of(kv.key);
      Span vs = span_of(*kv.value);
      leading(ks.lo);
      // A key made by a transform may have no source position. The value's start is then marked in
      // its place, and a key whose value has none gets its end marked as well.
      if (!ks.is_dummy()) {
        mark_lo(ks);
        emit_prop_name(kv.key);
        if (vs.is_dummy()) mark_hi(ks);
      } else {
        emit_prop_name(kv.key);
      }
      punct(":");
      soft_space();
      if (ks.is_dummy() && !vs.is_dummy()) mark_lo(vs);
      emit_expr(*kv.value);
      return;
    }
    case Prop::Kind::Assign: {
      const AssignProp& a = p.as_assign();
      leading(a.span.lo);
      mark_lo(a.span);
      emit_ident(a.key);
      punct("=");
      emit_expr(*a.value);
      return;
    }
    case Prop::Kind::Getter:
    case Prop::Kind::Setter: {
      bool getter = p.is_getter();
      Span span = getter ? p.as_getter().span : p.as_setter().span;
      const PropName& key = getter ? p.as_getter().key : p.as_setter().key;
      leading(span.lo);
      mark_lo(span);
      kw(getter ? "get" : "set");
      if (!cfg.minify || prop_name_is_word(key)) hard_space();
      emit_prop_name(key);
      soft_space();
      punct("(");
      if (getter) {
        punct(")");
        // The tree keeps a getter's return type; TypeScript output keeps it.
        if (p.as_getter().type_ann) {
          punct(":");
          soft_space();
          emit_ts_type_ann(**p.as_getter().type_ann);
        }
        soft_space();
        if (p.as_getter().body) emit_block_stmt(*p.as_getter().body);
      } else {
        const SetterProp& s = p.as_setter();
        // TypeScript allows a typed `this` as a pseudo parameter, which has to come before the
        // real one.
        if (s.this_param) {
          emit_pat(*s.this_param);
          punct(",");
          soft_space();
        }
        emit_pat(*s.param);
        punct(")");
        if (s.body) emit_block_stmt(*s.body);
      }
      return;
    }
    case Prop::Kind::Method: {
      const MethodProp& m = p.as_method();
      const Function& f = *m.function;
      leading(f.span.lo);
      mark_lo(f.span);
      if (f.is_async) {
        kw("async");
        hard_space();
      }
      if (f.is_generator) punct("*");
      emit_prop_name(m.key);
      soft_space();
      emit_function_tail(f);
      return;
    }
  }
}

void Emitter::emit_prop_name(const PropName& p) {
  switch (p.kind()) {
    case PropName::Kind::Ident: {
      const IdentName& i = p.as_ident();
      // Without ascii_only the ordinary name printer does the work. The rest repeats the steps of
      // emit_ident_text in the same order, comments, held ";", mark and text, but asks the escaper
      // for the property-name form.
      if (!cfg.ascii_only) return emit_ident_name(i);
      leading(i.span.lo);
      commit();
      mark_lo(i.span);
      std::string_view text = i.sym.str();
      if (i.sym.has_backslash() && !wr.can_ignore_invalid_unicodes() &&
          collapse_backslash_nul(text, scratch_))
        text = scratch_;
      // As for identifiers, the second buffer is used because `text` may point into the first.
      if (escape_ident_ascii_only(text, true, cfg.target, scratch2_)) text = scratch2_;
      wr.write_symbol({}, text);
      return;
    }
    case PropName::Kind::Str:
      return emit_str_lit(p.as_str());
    case PropName::Kind::Num:
      return emit_num_lit(p.as_num());
    case PropName::Kind::BigInt:
      return emit_big_int(p.as_big_int());
    case PropName::Kind::Computed: {
      const ComputedPropName& c = p.as_computed();
      mark_lo(c.span);
      punct("[");
      emit_expr(*c.expr);
      flush_inside(c.span);
      punct("]");
      mark_hi(c.span);
      return;
    }
  }
}

void Emitter::emit_spread_element(const SpreadElement& s) {
  Span span = span_of(s);
  if (comments) leading(span.lo);
  mark_lo(span);
  punct("...");
  emit_expr(*s.expr);
  mark_hi(span);
}

// ---------------------------------------------------------------- JSX

void Emitter::emit_jsx_element(const JSXElement& e) {
  ensure_sufficient_stack([&] { emit_jsx_element_inner(e); });
}

void Emitter::emit_jsx_element_inner(const JSXElement& e) {
  emit_jsx_opening_element(e.opening);
  emit_jsx_children(e.span, e.children);
  if (e.closing) {
    punct("</");
    emit_jsx_element_name(e.closing->name);
    punct(">");
  }
}

void Emitter::emit_jsx_opening_element(const JSXOpeningElement& e) {
  punct("<");
  emit_jsx_element_name(e.name);
  if (e.type_args) emit_ts_type_param_instantiation(**e.type_args);
  if (!e.attrs.empty()) {
    // JSX attributes are separated by white space alone, so the space after the name and between
    // attributes stays in minified output.
    hard_space();
    bool first = true;
    for (const JSXAttrOrSpread& a : e.attrs) {
      if (!first) hard_space();
      first = false;
      if (a.is_spread_element()) {
        punct("{");
        emit_spread_element(a.as_spread_element());
        punct("}");
      } else {
        const JSXAttr& attr = a.as_jsx_attr();
        if (attr.name.is_ident())
          emit_ident_name(attr.name.as_ident());
        else
          emit_jsx_namespaced_name(attr.name.as_jsx_namespaced_name());
        if (attr.value) {
          punct("=");
          emit_jsx_attr_value(*attr.value);
        }
      }
      if (comments) emit_trailing_comments(span_of(a).hi, false);
    }
  }
  flush_inside(e.span);
  if (e.self_closing) punct("/");
  punct(">");
}

void Emitter::emit_jsx_element_name(const JSXElementName& n) {
  switch (n.kind()) {
    case JSXElementName::Kind::Ident:
      return emit_ident(n.as_ident());
    case JSXElementName::Kind::JSXMemberExpr:
      return emit_jsx_member_expr(n.as_jsx_member_expr());
    case JSXElementName::Kind::JSXNamespacedName:
      return emit_jsx_namespaced_name(n.as_jsx_namespaced_name());
  }
}

void Emitter::emit_jsx_member_expr(const JSXMemberExpr& m) {
  // `a.b.c` nests on its object side, so a long name recurses once for each dot and needs the
  // stack check.
  if (m.obj.is_jsx_member_expr())
    ensure_sufficient_stack([&] { emit_jsx_member_expr(*m.obj.as_jsx_member_expr()); });
  else
    emit_ident(m.obj.as_ident());
  punct(".");
  emit_ident_name(m.prop);
}

void Emitter::emit_jsx_namespaced_name(const JSXNamespacedName& n) {
  emit_ident_name(n.ns);
  punct(":");
  emit_ident_name(n.name);
}

void Emitter::emit_jsx_expr_container(const JSXExprContainer& c) {
  punct("{");
  if (c.expr.is_expr()) emit_expr(*c.expr.as_expr());
  flush_inside(c.span);
  punct("}");
}

void Emitter::emit_jsx_fragment(const JSXFragment& f) {
  punct("<>");
  emit_jsx_children(f.span, f.children);
  punct("</>");
}

// JSX attribute strings have entities but no escapes: written from the
// value, `&` must become an entity again.
void Emitter::emit_jsx_attr_str(const Str& s) {
  commit();
  leading(s.span.lo);
  mark_lo(s.span);
  // Readable output keeps the source spelling with its entities, provided ascii_only does not rule
  // it out.
  if (!cfg.minify && s.raw && (!cfg.ascii_only || is_ascii(s.raw->str()))) {
    wr.write_str_lit({}, s.raw->str());
    return;
  }
  std::string_view v = s.value.str();
  // Single quotes are used only if the value has a double quote and no single one. With both kinds
  // present, double quotes are taken and the inner ones become entities: a"b'c gives "a&quot;b'c".
  // So a quote to be replaced in the loop is always a double one.
  char quote =
      v.find('"') != std::string_view::npos && v.find('\'') == std::string_view::npos ? '\'' : '"';
  std::string t(1, quote);
  for (size_t i = 0; i < v.size();) {
    size_t at = i;
    size_t len = 0;
    char32_t c = decode_utf8(v, i, len);
    // A length of zero still moves on by one byte, so the loop ends on malformed input too.
    i += len ? len : 1;
    if (c == '&') {
      t += "&amp;";
    } else if (c == static_cast<char32_t>(quote)) {
      t += "&quot;";
    } else if (cfg.ascii_only && c >= 0x80) {
      t += "&#";
      // Written as a decimal reference, since JSX strings know no backslash escapes: é becomes
      // &#233;.
      t += std::to_string(static_cast<uint32_t>(c));
      t += ';';
    } else {
      t.append(v.substr(at, i - at));
    }
  }
  t += quote;
  wr.write_str_lit({}, t);
}

void Emitter::emit_jsx_attr_value(const JSXAttrValue& v) {
  switch (v.kind()) {
    case JSXAttrValue::Kind::Lit:
      if (v.as_lit().is_str()) return emit_jsx_attr_str(v.as_lit().as_str());
      return emit_lit(v.as_lit());
    case JSXAttrValue::Kind::JSXExprContainer:
      return emit_jsx_expr_container(v.as_jsx_expr_container());
    case JSXAttrValue::Kind::JSXElement:
      return emit_jsx_element(*v.as_jsx_element());
    case JSXAttrValue::Kind::JSXFragment:
      return emit_jsx_fragment(v.as_jsx_fragment());
  }
}

void Emitter::emit_jsx_children(Span parent, const Vec<JSXElementChild>& children) {
  (void)parent;
  for (const JSXElementChild& c : children) {
    switch (c.kind()) {
      case JSXElementChild::Kind::JSXText: {
        // The value is decoded text: "&lt;" in the source is "<" here.
        std::string buf;
        // `buf` has to live until the text is written, as the view may point into it.
        wr.write_str_lit(c.as_jsx_text().span,
                         jsx_text_for_print(c.as_jsx_text().value.str(), buf));
        break;
      }
      case JSXElementChild::Kind::JSXExprContainer:
        emit_jsx_expr_container(c.as_jsx_expr_container());
        break;
      case JSXElementChild::Kind::JSXSpreadChild:
        punct("{");
        punct("...");
        emit_expr(*c.as_jsx_spread_child().expr);
        flush_inside(c.as_jsx_spread_child().span);
        punct("}");
        break;
      case JSXElementChild::Kind::JSXElement:
        emit_jsx_element(*c.as_jsx_element());
        break;
      // Nested fragments recurse here directly, not through emit_expr.
      case JSXElementChild::Kind::JSXFragment:
        ensure_sufficient_stack([&] { emit_jsx_fragment(c.as_jsx_fragment()); });
        break;
    }
  }
}

// ---------------------------------------------------------------- statements

void Emitter::emit_stmt(const Stmt& s) {
  ensure_sufficient_stack([&] { emit_stmt_inner(s); });
  // A block ends without a line break or trailing comments, so that `else`, `while` or `finally`
  // can follow on the same line. The statements that need those comments ask for them themselves.
  if (s.is_block()) return;
  if (comments) trailing(span_of(s).hi);
  line();
}

// Minified, an empty statement of a list is dropped (its comments are not):
// keeping some and merging others made each print lose one more. Not in the
// directive prologue, where `;"use strict"` is no directive.
void Emitter::emit_list_stmt(const Stmt& s, bool& past_prologue) {
  bool drop = cfg.minify && s.is_empty() && past_prologue;
  // The prologue ends at the first statement that is neither empty nor a lone string literal. From
  // then on, minified `a;;b` loses its empty statement and prints as `a;b`.
  if (!s.is_empty() &&
      !(s.is_expr() && s.as_expr().expr->is_lit() && s.as_expr().expr->as_lit().is_str()))
    past_prologue = true;
  if (!drop) return emit_stmt(s);
  if (!comments) return;
  // The dropped statement is still a place in the source, and comments keyed to its two ends are
  // printed here.
  leading(s.as_empty().span.lo);
  trailing(s.as_empty().span.hi);
}

void Emitter::emit_stmt_list(Span parent, const Vec<Stmt>& stmts, uint32_t format) {
  // `prev` and `past_prologue` carry state from one item to the next through the callback, so the
  // items have to be visited once each and in order.
  bool past_prologue = false;
  BytePos prev;
  emit_list(
      parent, &stmts, format,
      [&](const Stmt& s) {
        skip_between(prev, span_of(s).lo);
        emit_list_stmt(s, past_prologue);
        prev = span_of(s).hi;
      },
      [](const Stmt& s) { return span_of(s).hi; });
}

void Emitter::emit_return_arg(const Expr& arg) {
  // A line break after `return` ends the statement, so `return // c` with the value on the next
  // line would return nothing, and after `throw` it is a syntax error. Opening a parenthesis
  // before the comment keeps the argument attached.
  if (expr_has_leading_comment(arg) || line_break_comment_below(span_of(arg).lo)) {
    punct("(");
    emit_expr(arg);
    punct(")");
  } else {
    word_space_before(arg);
    emit_expr(arg);
  }
}

void Emitter::emit_for_head(const ForHead& h) {
  switch (h.kind()) {
    case ForHead::Kind::VarDecl:
      return emit_var_decl(*h.as_var_decl());
    case ForHead::Kind::UsingDecl:
      return emit_using_decl(*h.as_using_decl());
    case ForHead::Kind::Pat:
      return emit_pat(*h.as_pat());
  }
}

void Emitter::emit_stmt_inner(const Stmt& s) {
  switch (s.kind()) {
    case Stmt::Kind::Block:
      return emit_block_stmt(s.as_block());
    case Stmt::Kind::Empty:
      leading(s.as_empty().span.lo);
      // Written as punctuation, not as a statement end. As the body of `while(a);` this ";" is the
      // statement itself, and one that is held back could be dropped before a `}`.
      punct(";");
      return;
    case Stmt::Kind::Debugger:
      commit();
      leading(s.as_debugger().span.lo);
      wr.write_keyword(s.as_debugger().span, "debugger");
      semi_of(s.as_debugger().span);
      return;
    case Stmt::Kind::With: {
      const WithStmt& w = s.as_with();
      commit();
      leading(w.span.lo);
      mark_lo(w.span);
      kw("with");
      soft_space();
      punct("(");
      emit_expr(*w.obj);
      punct(")");
      emit_stmt(*w.body);
      return;
    }
    case Stmt::Kind::Return: {
      const ReturnStmt& r = s.as_return();
      commit();
      leading(r.span.lo);
      mark_lo(r.span);
      kw("return");
      if (r.arg) emit_return_arg(**r.arg);
      semi_of(r.span);
      return;
    }
    case Stmt::Kind::Labeled: {
      const LabeledStmt& l = s.as_labeled();
      commit();
      leading(l.span.lo);
      emit_ident(l.label);
      punct(":");
      soft_space();
      emit_stmt(*l.body);
      return;
    }
    case Stmt::Kind::Break:
    case Stmt::Kind::Continue: {
      bool brk = s.is_break();
      Span span = brk ? s.as_break().span : s.as_continue().span;
      const Option<Ident>& label = brk ? s.as_break().label : s.as_continue().label;
      commit();
      leading(span.lo);
      mark_lo(span);
      kw(brk ? "break" : "continue");
      if (label) {
        // A line break after the keyword would end the statement.
        flush_below(label->span.lo.value);
        hard_space();
        emit_ident(*label);
      }
      semi_of(span);
      return;
    }
    case Stmt::Kind::If: {
      const IfStmt& i = s.as_if();
      leading(i.span.lo);
      commit();
      mark_lo(i.span);
      kw("if");
      soft_space();
      punct("(");
      emit_expr(*i.test);
      punct(")");
      soft_space();
      emit_stmt(*i.cons);
      if (i.alt) {
        if (i.cons->is_block()) {
          // "} // c" before "else" stays there.
          trailing(span_of(*i.cons).hi);
          space_unless_line_start();
        }
        // An `else` binds to the nearest `if`. A consequent that ends in an `if` without `else`
        // must therefore be a block in the tree, since no braces are added here.
        kw("else");
        if (stmt_starts_with_word_char(**i.alt))
          hard_space();
        else
          soft_space();
        emit_stmt(**i.alt);
      }
      return;
    }
    case Stmt::Kind::Switch: {
      const SwitchStmt& sw = s.as_switch();
      commit();
      leading(sw.span.lo);
      mark_lo(sw.span);
      kw("switch");
      punct("(");
      emit_expr(*sw.discriminant);
      punct(")");
      punct("{");
      emit_list(
          sw.span, &sw.cases, lf::BreakLines | lf::IndentItems,
          [&](const SwitchCase& c) { emit_switch_case(c); },
          [](const SwitchCase& c) { return c.span.hi; });
      flush_inside(sw.span);
      mark_hi_minus_one(sw.span);
      punct("}");
      return;
    }
    case Stmt::Kind::Throw: {
      const ThrowStmt& t = s.as_throw();
      leading(t.span.lo);
      mark_lo(t.span);
      kw("throw");
      emit_return_arg(*t.arg);
      semi_of(t.span);
      return;
    }
    case Stmt::Kind::Try: {
      auto span_guard = trace("emit_try_stmt");
      const TryStmt& t = *s.as_try();
      leading(t.span.lo);
      commit();
      mark_lo(t.span);
      kw("try");
      soft_space();
      emit_block_stmt(t.block);
      if (t.handler) {
        soft_space();
        emit_catch_clause(*t.handler);
      }
      if (t.finalizer) {
        // Comments after the previous block come out before `finally`; if one of them ended the
        // line, no further space is needed.
        trailing(t.handler ? t.handler->span.hi : t.block.span.hi);
        space_unless_line_start();
        kw("finally");
        emit_block_stmt(*t.finalizer);
      }
      return;
    }
    case Stmt::Kind::While: {
      const WhileStmt& w = s.as_while();
      commit();
      leading(w.span.lo);
      mark_lo(w.span);
      kw("while");
      punct("(");
      emit_expr(*w.test);
      punct(")");
      emit_stmt(*w.body);
      return;
    }
    case Stmt::Kind::DoWhile: {
      const DoWhileStmt& d = s.as_do_while();
      commit();
      leading(d.span.lo);
      mark_lo(d.span);
      kw("do");
      // `do a;while(b)` needs the space after `do`, `do{}while(b)` does not.
      if (stmt_starts_with_word_char(*d.body))
        hard_space();
      else
        soft_space();
      emit_stmt(*d.body);
      kw("while");
      soft_space();
      punct("(");
      emit_expr(*d.test);
      punct(")");
      // Since ES2015 a ";" is supplied after the closing parenthesis of do-while even on the same
      // line. Older targets do not promise this, so it is written out for them.
      if (cfg.target <= EsVersion::Es5) semi();
      mark_hi(d.span);
      return;
    }
    case Stmt::Kind::For: {
      const ForStmt& f = s.as_for();
      commit();
      leading(f.span.lo);
      mark_lo(f.span);
      kw("for");
      punct("(");
      if (f.init) {
        if (f.init->is_var_decl()) {
          emit_var_decl(*f.init->as_var_decl());
        } else {
          // The mark covers only the first clause, where `let[0]` would read as a declaration, and
          // is cleared before the test and update are printed.
          set_paren_word(*f.init->as_expr(), false);
          emit_expr(*f.init->as_expr());
          paren_ident_ = nullptr;
        }
      }
      // Both separators of the header are written as punctuation. Unlike statement ends they are
      // required even when the clauses are empty, as in `for(;;)`.
      punct(";");
      if (f.test) {
        soft_space();
        emit_expr(**f.test);
      }
      punct(";");
      if (f.update) {
        soft_space();
        emit_expr(**f.update);
      }
      punct(")");
      emit_stmt(*f.body);
      return;
    }
    case Stmt::Kind::ForIn:
    case Stmt::Kind::ForOf: {
      bool in = s.is_for_in();
      Span span = in ? s.as_for_in().span : s.as_for_of().span;
      const ForHead& head = in ? s.as_for_in().left : s.as_for_of().left;
      const Expr& right = in ? *s.as_for_in().right : *s.as_for_of().right;
      const Stmt& body = in ? *s.as_for_in().body : *s.as_for_of().body;
      commit();
      leading(span.lo);
      mark_lo(span);
      kw("for");
      if (!in) {
        if (s.as_for_of().is_await) {
          hard_space();
          kw("await");
        }
        soft_space();
      }
      punct("(");
      if (in || !s.as_for_of().is_await) set_paren_word(head, !in);
      // A head that is only the name in parentheses ends with `)`.
      bool wrapped = paren_ident_ && head.is_pat() &&
                     (head.as_pat()->is_ident() ||
                      (head.as_pat()->is_expr() && head.as_pat()->as_expr()->is_ident()));
      emit_for_head(head);
      // Cleared before the right side is printed, as the rule concerns only what stands directly
      // after the opening parenthesis.
      paren_ident_ = nullptr;
      if (ends_with_word_char(head) && !wrapped)
        hard_space();
      else
        soft_space();
      kw(in ? "in" : "of");
      word_space_before(right);
      emit_expr(right);
      punct(")");
      emit_stmt(body);
      return;
    }
    case Stmt::Kind::Decl: {
      const Decl& d = s.as_decl();
      if (d.is_var()) {
        emit_var_decl(*d.as_var());
        semi_of(d.as_var()->span);
      } else {
        emit_decl(d);
      }
      return;
    }
    case Stmt::Kind::Expr: {
      auto span_guard = trace("emit_expr_stmt");
      const ExprStmt& e = s.as_expr();
      leading(e.span.lo);
      // Chooses the name to wrap before anything of the expression is written: `let[0] = 1` is
      // printed as `(let)[0] = 1`. Clearing the mark afterwards keeps it from reaching the next
      // statement.
      set_paren_word(*e.expr, false);
      emit_expr(*e.expr);
      paren_ident_ = nullptr;
      semi_of(e.span);
      return;
    }
  }
}

void Emitter::emit_switch_case(const SwitchCase& c) {
  leading(c.span.lo);
  mark_lo(c.span);
  if (c.test) {
    kw("case");
    word_space_before(**c.test);
    emit_expr(**c.test);
  } else {
    kw("default");
  }
  punct(":");
  emit_stmt_list(c.span, c.cons,
                 lf::BreakLines | lf::IndentItems | lf::SkipIfEmpty | lf::NoClosingLineBreak);
}

void Emitter::emit_catch_clause(const CatchClause& c) {
  leading(c.span.lo);
  mark_lo(c.span);
  kw("catch");
  soft_space();
  // The binding is optional: without one the text is `catch {`, with no parentheses.
  if (c.param) {
    punct("(");
    emit_pat(*c.param);
    punct(")");
  }
  soft_space();
  emit_block_stmt(c.body);
}

// ---------------------------------------------------------------- declarations

void Emitter::emit_decl(const Decl& d) {
  switch (d.kind()) {
    case Decl::Kind::Class:
      return emit_class_decl(d.as_class(), false);
    case Decl::Kind::Fn:
      return emit_fn_decl(d.as_fn());
    case Decl::Kind::Var:
      // emit_var_decl leaves out the ";", because it also prints the heads of for loops, so it is
      // added by this caller.
      emit_var_decl(*d.as_var());
      semi_of(d.as_var()->span);
      mark_hi(d.as_var()->span);
      return;
    case Decl::Kind::Using:
      emit_using_decl(*d.as_using());
      semi_of(d.as_using()->span);
      return;
    case Decl::Kind::TsInterface:
      return emit_ts_interface_decl(*d.as_ts_interface());
    case Decl::Kind::TsTypeAlias:
      return emit_ts_type_alias_decl(*d.as_ts_type_alias());
    case Decl::Kind::TsEnum:
      return emit_ts_enum_decl(*d.as_ts_enum());
    case Decl::Kind::TsModule:
      return emit_ts_module_decl(*d.as_ts_module());
  }
}

void Emitter::emit_fn_decl(const FnDecl& f) {
  const Function& fn = *f.function;
  leading(fn.span.lo);
  commit();
  mark_lo(fn.span);
  if (f.declare) {
    kw("declare");
    hard_space();
  }
  if (fn.is_async) {
    kw("async");
    hard_space();
  }
  kw("function");
  if (fn.is_generator) {
    // The star already separates keyword and name: `function*a(){}` is enough when minified.
    punct("*");
    soft_space();
  } else {
    hard_space();
  }
  emit_ident(f.ident);
  emit_function_tail(fn);
}

// Writes `var`, `let` or `const` with its declarators and no ";". In a for head a separator or
// `of` follows instead.
void Emitter::emit_var_decl(const VarDecl& v) {
  leading(v.span.lo);
  commit();
  mark_lo(v.span);
  if (v.declare) {
    kw("declare");
    hard_space();
  }
  kw(as_str(v.kind));
  // Only the first declarator touches the keyword. A pattern begins with a bracket, so `var[a]=b`
  // and `let{a}=b` need no space.
  if (!v.decls.empty() &&
      (v.decls[0].name.is_array() || v.decls[0].name.is_object() || v.decls[0].name.is_rest()))
    soft_space();
  else
    hard_space();
  emit_var_declarators(v.span, v.decls);
}

void Emitter::emit_using_decl(const UsingDecl& u) {
  leading(u.span.lo);
  if (u.is_await) {
    kw("await");
    hard_space();
  }
  kw("using");
  hard_space();
  emit_var_declarators(u.span, u.decls);
}

void Emitter::emit_var_declarators(Span parent, const Vec<VarDeclarator>& decls) {
  emit_list(
      parent, &decls, lf::CommaSeparated | lf::SpaceBetweenItems,
      [&](const VarDeclarator& d) { emit_var_declarator(d); },
      [](const VarDeclarator& d) { return d.span.hi; });
}

void Emitter::emit_var_declarator(const VarDeclarator& d) {
  leading(d.span.lo);
  mark_lo(d.span);
  if (d.definite && d.name.is_ident()) {
    // `let x!: T`: the `!` goes between the name and its type.
    const BindingIdent& b = d.name.as_ident();
    emit_ident(b.id);
    punct("!");
    if (b.type_ann) {
      punct(":");
      soft_space();
      emit_ts_type_ann(**b.type_ann);
    }
  } else {
    emit_pat(d.name);
  }
  if (d.init) {
    // `x! =` must not print as `x!=`.
    if (d.definite && d.name.is_ident() && !d.name.as_ident().type_ann)
      hard_space();
    else
      soft_space();
    punct("=");
    soft_space();
    emit_expr(**d.init);
  }
}

// ---------------------------------------------------------------- functions

void Emitter::emit_fn_expr(const FnExpr& f) {
  const Function& fn = *f.function;
  leading(fn.span.lo);
  commit();
  mark_lo(fn.span);
  if (fn.is_async) {
    kw("async");
    hard_space();
  }
  kw("function");
  if (fn.is_generator) punct("*");
  // A function expression may have no name, in which case the parenthesis follows the keyword
  // directly.
  if (f.ident) {
    hard_space();
    emit_ident(*f.ident);
  }
  emit_function_tail(fn);
}

// Shared by function declarations, function expressions, object methods and private methods:
// everything from the type parameters to the body.
void Emitter::emit_function_tail(const Function& f) {
  if (f.type_params) emit_ts_type_param_decl(**f.type_params);
  punct("(");
  emit_param_list(f.span, f.params);
  punct(")");
  if (f.return_type) {
    punct(":");
    soft_space();
    emit_ts_type_ann(**f.return_type);
  }
  // No body means a TypeScript overload or a declared function, which ends in ";" instead.
  if (!f.body) {
    semi();
    return;
  }
  soft_space();
  emit_braced_block(*f.body, true);
}

void Emitter::emit_param_list(Span parent, const Vec<Param>& params) {
  emit_list(
      parent, &params, lf::CommaSeparated | lf::SpaceBetweenItems,
      [&](const Param& p) { emit_param(p); }, [](const Param& p) { return p.span.hi; });
}

void Emitter::emit_param(const Param& p) {
  leading(p.span.lo);
  mark_lo(p.span);
  // Parameter decorators stand before the name, as in `f(@a b)`, so they are printed before the
  // pattern.
  emit_decorator_list(p.span, p.decorators);
  emit_pat(p.pat);
  mark_hi(p.span);
}

void Emitter::emit_decorator(const Decorator& d) {
  leading(d.span.lo);
  mark_lo(d.span);
  punct("@");
  emit_expr(*d.expr);
  // Goes straight to the writer, as after a line comment, so that the word after `@a` does not run
  // into it.
  wr.write_line();
  mark_hi(d.span);
}

void Emitter::emit_decorator_list(Span parent, const Vec<Decorator>& ds) {
  emit_list(
      parent, &ds, lf::BreakLines | lf::SkipIfAbsent | lf::SkipIfEmpty,
      [&](const Decorator& d) { emit_decorator(d); }, [](const Decorator& d) { return d.span.hi; });
}

void Emitter::emit_braced_block(const BlockStmt& b, bool skip_start_mark) {
  auto span_guard = trace("emit_block_stmt");
  leading(b.span.lo);
  if (!skip_start_mark) mark_lo(b.span);
  punct("{");
  uint32_t format = 0;
  // An empty block stays `{}` in readable output unless a comment waits inside it, which then
  // needs lines of its own.
  if (!cfg.minify && (!b.stmts.empty() || has_comment_before_close(b.span)))
    format = lf::BreakLines | lf::IndentItems;
  emit_stmt_list(b.span, b.stmts, format);
  // Comments before the closing brace have no statement to lead, so they are asked for by the
  // position of the block's end.
  emit_leading_comments(b.span.hi, true);
  mark_hi_minus_one(b.span);
  punct("}");
}

// ---------------------------------------------------------------- classes

void Emitter::emit_class_expr(const ClassExpr& c) {
  const Class& cls = *c.class_;
  leading(cls.span.lo);
  mark_lo(cls.span);
  for (const Decorator& d : cls.decorators) emit_decorator(d);
  if (cls.is_abstract) {
    kw("abstract");
    hard_space();
  }
  kw("class");
  if (c.ident) {
    hard_space();
    emit_ident(*c.ident);
  }
  if (cls.type_params) emit_ts_type_param_decl(**cls.type_params);
  emit_class_tail(cls);
}

void Emitter::emit_class_decl(const ClassDecl& c, bool skip_decorators) {
  const Class& cls = *c.class_;
  leading(cls.span.lo);
  mark_lo(cls.span);
  if (c.declare) {
    kw("declare");
    hard_space();
  }
  // When exported, the class already had its decorators printed before `export`.
  if (!skip_decorators)
    for (const Decorator& d : cls.decorators) emit_decorator(d);
  if (cls.is_abstract) {
    kw("abstract");
    hard_space();
  }
  kw("class");
  hard_space();
  emit_ident(c.ident);
  if (cls.type_params) emit_ts_type_param_decl(**cls.type_params);
  emit_class_tail(cls);
}

void Emitter::emit_class_tail(const Class& c) {
  if (c.super_class) {
    hard_space();
    kw("extends");
    // Minified output keeps the space only before a word: `extends(a)` can do without it.
    if (!cfg.minify || starts_with_word_char(**c.super_class)) hard_space();
    emit_expr(**c.super_class);
    if (c.super_type_params) emit_ts_type_param_instantiation(**c.super_type_params);
  }
  if (!c.implements.empty()) {
    hard_space();
    kw("implements");
    hard_space();
    emit_expr_with_type_args_list(c.span, c.implements);
  }
  soft_space();
  punct("{");
  emit_list(
      c.span, &c.body, lf::BreakLines | lf::IndentItems,
      [&, prev = BytePos()](const ClassMember& m) mutable {
        // As in statement lists, comments of members that were removed are passed over. The lambda
        // is mutable because it keeps the end of the last member in its own `prev`.
        skip_between(prev, span_of(m).lo);
        emit_class_member(m);
        prev = span_of(m).hi;
      },
      [](const ClassMember& m) { return span_of(m).hi; });
  flush_inside(c.span);
  mark_hi_minus_one(c.span);
  punct("}");
}

void Emitter::emit_expr_with_type_args_list(Span parent, const Vec<TsExprWithTypeArgs>& list) {
  emit_list(
      parent, &list, lf::CommaSeparated | lf::SpaceBetweenItems,
      [&](const TsExprWithTypeArgs& t) {
        leading(t.span.lo);
        emit_expr(*t.expr);
        if (t.type_args) emit_ts_type_param_instantiation(**t.type_args);
      },
      [](const TsExprWithTypeArgs& t) { return t.span.hi; });
}

void Emitter::emit_accessibility(const Option<Accessibility>& a) {
  // Without an access modifier nothing is written, not even the space.
  if (!a) return;
  switch (*a) {
    case Accessibility::Public:
      kw("public");
      break;
    case Accessibility::Protected:
      kw("protected");
      break;
    case Accessibility::Private:
      kw("private");
      break;
  }
  hard_space();
}

void Emitter::emit_class_member(const ClassMember& m) {
  auto span_guard = trace("emit_class_member");
  switch (m.kind()) {
    case ClassMember::Kind::Constructor:
      return emit_class_constructor(m.as_constructor());
    case ClassMember::Kind::Method:
      return emit_class_method(m.as_method());
    case ClassMember::Kind::PrivateMethod:
      return emit_private_method(m.as_private_method());
    case ClassMember::Kind::ClassProp:
      return emit_class_prop(m.as_class_prop());
    case ClassMember::Kind::PrivateProp:
      return emit_private_prop(m.as_private_prop());
    case ClassMember::Kind::TsIndexSignature:
      emit_ts_index_signature(m.as_ts_index_signature());
      semi();
      return;
    case ClassMember::Kind::Empty:
      leading(m.as_empty().span.lo);
      // An empty class member is the ";" itself, so it is written as punctuation.
      punct(";");
      return;
    case ClassMember::Kind::StaticBlock:
      return emit_static_block(m.as_static_block());
    case ClassMember::Kind::AutoAccessor:
      return emit_auto_accessor(m.as_auto_accessor());
  }
}

void Emitter::emit_class_constructor(const Constructor& c) {
  auto span_guard = trace("emit_class_constructor");
  leading(c.span.lo);
  // A member's start may be a modifier the output drops (`public`, `readonly`,
  // `declare`): the member maps there only when something is printed before
  // its name, else the name's own mapping is the one at that column.
  mark_lo(c.accessibility ? c.span : span_of(c.key));
  emit_accessibility(c.accessibility);
  kw("constructor");
  punct("(");
  emit_constructor_params(c.span, c.params);
  punct(")");
  // A constructor without a body is an overload signature and ends in ";".
  if (c.body)
    emit_block_stmt(*c.body);
  else
    semi();
}

void Emitter::emit_class_method(const ClassMethod& m) {
  const Function& f = *m.function;
  leading(m.span.lo);
  leading(span_of(m.key).lo);
  // As for constructors, the member's own start is marked only if some text goes in front of the
  // name.
  if (!f.decorators.empty() || m.accessibility || m.is_static || m.is_abstract || m.is_override ||
      f.is_async || f.is_generator || m.kind != MethodKind::Method)
    mark_lo(m.span);
  for (const Decorator& d : f.decorators) emit_decorator(d);
  emit_accessibility(m.accessibility);
  if (m.is_static) {
    kw("static");
    if (m.kind != MethodKind::Method || f.is_async || (!f.is_generator && prop_name_is_word(m.key)))
      hard_space();
    else
      soft_space();
  }
  if (m.is_abstract) {
    kw("abstract");
    hard_space();
  }
  if (m.is_override) {
    kw("override");
    hard_space();
  }
  switch (m.kind) {
    case MethodKind::Method:
      if (f.is_async) {
        kw("async");
        hard_space();
      }
      if (f.is_generator) punct("*");
      break;
    case MethodKind::Getter:
    case MethodKind::Setter:
      kw(m.kind == MethodKind::Getter ? "get" : "set");
      // `get a` needs the space, `get[a]` and `get"a"` do not.
      if (prop_name_is_word(m.key))
        hard_space();
      else
        soft_space();
      break;
  }
  emit_prop_name(m.key);
  if (m.is_optional) punct("?");
  if (f.type_params) emit_ts_type_param_decl(**f.type_params);
  punct("(");
  emit_param_list(f.span, f.params);
  punct(")");
  if (f.return_type) {
    punct(":");
    soft_space();
    emit_ts_type_ann(**f.return_type);
  }
  // Abstract methods and overload signatures have no body and end in ";".
  if (!f.body) {
    semi();
    return;
  }
  soft_space();
  emit_block_stmt(*f.body);
}

void Emitter::emit_private_method(const PrivateMethod& m) {
  const Function& f = *m.function;
  leading(m.span.lo);
  mark_lo(m.span);
  for (const Decorator& d : f.decorators) emit_decorator(d);
  if (m.is_static) {
    kw("static");
    hard_space();
  }
  switch (m.kind) {
    case MethodKind::Method:
      if (f.is_async) {
        kw("async");
        hard_space();
      }
      if (f.is_generator) punct("*");
      break;
    case MethodKind::Getter:
      kw("get");
      hard_space();
      break;
    case MethodKind::Setter:
      kw("set");
      hard_space();
      break;
  }
  // The key begins with `#` and has no computed or quoted form, so the modifiers above can use one
  // fixed spacing.
  emit_private_name(m.key);
  emit_function_tail(f);
}

void Emitter::emit_prop_value(const Expr& value) {
  soft_space();
  punct("=");
  soft_space();
  // An initializer is a single assignment expression. A bare comma would end it, so `a = (b, c)`
  // keeps its parentheses.
  if (value.is_seq()) {
    punct("(");
    emit_expr(value);
    punct(")");
  } else {
    emit_expr(value);
  }
}

void Emitter::modifier(bool on, std::string_view keyword) {
  if (on) {
    kw(keyword);
    hard_space();
  }
}

void Emitter::emit_prop_tail(bool definite, const Option<Box<TsTypeAnn>>& type_ann,
                             const Option<Box<Expr>>& value) {
  // The parts follow the name in a fixed order: `!`, then the type, the value and the ";".
  if (definite) punct("!");
  if (type_ann) {
    punct(":");
    hard_space();
    emit_ts_type_ann(**type_ann);
  }
  if (value) {
    if (definite && !type_ann && cfg.minify) hard_space();  // not `a!=`
    emit_prop_value(**value);
  }
  // Each field ends in a ";". In minified output it is held back until the next token shows
  // whether it is needed: `class{a=1;b=2}` keeps the first and drops the last.
  semi();
}

void Emitter::emit_class_prop(const ClassProp& p) {
  leading(p.span.lo);
  // A field with nothing printed before its name leaves the mark to the name; otherwise two
  // mappings would claim the same column.
  if (!p.decorators.empty() || p.declare || p.accessibility || p.is_static || p.is_abstract ||
      p.is_override || p.readonly)
    mark_lo(p.span);
  for (const Decorator& d : p.decorators) emit_decorator(d);
  if (p.declare) {
    kw("declare");
    hard_space();
  }
  emit_accessibility(p.accessibility);
  modifier(p.is_static, "static");
  modifier(p.is_abstract, "abstract");
  modifier(p.is_override, "override");
  modifier(p.readonly, "readonly");
  emit_prop_name(p.key);
  if (p.is_optional) punct("?");
  emit_prop_tail(p.definite, p.type_ann, p.value);
  mark_hi(p.span);
}

void Emitter::emit_private_prop(const PrivateProp& p) {
  leading(p.span.lo);
  if (!p.decorators.empty() || p.accessibility || p.is_static || p.is_override || p.readonly)
    mark_lo(p.span);
  emit_decorator_list(p.span, p.decorators);
  emit_accessibility(p.accessibility);
  modifier(p.is_static, "static");
  modifier(p.is_override, "override");
  modifier(p.readonly, "readonly");
  emit_private_name(p.key);
  if (p.is_optional) punct("?");
  emit_prop_tail(p.definite, p.type_ann, p.value);
  mark_hi(p.span);
}

void Emitter::emit_static_block(const StaticBlock& b) {
  leading(b.span.lo);
  mark_lo(b.span);
  kw("static");
  emit_block_stmt(b.body);
  mark_hi(b.span);
}

void Emitter::emit_auto_accessor(const AutoAccessor& a) {
  leading(a.span.lo);
  mark_lo(a.span);
  emit_decorator_list(a.span, a.decorators);
  emit_accessibility(a.accessibility);
  modifier(a.is_static, "static");
  modifier(a.is_abstract, "abstract");
  modifier(a.is_override, "override");
  kw("accessor");
  hard_space();
  // Unlike ordinary fields, which have a separate node type for private names, an accessor holds
  // either kind of key.
  if (a.key.is_private())
    emit_private_name(a.key.as_private());
  else
    emit_prop_name(a.key.as_public());
  emit_prop_tail(a.definite, a.type_ann, a.value);
  mark_hi(a.span);
}

// ---------------------------------------------------------------- patterns

void Emitter::emit_pat(const Pat& p) {
  // The counterpart of emit_expr for patterns: it guards the stack and prints the comments after
  // the pattern. For an expression used as a pattern emit_expr has already taken them, so the
  // second request finds none.
  ensure_sufficient_stack([&] { emit_pat_inner(p); });
  if (comments) trailing(span_of(p).hi);
}

void Emitter::emit_pat_inner(const Pat& p) {
  switch (p.kind()) {
    case Pat::Kind::Ident:
      return emit_binding_ident(p.as_ident());
    case Pat::Kind::Array:
      return emit_array_pat(p.as_array());
    case Pat::Kind::Rest:
      return emit_rest_pat(p.as_rest());
    case Pat::Kind::Object:
      return emit_object_pat(p.as_object());
    case Pat::Kind::Assign:
      return emit_assign_pat(p.as_assign());
    case Pat::Kind::Invalid:
      return emit_invalid(p.as_invalid().span);
    case Pat::Kind::Expr:
      return emit_expr(*p.as_expr());
  }
}

void Emitter::emit_array_pat(const ArrayPat& p) {
  leading(p.span.lo);
  mark_lo(p.span);
  punct("[");
  uint32_t format = lf::CommaSeparated | lf::SpaceBetweenItems | lf::NoSpaceWhenEmpty;
  // As in array literals, a final hole needs one more comma to count.
  if (!p.elems.empty() && !p.elems.back()) format |= lf::AlwaysTrailingComma;
  emit_list(
      p.span, &p.elems, format,
      [&](const Option<Pat>& el) {
        if (el) emit_pat(*el);
      },
      [](const Option<Pat>& el) { return el ? span_of(*el).hi : BytePos(); });
  // With a `?` or a type the pattern's span can reach past the bracket. Flushing up to its end
  // would then pull comments of the type in front of the `]`.
  if (!p.optional && !p.type_ann) flush_inside(p.span);
  punct("]");
  if (p.optional) punct("?");
  if (p.type_ann) {
    punct(":");
    hard_space();
    emit_ts_type_ann(**p.type_ann);
  }
  mark_hi(p.span);
}

void Emitter::emit_rest_pat(const RestPat& p) {
  leading(p.span.lo);
  wr.write_punct(p.dot3_token, "...");
  emit_pat(*p.arg);
  if (p.type_ann) {
    punct(":");
    soft_space();
    emit_ts_type_ann(**p.type_ann);
  }
}

void Emitter::emit_object_pat(const ObjectPat& p) {
  leading(p.span.lo);
  mark_lo(p.span);
  punct("{");
  emit_list(
      p.span, &p.props,
      lf::CommaSeparated | lf::SpaceInsideBrackets | lf::SpaceBetweenItems | lf::NoSpaceWhenEmpty,
      [&](const ObjectPatProp& prop) {
        switch (prop.kind()) {
          case ObjectPatProp::Kind::KeyValue: {
            const KeyValuePatProp& kv = prop.as_key_value();
            Span span = span_of(kv);
            leading(span.lo);
            mark_lo(span);
            emit_prop_name(kv.key);
            punct(":");
            soft_space();
            emit_pat(*kv.value);
            mark_hi(span);
            return;
          }
          case ObjectPatProp::Kind::Assign: {
            const AssignPatProp& a = prop.as_assign();
            leading(a.span.lo);
            mark_lo(a.span);
            emit_binding_ident(a.key);
            // Shorthand with a default, `{ a = 1 }`; without a value only the name is printed.
            if (a.value) {
              soft_space();
              punct("=");
              soft_space();
              emit_expr(**a.value);
            }
            mark_hi(a.span);
            return;
          }
          case ObjectPatProp::Kind::Rest:
            return emit_rest_pat(prop.as_rest());
        }
      },
      [](const ObjectPatProp& prop) { return span_of(prop).hi; });
  // As for array patterns, comments are flushed here only if no `?` or type follows the brace.
  if (!p.optional && !p.type_ann) flush_inside(p.span);
  punct("}");
  if (p.optional) punct("?");
  if (p.type_ann) {
    punct(":");
    hard_space();
    emit_ts_type_ann(**p.type_ann);
  }
  mark_hi(p.span);
}

void Emitter::emit_assign_pat(const AssignPat& p) {
  leading(p.span.lo);
  mark_lo(p.span);
  emit_pat(*p.left);
  soft_space();
  punct("=");
  soft_space();
  emit_expr(*p.right);
  mark_hi(p.span);
}

void Emitter::emit_binding_ident(const BindingIdent& b) {
  emit_ident(b.id);
  if (b.type_ann) {
    punct(":");
    soft_space();
    emit_ts_type_ann(**b.type_ann);
  }
}

// ---------------------------------------------------------------- entry points

template <class F>
static Status<EmitError> guarded(F&& f) {
  // Turns an EmitAbort into an error status with its message. Other exceptions pass through.
  // Nothing is rolled back, so on failure the output holds the text written up to that point.
  try {
    f();
  } catch (EmitAbort& e) {
    return Err{EmitError{std::move(e.message)}};
  }
  return ok();
}

Status<EmitError> emit_module(const CodegenConfig& cfg, const SourceMapAccess* cm,
                              Comments* comments, TextWriter& wr, const Module& module) {
  // Printing through the interface calls a virtual method of `wr` for each operation. Holding back
  // semicolons is then up to that writer, as this constructor does not turn on omit_semis.
  EmitWriter w(wr);
  Emitter e(cfg, cm, comments, w);
  return guarded([&] { e.emit_module(module); });
}

Status<EmitError> emit_script(const CodegenConfig& cfg, const SourceMapAccess* cm,
                              Comments* comments, TextWriter& wr, const Script& script) {
  EmitWriter w(wr);
  Emitter e(cfg, cm, comments, w);
  return guarded([&] { e.emit_script(script); });
}

Status<EmitError> emit_program(const CodegenConfig& cfg, const SourceMapAccess* cm,
                               Comments* comments, TextWriter& wr, const Program& program) {
  // Picks by the kind of program; both paths go through the interface of the given writer, unlike
  // print_program.
  if (program.is_module()) return emit_module(cfg, cm, comments, wr, program.as_module());
  return emit_script(cfg, cm, comments, wr, program.as_script());
}

// Prints straight into `out`, appending to what is already there, without virtual calls. This is
// the path on which EmitWriter itself holds back the ";" when minifying.
Status<EmitError> print_program(const CodegenConfig& cfg, const SourceMapAccess* cm,
                                Comments* comments, const Program& program, std::string& out,
                                std::vector<SrcmapEntry>* entries) {
  // Room for about the input's size, so the buffer seldom grows.
  Span whole = program.is_module() ? program.as_module().span : program.as_script().span;
  // Adds a quarter to the input's length plus a fixed reserve: 1000 bytes of source give 1250 +
  // 4096 = 5346. Dividing first keeps the intermediate value small.
  if (!whole.is_dummy()) out.reserve(out.size() + (whole.hi - whole.lo) / 4 * 5 + 4096);
  EmitWriter::Core core("\n", out, entries);
  EmitWriter w(core, cfg.minify);
  Emitter e(cfg, cm, comments, w);
  auto r = guarded([&] {
    if (program.is_module())
      e.emit_module(program.as_module());
    else
      e.emit_script(program.as_script());
  });
  // Runs after success and failure alike and before returning, because the core has been writing
  // through the sink and not into `out` directly.
  core.sink().finish();
  return r;
}

}  // namespace quarn::codegen
