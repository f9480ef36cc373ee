// Literals and identifiers: strings, numbers, big integers, regular
// expressions, templates and names, as written or escaped.

#include <cctype>
#include <cmath>

#include "emitter/parts.h"
#include "quarn/common/number_format.h"
#include "quarn/ecma/codegen/escape.h"

namespace quarn::codegen {

namespace {

bool contains(std::string_view s, char c) {
  return s.find(c) != std::string_view::npos;
}

// Whether a string literal's raw text is valid at the target: `\u{...}`
// escapes are ES2015, line and paragraph separators in strings ES2019.
bool raw_fits_target(std::string_view raw, EsVersion target) {
  if (target < EsVersion::Es2015 && raw.find("\\u{") != std::string_view::npos) return false;
  if (target < EsVersion::Es2019 && (raw.find("\xE2\x80\xA8") != std::string_view::npos ||
                                     raw.find("\xE2\x80\xA9") != std::string_view::npos))
    return false;
  return true;
}

// Whether the "&" at i would be read back as the start of a character
// reference ("&name;" or "&#...;").
bool starts_jsx_reference(std::string_view s, std::size_t i) {
  std::size_t j = i + 1;
  while (j < s.size() && j - i <= 32 &&
         (std::isalnum(static_cast<unsigned char>(s[j])) || s[j] == '#'))
    ++j;
  return j > i + 1 && j < s.size() && s[j] == ';';
}

std::string without_underscores(std::string_view s) {
  std::string r;
  r.reserve(s.size());
  for (char c : s)
    if (c != '_') r += c;
  return r;
}

void replace_all(std::string& s, std::string_view from, std::string_view to) {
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

// A JSX text's value with the characters that would read back as markup
// written as character references; other texts are returned as they are. A
// carriage return before a line feed is written as a reference too: written
// raw, the pair would read back as one line feed.
std::string_view jsx_text_for_print(std::string_view value, std::string& buf) {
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

void Emitter::emit_lit(const Lit& l) {
  // The body inline here, as the traced path keeps a copy of its own.
  traced(
      "emit_lit", [&]() __attribute__((always_inline)) {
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
            bool unicode = flags.find('u') != std::string_view::npos ||
                           flags.find('v') != std::string_view::npos;
            if (cfg.ascii_only && escape_regex_ascii_only(body, unicode, scratch_)) body = scratch_;
            wr.write_str(body);
            punct("/");
            wr.write_str(flags);
            return;
          }
          case Lit::Kind::JSXText:
            return wr.write_str_lit(l.as_jsx_text().span, l.as_jsx_text().value.str());
        }
      });
}

void Emitter::emit_str_lit(const Str& s) {
  traced(
      "emit_str_lit", [&]() __attribute__((always_inline)) {
        commit();
        leading(s.span.lo);
        mark_lo(s.span);
        if (s.raw && s.value.str() == "use strict" && contains(s.raw->str(), '\\')) {
          wr.write_str_lit({}, s.raw->str());
          mark_hi(s.span);
          return;
        }
        // The raw text is the only sure form where the value may hold surrogate escapes.
        if (s.raw && (!cfg.ascii_only || is_ascii(s.raw->str())) &&
            raw_fits_target(s.raw->str(), cfg.target) &&
            (!cfg.minify || (has_surrogate_escape_text(s.value.str()) && !cfg.inline_script))) {
          wr.write_str_lit({}, s.raw->str());
          return;
        }
        std::string& t = quoted_;
        quote_str_value_into(s.value.str(), cfg.ascii_only, cfg.target, t);
        if (cfg.inline_script) {
          if (escape_script_close_tags(t, scratch_)) t = scratch_;
          replace_all(t, "<!--", "\\x3c!--");
          replace_all(t, "-->", "--\\x3e");
        }
        wr.write_str_lit({}, t);
      });
}

void Emitter::emit_num_lit(const Number& n) {
  traced("emit_num_lit", [&] { (void)emit_number(n, false); });
}

bool Emitter::emit_number(const Number& n, bool want_dot_flag) {
  commit();
  leading(n.span.lo);
  if (std::isinf(n.value) && !n.raw) {
    if (n.value < 0) wr.write_str_lit(n.span, "-");
    wr.write_str_lit(n.span, "Infinity");
    return false;
  }
  mark_lo(n.span);
  std::string made;
  std::string_view text;
  // Whether the raw text was printed, with or without its separators.
  bool has_kept = false;
  bool finite = !std::isinf(n.value);
  if (cfg.minify) {
    text = finite ? (made = shortest_number_text(n.value)) : n.raw->str();
  } else if (!n.raw) {
    text = made = plain_decimal(n.value);
  } else {
    std::string_view raw = n.raw->str();
    bool radix_prefix = raw.size() > 2 && raw[0] == '0' &&
                        (raw[1] == 'b' || raw[1] == 'B' || raw[1] == 'o' || raw[1] == 'O');
    if (raw.size() > 2 && cfg.target <= EsVersion::Es5 && radix_prefix) {
      text = finite ? (made = plain_decimal(n.value)) : raw;
    } else if (raw.size() > 2 && cfg.target < EsVersion::Es2021 && contains(raw, '_')) {
      text = made = without_underscores(raw);
      has_kept = true;
    } else {
      text = raw;
      has_kept = true;
    }
  }
  wr.write_str_lit({}, text);
  if (!want_dot_flag) return false;
  if (has_kept) {
    std::string kept = without_underscores(n.raw->str());
    if (kept.empty()) return false;
    for (char c : kept)
      if (c < '0' || c > '9') return false;
    // "01.x" reads the octal 01 and a member; "08.x" reads the decimal "08."
    // and then fails on the name, so it needs the second dot too.
    return kept.size() <= 1 || kept[0] != '0' || kept.find_first_of("89") != std::string::npos;
  }
  // Only a decimal integer text takes a following "." as its fraction.
  if (!finite || std::isnan(n.value)) return false;
  for (char c : text)
    if (c != '-' && (c < '0' || c > '9')) return false;
  return true;
}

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
  if (digits >= 17) {
    std::string hex = b.value->to_string(16);
    bool neg = hex[0] == '-';
    std::string text = neg ? "-0x" : "0x";
    text.append(hex, neg ? 1 : 0, std::string::npos);
    wr.write_lit(b.span, text);
  } else {
    wr.write_lit(b.span, dec);
  }
  wr.write_lit(b.span, "n");
}

void Emitter::emit_tpl(const Tpl& t) {
  leading(t.span.lo);
  mark_lo(t.span);
  punct("`");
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
      if (i + 1 < steps) flush_below(t.quasis[(i + 1) / 2].span.lo.value);
      punct("}");
    }
  }
  punct("`");
  mark_hi(t.span);
}

