#pragma once
// A graphical text renderer of diagnostic reports: a header line with the
// severity symbol, source excerpts in a frame with line numbers and labels
// drawn under the labelled text, a help line and related reports.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarn {

enum class Severity : uint8_t { Error, Warning, Advice };

// A piece of source around a labelled span, widened to whole lines.
struct Excerpt {
  std::string text;
  uint32_t offset = 0;  // in the source map's position space
  uint32_t length = 0;
  size_t line = 0;    // 0-based line of the first byte
  size_t column = 0;  // 0-based display column of the first byte
  size_t line_count = 0;
  std::optional<std::string> name;
};

class ExcerptSource {
 public:
  virtual ~ExcerptSource() = default;
  virtual Excerpt read_excerpt(uint32_t offset, uint32_t length, size_t lines_before,
                               size_t lines_after) const = 0;
};

struct ReportLabel {
  uint32_t offset = 0;
  uint32_t length = 0;
  std::optional<std::string> text;
};

struct Report {
  std::string message;
  std::optional<std::string> code;
  std::optional<Severity> severity;
  std::optional<std::string> help;
  const ExcerptSource* source = nullptr;
  std::vector<ReportLabel> labels;
  std::vector<Report> related;
};

enum class ColourMode : uint8_t { Auto = 0, Always = 1, Never = 2 };

struct GraphicalReporter {
  bool colour = false;  // ANSI styles on the severity symbols
  size_t context_lines = 1;
  size_t width = 200;

  void render(const Report& report, std::string& out) const;
};

// Whether the process may use colour: not when NO_COLOR is exactly "1". Read once.
bool colour_allowed();
bool colour_allowed_by(const char* no_color_value);

// The configuration diagnostics use: ASCII frames; colour only for Always, or
// for Auto when colour is allowed; three context lines.
GraphicalReporter make_graphical_reporter(ColourMode mode);

// Wraps at spaces so that no line is wider than `width` display columns,
// breaking words that do not fit on a line of their own.
std::string wrap_text(std::string_view text, size_t width, std::string_view first_indent,
                      std::string_view rest_indent);

}  // namespace quarn
