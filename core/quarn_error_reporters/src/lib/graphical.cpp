/*
 * Draws a diagnostic report as text. A report goes through header, snippets, help and related
 * reports in that order, all appended to one string. For the snippets, labels are sorted by
 * offset, their excerpts are merged where they touch, and the resulting contexts are split into
 * lines with markers below them. Marker columns are computed with the same widths and the same
 * window that the source line was printed with, so changes to one side must be made to the other.
 * Word wrapping serves the header and the help text.
 */
#include "quarn/error_reporters/graphical.h"

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "quarn/common/unicode.h"
#include "quarn/common/utf8.h"

namespace quarn {

namespace {

size_t char_width(char32_t c) {
  // This must equal the number of spaces shown() puts in place of a tab, or the carets under a
  // line drift from the text.
  if (c == '\t') return 4;
  if (c < 0x20 || c == 0x7F) return 0;
  if (c < 0xA0) return 1;
  return static_cast<size_t>(display_width(c));
}

size_t text_width(std::string_view s) {
  size_t w = 0;
  for (size_t i = 0; i < s.size();) {
    size_t len;
    char32_t c = decode_utf8(s, i, len);
    w += char_width(c);
    // A decoded length of 0 still moves on by one byte, so the loop ends on malformed text.
    i += len == 0 ? 1 : len;
  }
  return w;
}

// The line without its final carriage return.
std::string_view body_of(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

// Text as shown: tabs become four spaces.
std::string shown(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\t')
      out += "    ";
    else
      out += c;
  }
  return out;
}

// A line too long to show whole is cut to a window of this many display
// columns, starting this many columns before what it is about; "..." marks
// each cut end. Byte caps keep runs of zero-width characters bounded too.
constexpr size_t kWindowColumns = 160;
constexpr size_t kColumnsBefore = 60;
constexpr size_t kBytesPerColumn = 4;
constexpr std::string_view kCut = "...";

bool too_long(std::string_view body, size_t width) {
  // Checked before measuring, so a huge line is not decoded just to learn that it is too long.
  // With a width of 200, anything over 800 bytes is cut, even if it takes few columns.
  if (body.size() > kBytesPerColumn * width) return true;
  return text_width(body) > width;
}

// The bytes [lo, hi) of a line that are shown.
struct Window {
  size_t lo = 0, hi = 0;
  size_t size = 0;  // of the whole line (without its CR)
  bool cut_before() const { return lo > 0; }
  bool cut_after() const { return hi < size; }
  // Columns taken by the leading "..."; marker columns inside the window are shifted by this much.
  size_t lead() const { return cut_before() ? kCut.size() : 0; }
};

bool continuation(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The whole line when it fits the width, else a window around byte `anchor`.
Window window_of(std::string_view body, size_t anchor, size_t width) {
  Window w{0, body.size(), body.size()};
  if (!too_long(body, width)) return w;
  // The anchor may lie past the body, for example on a removed carriage return or just after a
  // label's end.
  anchor = std::min(anchor, body.size());
  while (anchor > 0 && anchor < body.size() && continuation(body[anchor])) --anchor;
  size_t cols = 0;
  w.lo = anchor;
  while (w.lo > 0 && cols < kColumnsBefore && anchor - w.lo < kBytesPerColumn * kColumnsBefore) {
    size_t p = w.lo - 1;
    while (p > 0 && continuation(body[p])) --p;
    size_t len;
    char32_t c = decode_utf8(body, p, len);
    cols += len == 0 ? 1 : char_width(c);
    w.lo = p;
  }
  cols = 0;
  // Measuring starts again from the left end, so the 160 columns include those before the anchor.
  w.hi = w.lo;
  while (w.hi < body.size() && w.hi - w.lo < kBytesPerColumn * kWindowColumns) {
    size_t len;
    char32_t c = decode_utf8(body, w.hi, len);
    size_t cw = len == 0 ? 1 : char_width(c);
    // A wide character that would cross the limit is left out whole.
    if (cols + cw > kWindowColumns) break;
    cols += cw;
    w.hi += len == 0 ? 1 : len;
  }
  return w;
}

std::string shown(std::string_view body, const Window& w) {
  std::string out;
  if (w.cut_before()) out += kCut;
  out += shown(body.substr(w.lo, w.hi - w.lo));
  if (w.cut_after()) out += kCut;
  return out;
}

// Trailing spaces are dropped, so padding and empty gutter cells leave no trace at the end of a
// line.
void push_line(std::string& out, std::string line) {
  while (!line.empty() && line.back() == ' ') line.pop_back();
  out += line;
  out += '\n';
}

struct Line {
  size_t number;   // 1-based
  uint32_t start;  // position of the first byte
  std::string_view text;
  // The position just after the text, which is where the line feed sits if there is one.
  uint32_t end() const { return start + static_cast<uint32_t>(text.size()); }
};

struct Context {
  Excerpt excerpt;
  std::vector<const ReportLabel*> labels;
};

struct Placed {
  const ReportLabel* label;
  size_t first_line, last_line;  // indices into the context's lines
};

// The end is inclusive, so a label on the line feed belongs to the line it ends. The next line
// starts one position later, so no position matches two lines.
std::optional<size_t> line_of(const std::vector<Line>& lines, uint32_t pos) {
  for (size_t i = 0; i < lines.size(); ++i)
    if (pos >= lines[i].start && pos <= lines[i].end()) return i;
  return std::nullopt;
}

const char* symbol(Severity s) {
  switch (s) {
    case Severity::Error:
      return "x";
    case Severity::Warning:
      return "!";
    case Severity::Advice:
      return ">";
  }
  // Reached for a value outside the enumerators, which is drawn like an error.
  return "x";
}

const char* colour_of(Severity s) {
  switch (s) {
    case Severity::Error:
      return "\x1b[31m";
    case Severity::Warning:
      return "\x1b[33m";
    case Severity::Advice:
      return "\x1b[36m";
  }
  return "";
}

class Renderer {
 public:
  Renderer(const GraphicalReporter& config, std::string& out) : config_(config), out_(out) {}

  void report(const Report& r) {
    if (r.code) {
      out_ += *r.code;
      out_ += "\n\n";
    }
    Severity sev = r.severity.value_or(Severity::Error);
    std::string plain = std::string("  ") + symbol(sev) + " ";
    std::string header = wrap_text(r.message, config_.width - 2, plain, "  | ");
    // Colour goes in after wrapping, so the escape bytes do not count as columns. The symbol is
    // the single byte at index 2, after two spaces; a longer symbol would need a different
    // replacement length.
    if (config_.colour) header.replace(2, 1, std::string(colour_of(sev)) + symbol(sev) + "\x1b[0m");
    out_ += header;
    out_ += '\n';
    if (r.source && !r.labels.empty()) snippets(r);
    if (r.help) {
      out_ += wrap_text(*r.help, config_.width - 4, "  help: ", "        ");
      out_ += '\n';
    }
    if (!r.related.empty()) {
      out_ += '\n';
      for (const Report& rel : r.related) {
        switch (rel.severity.value_or(Severity::Error)) {
          case Severity::Error:
            out_ += "Error: ";
            break;
          case Severity::Warning:
            out_ += "Warning: ";
            break;
          case Severity::Advice:
            out_ += "Advice: ";
            break;
        }
        // The copy drops its own related reports, so nesting stops after one level. It keeps its
        // source and labels, and so gets its own snippets.
        Report flat = rel;
        flat.related.clear();
        report(flat);
      }
    }
  }

 private:
  void snippets(const Report& r) {
    std::vector<const ReportLabel*> labels;
    for (const ReportLabel& l : r.labels) labels.push_back(&l);
    // Merging below compares a new excerpt with the last context alone, which relies on this
    // order. Labels at the same offset stay in report order.
    std::stable_sort(labels.begin(), labels.end(), [](const ReportLabel* a, const ReportLabel* b) {
      return a->offset < b->offset;
    });
    std::vector<Context> contexts;
    size_t n = config_.context_lines;
    for (const ReportLabel* l : labels) {
      Excerpt ex = r.source->read_excerpt(l->offset, l->length, n, n);
      if (!contexts.empty()) {
        Context& last = contexts.back();
        uint32_t last_hi = last.excerpt.offset + last.excerpt.length;
        if (ex.offset <= last_hi && ex.name == last.excerpt.name) {
          uint32_t lo = std::min(last.excerpt.offset, ex.offset);
          uint32_t hi = std::max(last_hi, ex.offset + ex.length);
          // The union already contains the context lines, so none are added again.
          last.excerpt = r.source->read_excerpt(lo, hi - lo, 0, 0);
          last.labels.push_back(l);
          continue;
        }
      }
      contexts.push_back({std::move(ex), {l}});
    }
    // One line-number width for all excerpts keeps the frame straight.
    size_t last_line = 0;
    for (const Context& c : contexts) {
      std::string_view t = c.excerpt.text;
      size_t breaks = std::count(t.begin(), t.end(), '\n');
      if (!t.empty() && t.back() == '\n') --breaks;
      last_line = std::max(last_line, c.excerpt.line + 1 + breaks);
    }
    size_t width = std::to_string(last_line).size();
    for (size_t i = 0; i < contexts.size(); ++i) context(*r.source, contexts[i], i == 0, width);
    push_line(out_, std::string(width + 2, ' ') + "`----");
  }

  void context(const ExcerptSource& source, const Context& ctx, bool first, size_t width) {
    std::vector<Line> lines;
    std::string_view text = ctx.excerpt.text;
    uint32_t pos = ctx.excerpt.offset;
    size_t number = ctx.excerpt.line + 1;
    // Positions advance past the line feed too, so a line's start stays comparable with label
    // offsets.
    while (true) {
      size_t nl = text.find('\n');
      std::string_view piece = text.substr(0, nl);
      lines.push_back({number++, pos, piece});
      // The final line feed ends the last line; no empty line follows it.
      if (nl == std::string_view::npos || nl + 1 == text.size()) break;
      pos += static_cast<uint32_t>(nl + 1);
      text.remove_prefix(nl + 1);
    }
    std::string pad(width + 2, ' ');

    const ReportLabel* head = ctx.labels.front();
    // The header names the place of the first label, not the first line of the excerpt, which may
    // be context.
    Excerpt at = source.read_excerpt(head->offset, head->length, 0, 0);
    std::string header = pad + (first ? ",-[" : "|-[");
    if (ctx.excerpt.name) header += *ctx.excerpt.name + ":";
    header += std::to_string(at.line + 1) + ":" + std::to_string(at.column + 1) + "]";
    push_line(out_, header);

    std::vector<Placed> placed, multi;
    for (const ReportLabel* l : ctx.labels) {
      auto a = line_of(lines, l->offset);
      // The last byte covered, not the end: offset 10 with length 5 gives 14, so a label that
      // stops at a line feed does not spill onto the next line. An empty label stays on its own
      // offset. The sum is 64-bit so that it cannot wrap.
      uint64_t last = uint64_t{l->offset} + (l->length ? l->length - 1 : 0);
      if (last > UINT32_MAX) continue;
      auto b = line_of(lines, static_cast<uint32_t>(last));
      if (!a || !b) continue;  // outside the excerpt: not drawn
      Placed p{l, *a, *b};
      (p.first_line == p.last_line ? placed : multi).push_back(p);
    }

    auto cells = [&](size_t line, bool label_row) {
      std::string g;
      for (const Placed& m : multi) {
        if (label_row)
          g += (line >= m.first_line && line < m.last_line) ? "|  " : "   ";
        else if (line == m.first_line)
          g += ",->";
        else if (line > m.first_line && line < m.last_line)
          g += "|  ";
        else if (line == m.last_line)
          g += "|->";
        else
          g += "   ";
      }
      if (!g.empty()) g += ' ';
      return g;
    };

    for (size_t i = 0; i < lines.size(); ++i) {
      std::string num = std::to_string(lines[i].number);
      std::string_view body = body_of(lines[i].text);
      Window win = window_of(body, anchor(lines[i], i, placed, multi), config_.width);
      // The number is right-aligned; the subtraction cannot wrap because the width was taken from
      // the largest line number. This prefix is as wide as pad plus ": ", which keeps the marker
      // rows in line.
      push_line(out_, " " + std::string(width - num.size(), ' ') + num + " | " + cells(i, false) +
                          shown(body, win));
      singles(lines[i], i, placed, win, pad + ": " + cells(i, true));
      for (size_t k = 0; k < multi.size(); ++k) {
        if (multi[k].last_line != i) continue;
        std::string row = pad + ": ";
        for (size_t j = 0; j < multi.size(); ++j) {
          if (j == k)
            row += "`--";
          else
            row += (i >= multi[j].first_line && i < multi[j].last_line) ? "|  " : "   ";
          // The closing row runs to the right from its own lane, so lanes after it are not drawn.
          if (j == k) break;
        }
        row += "--";
        if (multi[k].label->text) row += " " + *multi[k].label->text;
        push_line(out_, row);
      }
    }
  }

  // Where in the line a cut line's window goes: the label that comes first in
  // the report among those on the line, else a multi-line label's start or end.
  static size_t anchor(const Line& line, size_t index, const std::vector<Placed>& placed,
                       const std::vector<Placed>& multi) {
    std::optional<uint32_t> at;
    const ReportLabel* first = nullptr;  // labels point into one vector, in report order
    // The list is in offset order, so report order is recovered by comparing addresses within the
    // label vector.
    for (const Placed& p : placed) {
      if (p.first_line != index || (first && std::less<>()(first, p.label))) continue;
      first = p.label;
      at = p.label->offset;
    }
    for (const Placed& m : multi) {
      if (at) break;
      if (m.first_line == index) at = m.label->offset;
    }
    for (const Placed& m : multi) {
      if (at) break;
      if (m.last_line == index) at = m.label->offset + m.label->length;
    }
    // A byte offset into the line. A context line without labels gives 0, so a long one is shown
    // from its beginning.
    return at && *at >= line.start ? *at - line.start : 0;
  }

  void singles(const Line& line, size_t index, const std::vector<Placed>& placed, const Window& win,
               const std::string& prefix) {
    // Columns are counted in the line as printed, including a leading "...".
    struct Mark {
      size_t start, width, mid;
      const std::optional<std::string>* text;
    };
    std::string_view body = body_of(line.text);
    std::vector<Mark> marks;
    for (const Placed& p : placed) {
      if (p.first_line != index) continue;
      uint32_t from = p.label->offset - line.start;
      // Cut to this line, so a label that includes the line feed does not reach beyond the text.
      uint64_t to = std::min<uint64_t>(uint64_t{from} + p.label->length, line.text.size());
      size_t start, w;
      if (from < win.lo) {
        // Outside a cut line's window: the label points at the cut mark.
        start = 0;
        w = kCut.size();
      } else if (from >= win.hi && win.cut_after()) {
        start = win.lead() + text_width(body.substr(win.lo, win.hi - win.lo));
        w = kCut.size();
      } else {
        start = win.lead() + text_width(body.substr(win.lo, from - win.lo));
        size_t end = win.cut_after() ? std::min<uint64_t>(to, win.hi) : to;
        // At least one column, so an empty label or one at the end of the line still gets a
        // marker.
        w = std::max<size_t>(1, text_width(line.text.substr(from, end - from)));
      }
      // The stem for the text hangs from the middle, leaning left: start 4 and width 5 give column
      // 6, drawn as "^^|^^".
      marks.push_back({start, w, start + (w - 1) / 2, &p.label->text});
    }
    if (marks.empty()) return;
    std::stable_sort(marks.begin(), marks.end(),
                     [](const Mark& a, const Mark& b) { return a.start < b.start; });
    size_t end = 0;
    for (const Mark& m : marks) end = std::max(end, m.start + m.width);
    std::string under(end, ' ');
    for (const Mark& m : marks) {
      for (size_t c = m.start; c < m.start + m.width; ++c) under[c] = '^';
      if (*m.text) under[m.mid] = '|';
    }
    push_line(out_, prefix + under);
    // Texts are written from right to left, each on its own row, while stems of labels further
    // left run on. Stems at columns 2 and 8 give "  |     `-- b" and then "  `-- a".
    for (size_t i = marks.size(); i-- > 0;) {
      if (!*marks[i].text) continue;
      std::string row(marks[i].mid, ' ');
      for (size_t j = 0; j < i; ++j)
        if (*marks[j].text && marks[j].mid < marks[i].mid) row[marks[j].mid] = '|';
      row += "`-- " + **marks[i].text;
      push_line(out_, prefix + row);
    }
  }

  // Both are references to the caller's objects, so a Renderer must not outlive the call that made
  // it.
  const GraphicalReporter& config_;
  std::string& out_;
};

// Writes one paragraph, ending with a line feed. The indent is passed by reference and becomes the
// rest indent after the first line, so the next paragraph continues with that one.
void wrap_paragraph(std::string& out, std::string_view text, size_t width, std::string_view& indent,
                    std::string_view rest) {
  std::string line(indent);
  size_t line_w = text_width(indent);
  bool has_word = false;
  auto flush = [&] {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line;
    out += '\n';
    indent = rest;
    line = std::string(rest);
    line_w = text_width(rest);
    has_word = false;
  };
  size_t i = 0;
  // The bound is inclusive so that empty text still yields one line holding the indent. Runs of
  // spaces give empty words, which keeps the extra spaces within a line.
  while (i <= text.size()) {
    size_t sp = text.find(' ', i);
    if (sp == std::string_view::npos) sp = text.size();
    std::string_view word = text.substr(i, sp - i);
    i = sp + 1;
    size_t w = text_width(word);
    // The 1 is the joining space: at width 10 without an indent, "hello world" needs 5 + 1 + 5 =
    // 11 columns and becomes two lines.
    if (has_word && line_w + 1 + w > width) flush();
    if (has_word) {
      line += ' ';
      ++line_w;
    }
    // A word wider than a whole line is broken where the line is full.
    size_t k = 0;
    while (k < word.size()) {
      size_t len;
      decode_utf8(word, k, len);
      if (len == 0) len = 1;
      size_t cw = text_width(word.substr(k, len));
      // A line holding nothing but its indent is not flushed, so a character goes onto it even
      // when it exceeds the width. Without this, a width no larger than the indent would give
      // empty lines.
      if (line_w + cw > width && line_w > text_width(indent)) flush();
      line.append(word.substr(k, len));
      line_w += cw;
      k += len;
    }
    has_word = true;
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  out += line;
  out += '\n';
  indent = rest;
}

}  // namespace

std::string wrap_text(std::string_view text, size_t width, std::string_view first_indent,
                      std::string_view rest_indent) {
  std::string out;
  std::string_view indent = first_indent;
  size_t start = 0;
  while (true) {
    size_t nl = text.find('\n', start);
    std::string_view para = text.substr(start, nl == std::string_view::npos ? nl : nl - start);
    wrap_paragraph(out, para, width, indent, rest_indent);
    // Checked after the paragraph is written, so text without a line feed, or empty text, still
    // produces a line and pop_back() below has something to remove.
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  out.pop_back();  // the last line break is the caller's
  return out;
}

void GraphicalReporter::render(const Report& report, std::string& out) const {
  Renderer(*this, out).report(report);
}

bool colour_allowed_by(const char* value) {
  // The null test, for an unset variable, must come first because a string_view cannot be built
  // from a null pointer.
  return value == nullptr || std::string_view(value) != "1";
}

bool colour_allowed() {
  // The static is initialised on the first call, so later changes to the environment have no
  // effect.
  static const bool allowed = colour_allowed_by(std::getenv("NO_COLOR"));
  return allowed;
}

GraphicalReporter make_graphical_reporter(ColourMode mode) {
  GraphicalReporter r;
  // Always does not consult the environment; Auto does. The width keeps its default of 200.
  r.colour = mode == ColourMode::Always || (mode == ColourMode::Auto && colour_allowed());
  r.context_lines = 3;
  return r;
}

}  // namespace quarn
