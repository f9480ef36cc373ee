#pragma once
// The emitter's writer: the operations of TextWriter without virtual calls.
// The printer's own path writes straight into a buffer (with the held-back
// ";" of minified output built in); any other TextWriter is called through
// its interface, out of line.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quarn/ecma/codegen/text_writer.h"

namespace quarn::codegen {

class EmitWriter {
 public:
  using Core = detail::WriterCore<detail::BufferSink>;

  // Writes into `core`; with `omit_semis` every ";" is held back the way
  // SemiOmittingWriter holds it. A `blind` writer answers last_char and
  // prev_char as another writer does, so it prints what printing through a
  // BasicTextWriter's interface printed.
  EmitWriter(Core& core, bool omit_semis, bool blind = false)
      : core_(&core), omit_semis_(omit_semis), blind_(blind) {}
  explicit EmitWriter(TextWriter& other) : other_(&other), slow_(true) {}

  [[gnu::always_inline]] void increase_indent() {
    if (slow_) [[unlikely]]
      return op_slow(Op::IncreaseIndent, {}, {});
    core_->increase_indent();
  }
  [[gnu::always_inline]] void decrease_indent() {
    if (slow_) [[unlikely]]
      return op_slow(Op::DecreaseIndent, {}, {});
    core_->decrease_indent();
  }
  [[gnu::always_inline]] void write_semi(Span span = {}) {
    if (slow_ || omit_semis_) [[unlikely]]
      return op_slow(Op::Semi, span, {});
    core_->write_plain(span, ";");
  }
  [[gnu::always_inline]] void write_space() { plain(Op::Space, {}, " "); }
  [[gnu::always_inline]] void write_keyword(Span span, std::string_view t) {
    plain(Op::Keyword, span, t);
  }
  [[gnu::always_inline]] void write_operator(Span span, std::string_view t) {
    plain(Op::Operator, span, t);
  }
  [[gnu::always_inline]] void write_param(std::string_view t) { text(Op::Param, {}, t); }
  [[gnu::always_inline]] void write_property(std::string_view t) { text(Op::Property, {}, t); }
  [[gnu::always_inline]] void write_line() {
    if (slow_) [[unlikely]]
      return op_slow(Op::Line, {}, {});
    core_->write_line();
  }
  [[gnu::always_inline]] void write_lit(Span span, std::string_view t) {
    if (slow_) [[unlikely]]
      return op_slow(Op::Lit, span, t);
    core_->write_lit(span, t);
  }
  [[gnu::always_inline]] void write_comment(std::string_view t) { text(Op::Comment, {}, t); }
  [[gnu::always_inline]] void write_str_lit(Span span, std::string_view t) {
    if (slow_) [[unlikely]]
      return op_slow(Op::StrLit, span, t);
    core_->write_lit(span, t);
  }
  [[gnu::always_inline]] void write_str(std::string_view t) { text(Op::Str, {}, t); }
  [[gnu::always_inline]] void write_symbol(Span span, std::string_view t) {
    text(Op::Symbol, span, t);
  }
  // write_symbol({}, t) when that is a plain append with no call: no other
  // writer, no held ";", no line start, no entry list and room for the text.
  // False, with nothing written, otherwise.
  [[gnu::always_inline]] bool try_write_symbol(std::string_view t) {
    return !slow_ && core_->try_write(t);
  }
  // The same for a name whose start `pos` is recorded, where the core keeps
  // an entry list (see WriterCore::try_write_name_tracked).
  [[gnu::always_inline]] bool try_write_name_at(BytePos pos, std::string_view t) {
    return !slow_ && core_->try_write_name_tracked(pos, t);
  }
  [[gnu::always_inline]] void write_punct(Span span, std::string_view t) {
    plain(Op::Punct, span, t);
  }
  bool care_about_srcmap() const { return other_ ? other_->care_about_srcmap() : core_->tracks(); }
  // Whether add_srcmap does anything.
  bool takes_positions() const { return other_ || core_->tracks(); }
  [[gnu::always_inline]] void add_srcmap(BytePos pos) {
    if (other_) [[unlikely]]
      return other_->add_srcmap(pos);
    core_->add_srcmap(pos);
  }
  // add_srcmap() when takes_positions() holds.
  [[gnu::always_inline]] void add_srcmap_taken(BytePos pos) {
    if (other_) [[unlikely]]
      return other_->add_srcmap(pos);
    core_->add_srcmap_tracked(pos);
  }
  [[gnu::always_inline]] void commit_pending_semi() {
    if (slow_) [[unlikely]]
      return op_slow(Op::Commit, {}, {});
  }
  // The last byte written (a held-back ";" counts), or 0 for another writer.
  char last_char() const {
    if (other_ || blind_) return 0;
    return slow_ ? ';' : core_->last_char();
  }
  char prev_char() const { return other_ || blind_ || slow_ ? 0 : core_->prev_char(); }
  // A ";" held back before this writer began, or when it ends.
  void hold_semi(Span span) {
    deferred_ = span;
    slow_ = true;
  }
  std::optional<Span> held_semi() const {
    if (other_ || !slow_) return std::nullopt;
    return deferred_;
  }
  bool can_ignore_invalid_unicodes() const {
    return other_ ? other_->can_ignore_invalid_unicodes() : false;
  }

 private:
  enum class Op : uint8_t {
    IncreaseIndent,
    DecreaseIndent,
    Semi,
    Space,
    Keyword,
    Operator,
    Param,
    Property,
    Line,
    Lit,
    Comment,
    StrLit,
    Str,
    Symbol,
    Punct,
    Commit,
  };
  [[gnu::always_inline]] void text(Op op, Span span, std::string_view t) {
    if (slow_) [[unlikely]]
      return op_slow(op, span, t);
    core_->write(span, t);
  }
  // Text known to be ASCII without line breaks.
  [[gnu::always_inline]] void plain(Op op, Span span, std::string_view t) {
    if (slow_) [[unlikely]]
      return op_slow(op, span, t);
    core_->write_plain(span, t);
  }
  // Another writer, or a held-back ";".
  [[gnu::noinline]] void op_slow(Op op, Span span, std::string_view t);

  TextWriter* other_ = nullptr;
  Core* core_ = nullptr;
  bool omit_semis_ = false;
  bool blind_ = false;
  // Set while every operation must take op_slow: another writer, or a ";"
  // held back.
  bool slow_ = false;
  Span deferred_;
};

}  // namespace quarn::codegen
