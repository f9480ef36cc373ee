// Urls, unicode ranges, keyframe selectors and names, @import addresses.
#include "util.h"

namespace quarn::css {

namespace {

// Decodes one UTF-8 character at s[i] and advances i.
uint32_t next_code_point(std::string_view s, size_t& i) {
  // Needs i inside the string. At least one byte is consumed, so a loop over i ends, and a
  // sequence cut short stops at the end of the text. The bytes C2 A0 give 2, then 2 << 6 | 0x20 =
  // 0xA0.
  unsigned char c = s[i++];
  if (c < 0x80) return c;
  int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
  uint32_t cp = c & (0x3F >> extra);
  for (int k = 0; k < extra && i < s.size(); ++k) cp = (cp << 6) | (s[i++] & 0x3F);
  return cp;
}

// Whitespace, quotes and parentheses: inside an unquoted url() each needs a backslash.
bool is_counted(uint32_t cp) {
  return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
         (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F ||
         cp == 0x205F || cp == 0x3000 || cp == 0x22 || cp == 0x27 || cp == 0x28 || cp == 0x29;
}

std::string strip_leading_zeros(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && s[i] == '0') ++i;
  // One zero must survive: `000` gives `0`, and `0025` gives `25`.
  if (i == s.size()) return s.empty() ? std::string() : std::string("0");
  return std::string(s.substr(i));
}

}  // namespace

void compress_url(Compressor&, Url& n) {
  if (n.name.value.str() != "url") return;
  if (n.modifiers && !n.modifiers->empty()) return;
  if (!n.value || !(*n.value)->is_str()) return;
  const Str& s = (*n.value)->str();
  std::string_view text = s.value.str();
  int count = 0;
  for (size_t i = 0; i < text.size();) {
    if (count == 2) return;
    if (is_counted(next_code_point(text, i))) ++count;
  }
  // The span and value are copied out first, because assigning n.value destroys the string that s
  // refers to.
  UrlValueRaw raw;
  raw.span = s.span;
  raw.value = s.value;
  n.value = Box<UrlValue>(UrlValue(std::move(raw)));
}

void compress_unicode_range(UnicodeRange& n) {
  std::string start = ascii_lower(n.start.str());
  if (!n.end) {
    n.start = Atom(strip_leading_zeros(start));
    return;
  }
  std::string end = ascii_lower(n.end->str());
  if (start.size() == end.size()) {
    std::string merged;
    bool wildcard = false, ok = true;
    for (size_t i = 0; i < start.size(); ++i) {
      char s = start[i], e = end[i];
      // Wildcards may only stand at the end. After the first one, equal digits no longer merge:
      // `0040-0f4f` fails at the 4 and becomes `40-f4f`.
      if (!wildcard && s == e) {
        merged.push_back(s);
      } else if (s == '0' && e == 'f') {
        merged.push_back('?');
        wildcard = true;
      } else {
        ok = false;
        break;
      }
    }
    if (ok) {
      n.start = Atom(strip_leading_zeros(merged));
      n.end.reset();
      return;
    }
  }
  n.start = Atom(strip_leading_zeros(start));
  n.end = Atom(strip_leading_zeros(end));
}

void compress_keyframe_selector(Compressor& c, KeyframeSelector& sel) {
  if (sel.is_ident()) {
    Ident& id = sel.ident();
    c.test_text(id.value.str());
    // Lower-cased before the comparison, so `FROM` becomes `0%` too.
    id.value = lower_atom(id.value);
    if (id.value.str() == "from") {
      Percentage p;
      p.span = id.span;
      p.value = make_number(id.span, 0);
      sel = KeyframeSelector(std::move(p));
    }
  } else if (sel.is_percentage() && sel.percentage().value.value == 100.0) {
    // `to` is two characters shorter than `100%`.
    sel = KeyframeSelector(make_ident(sel.percentage().span, "to"));
  }
}

void compress_keyframes_name(AtRule& rule) {
  if (!rule.prelude || !rule.prelude->is_keyframes_prelude()) return;
  KeyframesName& name = rule.prelude->keyframes_prelude();
  if (!name.is_str()) return;
  const Str& s = name.str();
  std::string_view v = s.value.str();
  // Without quotes these words would be read as keywords and not as a name, so the string stays.
  if (is_css_wide_keyword(v) || eq_ascii_ci(v, "none")) return;
  if (is_shorter_as_ident(v)) {
    CustomIdent id;
    id.span = s.span;
    id.value = s.value;
    *rule.prelude = AtRulePrelude::make_keyframes_prelude(KeyframesName(std::move(id)));
  } else {
    // Takes over only the span and value, nothing else the old string carried.
    Str fresh;
    fresh.span = s.span;
    fresh.value = s.value;
    *rule.prelude = AtRulePrelude::make_keyframes_prelude(KeyframesName(std::move(fresh)));
  }
}

// `@import` accepts a plain string, so `url(a.css)` becomes `"a.css"`. A string has no place for
// modifiers, so an address with them stays a url().
void compress_import_href(ImportHref& href) {
  if (!href.is_url()) return;
  Url& u = href.url();
  if (!u.value || (u.modifiers && !u.modifiers->empty())) return;
  Str s;
  s.span = u.span;
  s.value = (*u.value)->is_str() ? (*u.value)->str().value : (*u.value)->raw().value;
  href = ImportHref(std::move(s));
}

}  // namespace quarn::css
