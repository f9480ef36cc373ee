/*
 * Turns diagnostics into report text and holds that text until a run asks for it. A diagnostic
 * passed to TextReportEmitter::emit is converted by report_for, drawn by the reporter with source
 * lines fetched through SourceMapExcerpts, and written to a SharedTextBuffer. TextReportRun shares
 * that buffer with its handler's emitter, so take_errors can collect what was written. Once the
 * emitter's limit is reached, diagnostics are only counted, and the counts form the closing line
 * of the text.
 */
#include "quarn/error_reporters/text_report.h"

#include <string_view>

#include "quarn/common/internal_error.h"
#include "quarn/common/utf8.h"

namespace quarn {

namespace {

struct Located {
  SourceFilePtr file;
  uint32_t lo, hi;  // offsets in the file
};

// Both ends non-zero, in one file, inside it.
std::optional<Located> locate(const SourceMap& cm, uint32_t lo, uint32_t hi) {
  if (lo == 0 || hi == 0 || lo > hi) return std::nullopt;
  auto a = cm.try_lookup_byte_offset(BytePos(lo));
  auto b = cm.try_lookup_byte_offset(BytePos(hi));
  if (a.is_err() || b.is_err() || a->file != b->file) return std::nullopt;
  size_t size = a->file->text().size();
  // An offset equal to the size is accepted: it is the end of the file, where a range may stop.
  if (a->offset > size || b->offset > size) return std::nullopt;
  return Located{a->file, a->offset, b->offset};
}

// Length covered by `count` pieces between line feeds, walking away from the
// position: sum of (piece length + 1) minus 1.
uint32_t widen(std::string_view text, size_t count, bool backwards) {
  // The count must be at least 1, or the final subtraction wraps; callers pass context + 1. Going
  // backwards over "aaa\nb" with a count of 4, the pieces add 1 + 1 and 3 + 1, and the result 5
  // stops at the start of the text.
  uint32_t total = 0;
  size_t taken = 0;
  while (taken < count) {
    size_t nl = backwards ? text.rfind('\n') : text.find('\n');
    size_t piece = nl == std::string_view::npos ? text.size()
                   : backwards                  ? text.size() - nl - 1
                                                : nl;
    total += static_cast<uint32_t>(piece + 1);
    ++taken;
    if (nl == std::string_view::npos) break;
    text = backwards ? text.substr(0, nl) : text.substr(nl + 1);
  }
  return total - 1;
}

std::optional<Severity> severity_of(Level level) {
  switch (level) {
    case Level::Bug:
    case Level::Fatal:
    case Level::PhaseFatal:
    case Level::Error:
    case Level::FailureNote:
      return Severity::Error;
    case Level::Warning:
      return Severity::Warning;
    case Level::Note:
    case Level::Help:
      return Severity::Advice;
    case Level::Cancelled:
      return std::nullopt;
  }
  return std::nullopt;
}

std::vector<ReportLabel> labels_of(const MultiSpan& span) {
  std::vector<ReportLabel> out;
  // A span that ends before it starts gives a length that wraps modulo 2^32. read_excerpt adds it
  // to the offset, which wraps back to the true end, and then swaps the two.
  for (const LabelledSpan& l : span.labelled_spans())
    out.push_back({l.span.lo.value, l.span.hi.value - l.span.lo.value, l.label});
  return out;
}

std::string first_part(const Message& m) {
  return m.empty() ? std::string() : m.front().text;
}

}  // namespace

Excerpt SourceMapExcerpts::read_excerpt(uint32_t offset, uint32_t length, size_t before,
                                        size_t after) const {
  uint32_t lo = offset, hi = offset + length;
  if (lo > hi) std::swap(lo, hi);
  if (auto at = locate(*cm_, lo, hi)) {
    lo -= widen(at->file->text().substr(0, at->lo), before + 1, true);
  }
  // Looked up again because lo may have moved. If the first lookup failed, lo is unchanged and
  // this one fails too, so such a range is widened on neither side.
  if (auto at = locate(*cm_, lo, hi)) {
    hi += widen(at->file->text().substr(at->hi), after + 1, false);
  }
  Excerpt ex;
  auto at = locate(*cm_, lo, hi);
  // Compared after widening, so an empty span on a line with text still gets that line.
  if (at && lo != hi)
    ex.text = std::string(at->file->text().substr(at->lo, at->hi - at->lo));
  else
    ex.text = " ";
  ex.offset = lo;
  ex.length = hi - lo;
  auto file = cm_->find_source_file(BytePos(lo));
  if (file.is_ok()) {
    // An end left unwidened may sit inside a character; its line and column
    // are those of the character's first byte.
    std::string_view text = (*file)->text();
    uint32_t at_char = lo;
    // i is the offset in the file and steps back over bytes of the form 10xxxxxx: from the second
    // byte of E2 82 AC it moves one byte to E2. ex.offset keeps the unmoved lo.
    for (uint32_t i = lo - (*file)->start_pos().value;
         i > 0 && i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80; --i)
      --at_char;
    auto loc = cm_->lookup_char_pos_in_file(*file, BytePos(at_char));
    if (loc.is_ok()) {
      ex.line = loc->line == 0 ? 0 : loc->line - 1;
      ex.column = loc->display_column;
    }
    ex.line_count = (*file)->line_starts().size();
    if (!skip_file_name_) {
      const FileName& name = *(*file)->name();
      switch (name.kind()) {
        case FileName::Kind::Real:
          ex.name = utf8_lossy(name.payload());
          break;
        case FileName::Kind::Custom:
          ex.name = name.payload();
          break;
        default:  // the anonymous file shows "<anon>", as in source maps
          ex.name = name.to_string();
      }
    }
  }
  return ex;
}

Report report_for(const Diagnostic& d, const ExcerptSource& source) {
  Report r;
  r.message = first_part(d.message);
  if (d.code) r.code = d.code->text;
  r.severity = severity_of(d.level);
  auto primary = d.span.first_primary_span();
  // Without a usable primary span the source stays unset, though the labels are still copied. The
  // report holds a pointer, so the source must outlive it.
  if (primary && primary->lo.value != 0 && primary->hi.value != 0) r.source = &source;
  r.labels = labels_of(d.span);
  for (const SubDiagnostic& child : d.children) {
    if (child.level == Level::Help) {
      // Only the first help is kept. The continue sits outside this test, so later ones are
      // dropped instead of becoming related reports.
      if (!r.help) r.help = first_part(child.message);
      continue;
    }
    Report rel;
    rel.message = first_part(child.message);
    rel.severity = severity_of(child.level);
    rel.source = &source;
    rel.labels = labels_of(child.span);
    r.related.push_back(std::move(rel));
  }
  return r;
}

std::string SharedTextBuffer::take() {
  std::lock_guard lock(lock_);
  // Text and counts are cleared under one lock, so a second call starts from nothing.
  std::string text = std::exchange(text_, std::string());
  auto count = [](size_t n, const char* one, const char* many) {
    return std::to_string(n) + " more " + (n == 1 ? one : many);
  };
  if (omitted_errors_ || omitted_others_) {
    text += "and ";
    if (omitted_errors_) text += count(omitted_errors_, "error", "errors");
    if (omitted_errors_ && omitted_others_) text += " and ";
    if (omitted_others_) text += count(omitted_others_, "warning", "warnings");
    text += '\n';
  }
  omitted_errors_ = omitted_others_ = 0;
  return text;
}

void TextReportEmitter::emit(const DiagnosticBuilder& builder) {
  if (rendered_ >= max_reports_) {
    out_->omit(is_error_level(builder.diagnostic().level));
    return;
  }
  ++rendered_;
  std::string text;
  reporter_.render(report_for(builder.diagnostic(), excerpts_), text);
  out_->write(text);
}

namespace detail {

TextReportRun::TextReportRun(std::shared_ptr<const SourceMap> cm)
    : buffer_(std::make_shared<SharedTextBuffer>()) {
  handler_ = Handler::with_emitter(
      true, false,
      std::make_unique<TextReportEmitter>(make_graphical_reporter(ColourMode::Never), std::move(cm),
                                          buffer_, false));
}

std::optional<std::string> TextReportRun::take_errors() {
  // Warnings alone give nullopt and stay in the buffer; with an error present, the text includes
  // them.
  if (!handler_->has_errors()) return std::nullopt;
  std::string text = buffer_->take();
  // Valid UTF-8 passes through utf8_lossy unchanged, so a difference means malformed bytes.
  if (utf8_lossy(text) != text) internal_error("error string should be utf8");
  return text;
}

}  // namespace detail

}  // namespace quarn
