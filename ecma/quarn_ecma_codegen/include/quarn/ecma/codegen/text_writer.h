#pragma once
// Text writers of the code generator. The emitter never touches the output
// buffer: every piece of text goes through one of these operations, named
// after the kind of text it writes. Both writers write to memory and cannot
// fail, so the operations return nothing.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quarn/common/pos.h"
#include "quarn/ecma/codegen/writer_core.h"

namespace quarn::codegen {

// Lines and the byte offset just after the last line break of `text`: LF,
// CR LF and a lone CR each count once.
struct LineBreaks {
  uint32_t count = 0;
  size_t after_last = 0;
};
LineBreaks count_line_breaks(std::string_view text);

// A span of {0, 0} stands for "no span" in every operation.
class TextWriter {
 public:
  virtual ~TextWriter() = default;
  virtual void increase_indent() = 0;
  virtual void decrease_indent() = 0;
  virtual void write_semi(Span span = {}) = 0;
  virtual void write_space() = 0;
  virtual void write_keyword(Span span, std::string_view text) = 0;
  virtual void write_operator(Span span, std::string_view text) = 0;
  virtual void write_param(std::string_view text) = 0;
  virtual void write_property(std::string_view text) = 0;
  virtual void write_line() = 0;
  virtual void write_lit(Span span, std::string_view text) = 0;
  virtual void write_comment(std::string_view text) = 0;
  virtual void write_str_lit(Span span, std::string_view text) = 0;
  virtual void write_str(std::string_view text) = 0;
  virtual void write_symbol(Span span, std::string_view text) = 0;
  virtual void write_punct(Span span, std::string_view text) = 0;
  virtual bool care_about_srcmap() const = 0;
  virtual void add_srcmap(BytePos pos) = 0;
  virtual void commit_pending_semi() = 0;
  virtual bool can_ignore_invalid_unicodes() const = 0;
};

// Appends to a caller-owned buffer; with an entry list attached it counts
// output lines and columns and records source-map entries.
class BasicTextWriter final : public TextWriter {
 public:
  BasicTextWriter(std::string_view newline, std::string& output,
                  std::vector<SrcmapEntry>* entries = nullptr)
      : core_(newline, output, entries) {}

  // Text written before the emission, unindented, counted like other text.
  void write_preamble(std::string_view text) { core_.write_preamble(text); }

  void increase_indent() override { core_.increase_indent(); }
  void decrease_indent() override { core_.decrease_indent(); }
  void write_semi(Span span) override { core_.write(span, ";"); }
  void write_space() override { core_.write({}, " "); }
  void write_keyword(Span span, std::string_view text) override { core_.write(span, text); }
  void write_operator(Span span, std::string_view text) override { core_.write(span, text); }
  void write_param(std::string_view text) override { core_.write({}, text); }
  void write_property(std::string_view text) override { core_.write({}, text); }
  void write_line() override { core_.write_line(); }
  void write_lit(Span span, std::string_view text) override { core_.write_lit(span, text); }
  void write_comment(std::string_view text) override { core_.write({}, text); }
  void write_str_lit(Span span, std::string_view text) override { core_.write_lit(span, text); }
  void write_str(std::string_view text) override { core_.write({}, text); }
  void write_symbol(Span span, std::string_view text) override { core_.write(span, text); }
  void write_punct(Span span, std::string_view text) override { core_.write(span, text); }
  bool care_about_srcmap() const override { return core_.tracks(); }
  void add_srcmap(BytePos pos) override { core_.add_srcmap(pos); }
  void commit_pending_semi() override {}
  bool can_ignore_invalid_unicodes() const override { return false; }

  uint32_t lines_written() const { return core_.lines_written(); }
  uint32_t column() const { return core_.column(); }
  // The printer writes through a core of its own over the same output and
  // hands the state back when done.
  detail::WriterCore<detail::StringSink>& core() { return core_; }

 private:
  detail::WriterCore<detail::StringSink> core_;
};

// Whether a held-back ";" must be written before this punctuator: text that
// could continue the previous statement.
bool punct_needs_semi(std::string_view text);

// Wraps a writer for minified output: every ";" is held back and written only
// when the next text needs it, so a statement before "}" loses its ";".
class SemiOmittingWriter final : public TextWriter {
 public:
  explicit SemiOmittingWriter(TextWriter& inner) : inner_(inner) {}

  void increase_indent() override { commit(), inner_.increase_indent(); }
  void decrease_indent() override { commit(), inner_.decrease_indent(); }
  void write_semi(Span span) override { deferred_ = span; }
  void write_space() override { commit(), inner_.write_space(); }
  void write_keyword(Span s, std::string_view t) override { commit(), inner_.write_keyword(s, t); }
  void write_operator(Span s, std::string_view t) override {
    commit(), inner_.write_operator(s, t);
  }
  void write_param(std::string_view t) override { commit(), inner_.write_param(t); }
  void write_property(std::string_view t) override { commit(), inner_.write_property(t); }
  void write_line() override { commit(), inner_.write_line(); }
  void write_lit(Span s, std::string_view t) override { commit(), inner_.write_lit(s, t); }
  void write_comment(std::string_view t) override { commit(), inner_.write_comment(t); }
  void write_str_lit(Span s, std::string_view t) override { commit(), inner_.write_str_lit(s, t); }
  void write_str(std::string_view t) override { commit(), inner_.write_str(t); }
  void write_symbol(Span s, std::string_view t) override { commit(), inner_.write_symbol(s, t); }
  void write_punct(Span span, std::string_view text) override {
    if (deferred_) {
      if (punct_needs_semi(text))
        commit();
      else
        deferred_.reset();
    }
    inner_.write_punct(span, text);
  }
  bool care_about_srcmap() const override { return inner_.care_about_srcmap(); }
  void add_srcmap(BytePos pos) override { inner_.add_srcmap(pos); }
  void commit_pending_semi() override { commit(); }
  bool can_ignore_invalid_unicodes() const override { return inner_.can_ignore_invalid_unicodes(); }

  TextWriter& inner() { return inner_; }
  // The ";" held back, for a printer that holds it itself meanwhile.
  std::optional<Span>& held_semi() { return deferred_; }

 private:
  void commit() {
    if (deferred_) {
      inner_.write_semi(*deferred_);
      deferred_.reset();
    }
  }
  TextWriter& inner_;
  std::optional<Span> deferred_;
};

}  // namespace quarn::codegen