void Emitter::emit_tpl_element(const TplElement& e, bool keep_raw) {
  mark_lo(e.span);
  std::string_view raw = e.raw.str();
  std::string normalized;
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

void Emitter::emit_ident_text_full(BytePos start, Atom sym, bool optional) {
  leading(start);
  commit();
  mark(start);
  std::string_view text = sym.str();
  if (sym.has_backslash() && !wr.can_ignore_invalid_unicodes() &&
      collapse_backslash_nul(text, scratch_))
    text = scratch_;
  if (cfg.ascii_only && escape_ident_ascii_only(text, false, cfg.target, scratch2_))
    text = scratch2_;
  wr.write_symbol({}, text);
  if (optional) punct("?");
}

// The usual name (no comment due before it, nothing to escape, written by a
// plain append) takes no stack frame: the rest is a tail call. Within the
// range of a skip, the exact filter tells inline that no comment it left is
// due here.
void Emitter::emit_ident_text(BytePos start, Atom sym, bool optional) {
  if (plain_idents_ && start.value < next_pos_ && !optional && !sym.has_backslash() &&
      (!in_skipped_range(start) || leading_filter_.known_clear(start))) [[likely]] {
    if (wr.try_write_symbol(sym.str())) [[likely]]
      return;
    return emit_ident_text_plain(start, sym, optional);
  }
  if (tracked_idents_) return emit_ident_text_tracked(start, sym, optional);
  emit_ident_text_full(start, sym, optional);
}

// A name with nothing due before it that the inline path could not take (at
// a line start, a long name, the storage to grow): unless another writer
// takes positions, all the full path would do is write it.
void Emitter::emit_ident_text_plain(BytePos start, Atom sym, bool optional) {
  if (marks_) return emit_ident_text_full(start, sym, optional);
  wr.write_symbol({}, sym.str());
}

// With a map the same, with the entry of the name's start.
void Emitter::emit_ident_text_tracked(BytePos start, Atom sym, bool optional) {
  if (start.value < next_pos_ && !optional && !sym.has_backslash() &&
      (!in_skipped_range(start) || leading_filter_.known_clear(start)) &&
      wr.try_write_name_at(start, sym.str())) [[likely]]
    return;
  emit_ident_text_full(start, sym, optional);
}

}  // namespace quarn::codegen
