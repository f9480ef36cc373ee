#pragma once
// Diagnostics as a text report: the emitter that renders each diagnostic with
// excerpts read from the source map into a shared buffer, and the runner that
// turns a compilation's error diagnostics into its failure.

#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "quarn/common/diagnostic.h"
#include "quarn/common/error.h"
#include "quarn/common/handler.h"
#include "quarn/common/result.h"
#include "quarn/common/source_map.h"
#include "quarn/error_reporters/graphical.h"

namespace quarn {

// Excerpts of the files of one source map.
class SourceMapExcerpts final : public ExcerptSource {
 public:
  SourceMapExcerpts(std::shared_ptr<const SourceMap> cm, bool skip_file_name)
      : cm_(std::move(cm)), skip_file_name_(skip_file_name) {}
  Excerpt read_excerpt(uint32_t offset, uint32_t length, size_t lines_before,
                       size_t lines_after) const override;

 private:
  std::shared_ptr<const SourceMap> cm_;
  bool skip_file_name_;
};

// The report the renderer draws for one diagnostic.
Report report_for(const Diagnostic& diagnostic, const ExcerptSource& source);

// The rendered reports, and a count of those left out past the limit; the
// text taken ends with an "and N more errors" line when some were.
class SharedTextBuffer {
 public:
  void write(std::string_view text) {
    std::lock_guard lock(lock_);
    text_ += text;
  }
  void omit(bool is_error) {
    std::lock_guard lock(lock_);
    ++(is_error ? omitted_errors_ : omitted_others_);
  }
  std::string take();

 private:
  std::mutex lock_;
  std::string text_;
  size_t omitted_errors_ = 0;
  size_t omitted_others_ = 0;
};

// So many reports of one compilation (one file) are rendered; later ones are
// only counted, so that a file with thousands of errors gives a bounded text.
inline constexpr size_t kMaxRenderedReports = 100;

class TextReportEmitter final : public DiagnosticEmitter {
 public:
  TextReportEmitter(GraphicalReporter reporter, std::shared_ptr<const SourceMap> cm,
                    std::shared_ptr<SharedTextBuffer> out, bool skip_file_name,
                    size_t max_reports = kMaxRenderedReports)
      : reporter_(reporter),
        excerpts_(std::move(cm), skip_file_name),
        out_(std::move(out)),
        max_reports_(max_reports) {}
  void emit(const DiagnosticBuilder& builder) override;

 private:
  GraphicalReporter reporter_;
  SourceMapExcerpts excerpts_;
  std::shared_ptr<SharedTextBuffer> out_;
  size_t max_reports_;
  size_t rendered_ = 0;
};

namespace detail {
// A fresh handler on a colourless text report, for one run.
class TextReportRun {
 public:
  explicit TextReportRun(std::shared_ptr<const SourceMap> cm);
  Handler& handler() { return *handler_; }
  // The rendered text when the handler saw errors.
  std::optional<std::string> take_errors();
  void finish() { handler_->finish(); }

 private:
  std::shared_ptr<SharedTextBuffer> buffer_;
  std::unique_ptr<Handler> handler_;
};
}  // namespace detail

// Runs op(handler) with the handler installed in HANDLER. Without error
// diagnostics the result is op's own (warnings are not shown); otherwise the
// failure's message is the rendered report, with op's own failure as its cause.
template <class T, class F>
Result<T, Error> run_with_text_report(std::shared_ptr<const SourceMap> cm, F&& op) {
  detail::TextReportRun run(std::move(cm));
  std::optional<Result<T, Error>> result;
  HANDLER.set(run.handler(), [&] { result.emplace(op(run.handler())); });
  std::optional<std::string> text = run.take_errors();
  run.finish();
  if (!text) return std::move(*result);
  if (result->is_ok()) return Err{Error(std::move(*text))};
  return Err{Error(std::move(*text), std::move(*result).error())};
}

}  // namespace quarn
