#pragma once
// The CSS lexer: CSS Syntax Level 3 tokenisation without input preprocessing.
// Positions are byte positions of the source map; CR LF is two newlines and
// U+0000 stays as it is. Comments never become tokens.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quarn/common/comments.h"
#include "quarn/common/pos.h"
#include "quarn/css/ast/token.h"
#include "quarn/css/parser/config.h"
#include "quarn/css/parser/error.h"

namespace quarn::css {

class Lexer {
 public:
  // `text` must outlive the lexer; `start` is its first byte's position.
  Lexer(std::string_view text, BytePos start, Comments* comments, ParserConfig config);

  std::optional<TokenAndSpan> next_token() {
    std::optional<TokenAndSpan> out(std::in_place);
    if (!next_token_into(*out)) out.reset();
    return out;
  }
  // Writes the next token into `out`; false at the end.
  bool next_token_into(TokenAndSpan& out);

  // Parser-input operations.
  BytePos start_pos() const { return start_; }
  uint32_t state() const { return pos_; }
  void reset(uint32_t state) { pos_ = state; }
  // Skips comments and whitespace; answers the position after them when
  // whitespace was skipped, or with `token_end` the end of the last
  // whitespace token (as the tokens read one by one would end).
  std::optional<BytePos> skip_ws(bool token_end = false);
  std::vector<Error> take_errors() {
    std::vector<Error> out;
    out.swap(errors_);
    return out;
  }
  const std::vector<Error>& errors() const { return errors_; }
  // Whether a `{` may come at this nesting level before the next `;` (or
  // the `}` closing the level), judged from the text after the read
  // position: false only when certainly not.
  bool may_have_block_before_semicolon() const;
  // Drops the errors found after the first `n`, for a read position moved back.
  void truncate_errors(std::size_t n) {
    if (n < errors_.size()) errors_.resize(n);
  }

 private:
  static constexpr uint32_t kEof = 0xFFFFFFFFu;

  // ASCII is read inline; other bytes go through the decoder.
  uint32_t peek_at(uint32_t index, uint32_t* len) const {
    if (index < text_.size()) [[likely]] {
      auto b0 = static_cast<unsigned char>(text_[index]);
      if (b0 < 0x80) [[likely]] {
        *len = 1;
        return b0;
      }
    }
    return decode_at(index, len);
  }
  uint32_t decode_at(uint32_t index, uint32_t* len) const;
  uint32_t peek(int k = 0) const {  // k-th code point ahead of the read position
    uint32_t len;
    if (k == 0) return peek_at(pos_, &len);
    return peek_further(k);
  }
  uint32_t peek_further(int k) const;
  uint32_t consume() {
    uint32_t len;
    uint32_t cp = peek_at(pos_, &len);
    cur_start_ = pos_;
    pos_ += len;
    return cp;
  }
  void reconsume() { pos_ = cur_start_; }
  BytePos bpos(uint32_t index) const { return BytePos(start_.value + index); }
  void emit_error(ErrorKind kind);
  Atom whitespace_atom(std::string_view ws);

  void read_comments();
  Token consume_token(uint32_t c);
  Token consume_string_token(uint32_t quote);
  Token consume_ident_like_token();
  Token consume_url_token(std::string_view raw_name, std::string_view ws);
  void consume_bad_url_remnants(std::string& out);
  void consume_name(std::string& value, std::string& raw, bool* escaped);
  uint32_t consume_escaped_code_point(std::string& raw);
  Token consume_numeric_token();

  bool is_valid_escape(uint32_t first, uint32_t second) const;
  bool would_start_identifier(uint32_t a, uint32_t b, uint32_t c) const;
  bool would_start_number(uint32_t a, uint32_t b, uint32_t c) const;

  std::string_view text_;
  BytePos start_;
  uint32_t pos_ = 0;        // read position (byte index into text_)
  uint32_t cur_start_ = 0;  // index of the current code point
  uint32_t token_start_ = 0;
  std::optional<uint32_t> end_override_;
  std::string value_buf_, raw_buf_, scratch_;
  std::vector<Error> errors_;
  // " " at 0, "\n" and n - 1 spaces at n (made at first use).
  static constexpr std::size_t kWhitespaceAtoms = 24;
  Atom whitespace_atoms_[kWhitespaceAtoms + 1];
  Comments* comments_;
  CommentList pending_;
  ParserConfig config_;
};

// Code-point classes.
inline bool css_is_whitespace(uint32_t c) {
  return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
}
inline bool css_is_newline(uint32_t c) {
  return c == '\n' || c == '\f' || c == '\r';
}
inline bool css_is_digit(uint32_t c) {
  return c >= '0' && c <= '9';
}
inline bool css_is_hex(uint32_t c) {
  return css_is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
inline bool css_is_name_start(uint32_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == 0 ||
         (c >= 0x80 && c != 0xFFFFFFFFu);
}
inline bool css_is_name(uint32_t c) {
  return css_is_name_start(c) || css_is_digit(c) || c == '-';
}

}  // namespace quarn::css
