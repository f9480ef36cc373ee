/*
 * Splits identifiers into words to rejoin them in kebab or lower camel case, and maps UTF-8 text
 * to lower or upper case. The identifier half works on ASCII bytes: identifier_words cuts the text
 * into alphanumeric runs, piece_words cuts each run at its capitals, and both case functions join
 * the result. The Unicode half decodes to code points, handles by hand the listed mappings that
 * give several characters or depend on neighbours, and leaves the rest to one shared locale;
 * without that locale other non-ASCII characters pass through unchanged.
 */
#include "quarn/template/case.h"

#include <locale.h>
#include <wctype.h>

#include "quarn/common/utf8.h"

namespace quarn::templates {
namespace {

bool ascii_alnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}
bool ascii_lower(char c) {
  return c >= 'a' && c <= 'z';
}
bool ascii_upper(char c) {
  return c >= 'A' && c <= 'Z';
}
char to_ascii_lower(char c) {
  return ascii_upper(c) ? static_cast<char>(c - 'A' + 'a') : c;
}

// The case of the last letter since the current word began; Boundary means no letter yet. Digits
// leave it as it is, so a1B splits into a1 and B.
enum class Mode { Boundary, Lower, Upper };

void piece_words(std::string_view piece, std::vector<std::string_view>& out) {
  Mode mode = Mode::Boundary;
  size_t init = 0;
  // Written as i + 1 < size because size - 1 would wrap round for an empty piece.
  for (size_t i = 0; i + 1 < piece.size(); ++i) {
    char c = piece[i];
    char n = piece[i + 1];
    Mode with_c = ascii_lower(c) ? Mode::Lower : ascii_upper(c) ? Mode::Upper : mode;
    if (with_c == Mode::Lower && ascii_upper(n)) {
      out.push_back(piece.substr(init, i + 1 - init));
      init = i + 1;
      mode = Mode::Boundary;
    } else if (mode == Mode::Upper && ascii_upper(c) && ascii_lower(n)) {
      if (i > init) out.push_back(piece.substr(init, i - init));
      init = i;
      mode = Mode::Boundary;
    } else {
      mode = with_c;
    }
  }
  if (init < piece.size()) out.push_back(piece.substr(init));
}

// The C.UTF-8 locale carries the simple case mappings of all of Unicode.
locale_t utf8_locale() {
  // Created once, on first use, and kept for the life of the process. It is null when the system
  // lacks the locale, so callers test it.
  static const locale_t loc = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  return loc;
}

std::vector<char32_t> decode_all(std::string_view text) {
  std::vector<char32_t> out;
  for (size_t i = 0; i < text.size();) {
    size_t len = 0;
    out.push_back(decode_utf8(text, i, len));
    // A length of zero still moves on one byte, so the loop ends on any input.
    i += len == 0 ? 1 : len;
  }
  return out;
}

bool is_letter(char32_t c) {
  locale_t loc = utf8_locale();
  return loc ? iswalpha_l(static_cast<wint_t>(c), loc) != 0 : c < 0x80 && ascii_alnum(char(c));
}

}  // namespace

// The words are views into text, which must outlive them. Trailing separators leave i equal to
// start and add no word.
std::vector<std::string_view> identifier_words(std::string_view text) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && !ascii_alnum(text[i])) ++i;
    size_t start = i;
    while (i < text.size() && ascii_alnum(text[i])) ++i;
    if (i > start) piece_words(text.substr(start, i - start), out);
  }
  return out;
}

std::string kebab_case(std::string_view text) {
  std::string out;
  for (std::string_view word : identifier_words(text)) {
    // Words are not empty, so a non-empty out means a word came before.
    if (!out.empty()) out += '-';
    for (char c : word) out += to_ascii_lower(c);
  }
  return out;
}

std::string lower_camel_case(std::string_view text) {
  std::string out;
  bool first = true;
  for (std::string_view word : identifier_words(text)) {
    for (size_t i = 0; i < word.size(); ++i) {
      char c = to_ascii_lower(word[i]);
      // Later words get a capital first letter and lower-case rest, so ABCInput becomes abcInput.
      // A word that begins with a digit is left so.
      if (i == 0 && !first && ascii_lower(c)) c = static_cast<char>(c - 'a' + 'A');
      out += c;
    }
    first = false;
  }
  return out;
}

std::string unicode_lower(std::string_view text) {
  // Decoded in full first, because the sigma rule looks at the characters on both sides.
  std::vector<char32_t> cs = decode_all(text);
  std::string out;
  out.reserve(text.size());
  locale_t loc = utf8_locale();
  for (size_t i = 0; i < cs.size(); ++i) {
    char32_t c = cs[i];
    if (c == 0x03A3) {
      // Final sigma: after a letter and not before one.
      bool after = i > 0 && is_letter(cs[i - 1]);
      // A sigma standing alone has no letter before it and so takes the ordinary form.
      bool before = i + 1 < cs.size() && is_letter(cs[i + 1]);
      append_utf8(out, after && !before ? 0x03C2 : 0x03C3);
      continue;
    }
    if (c == 0x0130) {  // capital I with dot above lowers to i and a combining dot
      append_utf8(out, 'i');
      append_utf8(out, 0x0307);
      continue;
    }
    if (c < 0x80)
      out += to_ascii_lower(static_cast<char>(c));
    else
      append_utf8(out, loc ? static_cast<char32_t>(towlower_l(static_cast<wint_t>(c), loc)) : c);
  }
  return out;
}

std::string unicode_upper(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  locale_t loc = utf8_locale();
  for (char32_t c : decode_all(text)) {
    // The locale maps one character to one, so capitals that need several are written here. In
    // this switch continue goes to the next character, while break falls through to the general
    // mapping below.
    switch (c) {
      case 0x00DF:  // sharp s
        out += "SS";
        continue;
      case 0xFB00:
        out += "FF";
        continue;
      case 0xFB01:
        out += "FI";
        continue;
      case 0xFB02:
        out += "FL";
        continue;
      case 0xFB03:
        out += "FFI";
        continue;
      case 0xFB04:
        out += "FFL";
        continue;
      case 0xFB05:
      case 0xFB06:
        out += "ST";
        continue;
      case 0x0149:  // n preceded by apostrophe
        append_utf8(out, 0x02BC);
        out += 'N';
        continue;
      default:
        break;
    }
    if (c < 0x80)
      out += ascii_lower(static_cast<char>(c)) ? static_cast<char>(c - 'a' + 'A')
                                               : static_cast<char>(c);
    else
      append_utf8(out, loc ? static_cast<char32_t>(towupper_l(static_cast<wint_t>(c), loc)) : c);
  }
  return out;
}

}  // namespace quarn::templates
