/*
 * Compiles double-brace templates into a tree and renders that tree against named values. Parser
 * alternates between literal text and tags and calls itself for blocks, while ExprParser turns the
 * inside of a tag into paths, literals and helper calls. Renderer walks the nodes with a stack of
 * frames: the root data lies at the bottom, and with and each push a frame for the value their
 * body sees. Syntax errors come up at compile time, unknown helpers at render time. The tree owns
 * its strings, so the template text need not outlive compilation.
 */
#include "quarn/template/template.h"

#include <cmath>
#include <cstdio>
#include <optional>

namespace quarn::templates {

// ---- the compiled tree ------------------------------------------------------

struct Expr {
  // A Literal whose value is left unset stands for null and undefined.
  enum class Kind { Path, Literal, Call };
  Kind kind = Kind::Path;
  std::vector<std::string> path;  // Path: segments; "." is the current value, ".." its parent
  Value literal;                  // Literal
  std::string name;               // Call
  std::vector<Expr> args;         // Call
};

// One struct serves all three kinds, so the fields of the other kinds stay at their defaults.
struct Node {
  enum class Kind { Text, Output, Block };
  Kind kind = Kind::Text;
  std::string text;  // Text
  Expr expr;         // Output: the value; Block: the helper call
  bool escape = true;
  std::vector<Node> body;     // Block
  std::vector<Node> inverse;  // Block: the else part
};

// False are nothing, empty text, an empty list, zero, NaN and false. The text 0 is not empty and
// so counts as true.
bool Value::truthy() const {
  if (const auto* s = std::get_if<std::string>(&v)) return !s->empty();
  if (const auto* l = std::get_if<std::vector<std::string>>(&v)) return !l->empty();
  if (const auto* d = std::get_if<double>(&v)) return *d != 0 && !std::isnan(*d);
  if (const auto* b = std::get_if<bool>(&v)) return *b;
  return false;
}

std::string Value::render() const {
  if (const auto* s = std::get_if<std::string>(&v)) return *s;
  if (const auto* l = std::get_if<std::vector<std::string>>(&v)) {
    std::string out = "[";
    // A list of a and b gives [a, b].
    for (size_t i = 0; i < l->size(); ++i) out += (i ? ", " : "") + (*l)[i];
    return out + "]";
  }
  if (const auto* d = std::get_if<double>(&v)) {
    char buf[32];
    // Whole numbers are printed as integers, since %g would turn 1000000 into 1e+06. The bound
    // keeps the cast to long long in range and sends infinities to the other branch; NaN goes
    // there because it does not equal itself. Fractions keep six significant digits.
    if (std::trunc(*d) == *d && std::fabs(*d) < 1e15)
      std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(*d));
    else
      std::snprintf(buf, sizeof buf, "%g", *d);
    return buf;
  }
  if (const auto* b = std::get_if<bool>(&v)) return *b ? "true" : "false";
  return {};
}

// Works in one pass over the input, so the ampersands it writes are not escaped again.
std::string html_escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#x27;";
        break;
      case '`':
        out += "&#x60;";
        break;
      case '=':
        out += "&#x3D;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

namespace {

// ---- parsing ------------------------------------------------------------------

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Splits the inside of a tag into expressions separated by white space. A parenthesised part is
// cut out whole and given to a new parser.
class ExprParser {
 public:
  explicit ExprParser(std::string_view s) : s_(s) {}

  // Skipping white space before each round means one() starts on a character that exists and is
  // not blank. Blank input gives an empty list, which the callers reject.
  Result<std::vector<Expr>, Error> all() {
    std::vector<Expr> out;
    skip();
    while (i_ < s_.size()) {
      out.push_back(QUARN_TRY(one()));
      skip();
    }
    return out;
  }

 private:
  void skip() {
    while (i_ < s_.size() && is_space(s_[i_])) ++i_;
  }

  Result<Expr, Error> one() {
    char c = s_[i_];
    if (c == '(') {
      ++i_;
      // The opening parenthesis is already consumed, hence a depth of 1. Parentheses inside quotes
      // are not counted.
      size_t depth = 1, start = i_;
      bool quoted = false;
      char quote = 0;
      for (; i_ < s_.size(); ++i_) {
        char d = s_[i_];
        if (quoted) {
          if (d == quote) quoted = false;
        } else if (d == '"' || d == '\'') {
          quoted = true;
          quote = d;
        } else if (d == '(') {
          ++depth;
        } else if (d == ')' && --depth == 0) {
          break;
        }
      }
      if (i_ >= s_.size()) return Err{Error("unclosed sub expression")};
      // The view excludes the outer parentheses. For (eq a (len b)) the inner parser yields eq, a
      // and a call of len, and call_of makes the first of them the helper name.
      std::vector<Expr> inner = QUARN_TRY(ExprParser(s_.substr(start, i_ - start)).all());
      ++i_;
      return call_of(std::move(inner));
    }
    if (c == '"' || c == '\'') {
      ++i_;
      std::string text;
      for (; i_ < s_.size() && s_[i_] != c; ++i_) {
        // A backslash makes the next character literal, so an escaped quote does not end the text.
        // There are no other escapes: a backslash and n give n.
        if (s_[i_] == '\\' && i_ + 1 < s_.size()) ++i_;
        text += s_[i_];
      }
      if (i_ >= s_.size()) return Err{Error("unterminated string literal")};
      ++i_;
      Expr e;
      e.kind = Expr::Kind::Literal;
      e.literal.v = std::move(text);
      return e;
    }
    size_t start = i_;
    while (i_ < s_.size() && !is_space(s_[i_]) && s_[i_] != '(' && s_[i_] != ')') {
      // Brackets may hold spaces and parentheses, so [my key] is one segment. The loop stops on
      // the closing bracket and the step below goes past it.
      if (s_[i_] == '[') {
        while (i_ < s_.size() && s_[i_] != ']') ++i_;
        if (i_ >= s_.size()) return Err{Error("unclosed [ in a path")};
      }
      ++i_;
    }
    // Reached for a stray closing parenthesis, the one character that neither starts an expression
    // nor belongs to a word. It also ensures that word() gets non-empty text.
    if (i_ == start) return Err{Error(std::string("unexpected '") + s_[i_] + "'")};
    return word(s_.substr(start, i_ - start));
  }

  static Result<Expr, Error> call_of(std::vector<Expr> items) {
    if (items.empty()) return Err{Error("empty sub expression")};
    Expr head = std::move(items.front());
    // A helper name is a path of one segment, so (a.b c) and ("x" c) are errors.
    if (head.kind != Expr::Kind::Path || head.path.size() != 1)
      return Err{Error("a helper name must be a simple name")};
    Expr e;
    e.kind = Expr::Kind::Call;
    e.name = head.path.front();
    e.args.assign(std::make_move_iterator(items.begin() + 1), std::make_move_iterator(items.end()));
    return e;
  }

  // Literals are tried before paths. A name such as true or null can therefore not be read as a
  // path unless it is written otherwise, for example in brackets.
  static Result<Expr, Error> word(std::string_view w) {
    Expr e;
    if (w == "true" || w == "false") {
      e.kind = Expr::Kind::Literal;
      e.literal.v = w == "true";
      return e;
    }
    if (w == "null" || w == "undefined") {
      e.kind = Expr::Kind::Literal;
      return e;
    }
    if ((w[0] >= '0' && w[0] <= '9') || (w[0] == '-' && w.size() > 1)) {
      // strtod needs terminated text, which a view does not promise. The number must fill the
      // whole word: 12px stops at p and goes on as a path.
      std::string t(w);
      char* end = nullptr;
      double d = std::strtod(t.c_str(), &end);
      if (end && *end == 0) {
        e.kind = Expr::Kind::Literal;
        e.literal.v = d;
        return e;
      }
    }
    e.kind = Expr::Kind::Path;
    // For ../items.0 the segments are .. and items and 0, with the separators dropped.
    size_t i = 0;
    while (i < w.size()) {
      std::string_view seg;
      // Tested before the single dot, which would otherwise take it as two current-value segments.
      if (w.compare(i, 2, "..") == 0) {
        seg = "..";
        i += 2;
      } else if (w[i] == '.') {
        seg = ".";
        i += 1;
      } else if (w[i] == '[') {
        // one() has already refused an unclosed bracket, so the search finds its match. The text
        // between is taken as it stands.
        size_t close = w.find(']', i);
        seg = w.substr(i + 1, close - i - 1);
        i = close + 1;
      } else {
        size_t j = i;
        while (j < w.size() && w[j] != '.' && w[j] != '/' && w[j] != '[') ++j;
        seg = w.substr(i, j - i);
        i = j;
        if (seg == "this") seg = ".";
      }
      e.path.emplace_back(seg);
      // A dot after this is not skipped but becomes a further current-value segment. So this.a
      // gives two such segments and a, and lookup passes over both.
      if (i < w.size() && (w[i] == '/' || (w[i] == '.' && seg != "." && seg != ".."))) ++i;
    }
    if (e.path.empty()) return Err{Error("empty path")};
    return e;
  }

  std::string_view s_;
  size_t i_ = 0;
};

// The content is a view into the template text without braces, tildes or the leading sign that
// chose the kind.
struct Tag {
  enum class Kind { Output, Raw, Open, Close, Else, Comment };
  Kind kind;
  std::string_view content;
  bool trim_before = false, trim_after = false;
};

// Recursive descent over the text, with one position shared by all levels. nodes() reads one level
// and calls itself for the body and the else part of a block.
class Parser {
 public:
  explicit Parser(std::string_view s) : s_(s) {}

  Result<std::vector<Node>, Error> parse() {
    std::vector<Node> out = QUARN_TRY(nodes(""));
    return out;
  }

 private:
  // Reads nodes until the closing tag of `block` (or the end when empty).
  Result<std::vector<Node>, Error> nodes(std::string_view block) {
    std::vector<Node> out;
    while (true) {
      // Text is read before each tag, so each round leaves the position either at the end or on an
      // opening pair of braces.
      std::string text = QUARN_TRY(read_text());
      if (!text.empty()) {
        Node n;
        n.text = std::move(text);
        out.push_back(std::move(n));
      }
      if (i_ >= s_.size()) {
        if (!block.empty()) return Err{Error("unclosed block '" + std::string(block) + "'")};
        return out;
      }
      Tag tag = QUARN_TRY(read_tag());
      // The text before the tag is already a node, so it is trimmed afterwards. If it was all
      // white space, an empty node stays and writes nothing.
      if (tag.trim_before && !out.empty() && out.back().kind == Node::Kind::Text) {
        std::string& t = out.back().text;
        while (!t.empty() && is_space(t.back())) t.pop_back();
      }
      // The text after this tag is not read yet, perhaps not even at this level, so the wish is
      // kept in a member until the next read_text.
      trim_next_ = tag.trim_after;
      switch (tag.kind) {
        case Tag::Kind::Comment:
          break;
        case Tag::Kind::Output:
        case Tag::Kind::Raw: {
          std::vector<Expr> items = QUARN_TRY(ExprParser(tag.content).all());
          Node n;
          n.kind = Node::Kind::Output;
          n.escape = tag.kind == Tag::Kind::Output;
          n.expr = QUARN_TRY(output_expr(std::move(items)));
          out.push_back(std::move(n));
          break;
        }
        case Tag::Kind::Open: {
          std::vector<Expr> items = QUARN_TRY(ExprParser(tag.content).all());
          // The tag must begin with a one-segment name such as if in {{#if x}}; the remaining
          // items become its arguments.
          if (items.empty() || items[0].kind != Expr::Kind::Path || items[0].path.size() != 1)
            return Err{Error("a block needs a helper name")};
          Node n;
          n.kind = Node::Kind::Block;
          n.expr.kind = Expr::Kind::Call;
          n.expr.name = items[0].path[0];
          n.expr.args.assign(std::make_move_iterator(items.begin() + 1),
                             std::make_move_iterator(items.end()));
          n.body = QUARN_TRY(nodes(n.expr.name));
          // The nested call stopped at an else or at the closing tag, and the flag tells which. It
          // is cleared before the else part is read, so that an inner block does not take it for
          // its own.
          if (saw_else_) {
            saw_else_ = false;
            n.inverse = QUARN_TRY(nodes(n.expr.name));
          }
          out.push_back(std::move(n));
          break;
        }
        case Tag::Kind::Else:
          if (block.empty()) return Err{Error("'else' outside of a block")};
          saw_else_ = true;
          return out;
        case Tag::Kind::Close: {
          // read_tag drops blanks before the slash; those after it and at the end are dropped
          // here, so {{/ if }} closes if.
          std::string_view name = tag.content;
          while (!name.empty() && is_space(name.back())) name.remove_suffix(1);
          while (!name.empty() && is_space(name.front())) name.remove_prefix(1);
          if (name != block)
            return Err{
                Error("unexpected closing block '" + std::string(name) + "'" +
                      (block.empty() ? std::string() : ", expected '" + std::string(block) + "'"))};
          return out;
        }
      }
    }
  }

  // A single item stays as it is, so {{name}} remains a path and the renderer decides whether it
  // names a helper. With several items the first is the helper: {{eq a b}} becomes a call of eq
  // with two arguments.
  static Result<Expr, Error> output_expr(std::vector<Expr> items) {
    if (items.empty()) return Err{Error("empty expression")};
    if (items.size() == 1) return std::move(items[0]);
    Expr head = std::move(items[0]);
    if (head.kind != Expr::Kind::Path || head.path.size() != 1)
      return Err{Error("a helper name must be a simple name")};
    Expr e;
    e.kind = Expr::Kind::Call;
    e.name = head.path[0];
    e.args.assign(std::make_move_iterator(items.begin() + 1), std::make_move_iterator(items.end()));
    return e;
  }

  // Stops at the end or before an opening pair of braces.
  Result<std::string, Error> read_text() {
    std::string out;
    while (i_ < s_.size()) {
      // A backslash turns the braces into plain text and reading goes on, so \{{x}} comes out as
      // {{x}}.
      if (s_.compare(i_, 3, "\\{{") == 0) {
        out += "{{";
        i_ += 3;
        continue;
      }
      if (s_.compare(i_, 2, "{{") == 0) break;
      out += s_[i_++];
    }
    // The flag is cleared even when the text is empty, so a trim does not reach past the next tag.
    if (trim_next_) {
      size_t k = 0;
      while (k < out.size() && is_space(out[k])) ++k;
      out.erase(0, k);
      trim_next_ = false;
    }
    return out;
  }

  // Expects the position on an opening pair of braces, and on success leaves it just behind the
  // closing ones.
  Result<Tag, Error> read_tag() {
    // Kept for the error messages, which give the offset of the tag and not of the place where the
    // search failed.
    size_t open = i_;
    i_ += 2;
    Tag tag{Tag::Kind::Output, {}};
    bool triple = i_ < s_.size() && s_[i_] == '{';
    if (triple) ++i_;
    if (i_ < s_.size() && s_[i_] == '~') {
      tag.trim_before = true;
      ++i_;
    }
    // This form ends at two dashes followed by the closing braces, with an optional tilde between,
    // so it may contain closing braces. The short form with a bare exclamation mark ends at the
    // first pair.
    if (!triple && s_.compare(i_, 3, "!--") == 0) {
      size_t end = s_.find("--", i_ + 3);
      while (end != std::string_view::npos) {
        size_t k = end + 2;
        if (k < s_.size() && s_[k] == '~') ++k;
        if (s_.compare(k, 2, "}}") == 0) {
          tag.trim_after = k > end + 2;
          i_ = k + 2;
          tag.kind = Tag::Kind::Comment;
          return tag;
        }
        // Moves on by one character because dashes can overlap: in ---}} the first pair of dashes
        // fails and the second one matches.
        end = s_.find("--", end + 1);
      }
      return Err{Error("unclosed comment at offset " + std::to_string(open))};
    }
    std::string_view close = triple ? "}}}" : "}}";
    size_t end = s_.find(close, i_);
    if (end == std::string_view::npos)
      return Err{Error("unclosed expression at offset " + std::to_string(open))};
    size_t content_end = end;
    // The tilde is cut off the content here and remembered as a flag. The test against i_ keeps
    // empty content from looking at a character before it.
    if (content_end > i_ && s_[content_end - 1] == '~') {
      tag.trim_after = true;
      --content_end;
    }
    std::string_view content = s_.substr(i_, content_end - i_);
    i_ = end + close.size();
    // Inside triple braces no leading sign has a meaning, so the content goes to the expression
    // parser as it is.
    if (triple) {
      tag.kind = Tag::Kind::Raw;
      tag.content = content;
      return tag;
    }
    // Blanks are dropped first so that the sign is found in {{ #if x }} as well.
    size_t k = 0;
    while (k < content.size() && is_space(content[k])) ++k;
    content.remove_prefix(k);
    if (content.empty()) return Err{Error("empty expression at offset " + std::to_string(open))};
    switch (content[0]) {
      case '!':
        tag.kind = Tag::Kind::Comment;
        return tag;
      case '#':
        tag.kind = Tag::Kind::Open;
        tag.content = content.substr(1);
        return tag;
      case '/':
        tag.kind = Tag::Kind::Close;
        tag.content = content.substr(1);
        return tag;
      case '&':
        tag.kind = Tag::Kind::Raw;
        tag.content = content.substr(1);
        return tag;
      case '^':
        if (content.size() == 1) {
          tag.kind = Tag::Kind::Else;
          return tag;
        }
        break;
      default:
        break;
    }
    std::string_view trimmed = content;
    while (!trimmed.empty() && is_space(trimmed.back())) trimmed.remove_suffix(1);
    if (trimmed == "else") {
      tag.kind = Tag::Kind::Else;
      return tag;
    }
    tag.kind = Tag::Kind::Output;
    tag.content = content;
    return tag;
  }

  std::string_view s_;
  size_t i_ = 0;
  // Set from the closing tilde of a tag and used up by the next read_text, also across block
  // levels.
  bool trim_next_ = false;
  bool saw_else_ = false;
};

// ---- rendering ----------------------------------------------------------------

struct Frame {
  // Set in the root frame alone, and not owned. A null pointer means the frame holds a value
  // instead.
  const Data* data = nullptr;  // the root
  Value value;                 // otherwise
  // Set by each, together with count; empty in the root frame and in frames of with.
  std::optional<size_t> index;
  size_t count = 0;
};

using RichHelper = std::function<Value(const std::vector<Value>&)>;

// Values of different types are unequal, so the number 1 does not equal the text 1. Two missing
// values are equal.
bool value_eq(const Value& a, const Value& b) {
  return a.v == b.v;
}

}  // namespace

// The built-in helpers answer values (flags for the tests) so that blocks
// can branch on them.
struct BuiltIns {
  // Built on the first call and shared afterwards.
  static const std::map<std::string, RichHelper, std::less<>>& get() {
    static const std::map<std::string, RichHelper, std::less<>> table = {
        {"lookup",
         [](const std::vector<Value>& p) -> Value {
           if (p.size() < 2) return {};
           const auto* list = std::get_if<std::vector<std::string>>(&p[0].v);
           const double* index = std::get_if<double>(&p[1].v);
           std::optional<size_t> at;
           // The index may come as a number or as text that is a decimal number throughout. A
           // fraction is cut off, so 1.9 reads item 1; a negative number finds nothing.
           if (index && *index >= 0) at = static_cast<size_t>(*index);
           if (const std::string* s = p[1].text()) {
             char* end = nullptr;
             unsigned long n = std::strtoul(s->c_str(), &end, 10);
             if (!s->empty() && end && *end == 0) at = n;
           }
           if (list && at && *at < list->size()) return Value{(*list)[*at]};
           return {};
         }},
        {"eq",
         [](const std::vector<Value>& p) -> Value {
           return Value{p.size() >= 2 && value_eq(p[0], p[1])};
         }},
        {"ne",
         [](const std::vector<Value>& p) -> Value {
           // The exact opposite of eq, so with fewer than two arguments it answers true.
           return Value{!(p.size() >= 2 && value_eq(p[0], p[1]))};
         }},
        {"not",
         [](const std::vector<Value>& p) -> Value { return Value{p.empty() || !p[0].truthy()}; }},
        {"and",
         [](const std::vector<Value>& p) -> Value {
           // With no arguments the answer is false. The arguments are evaluated before the helper
           // runs, so a failing one is an error even after a false one.
           bool all = !p.empty();
           for (const Value& v : p) all = all && v.truthy();
           return Value{all};
         }},
        {"or",
         [](const std::vector<Value>& p) -> Value {
           bool any = false;
           for (const Value& v : p) any = any || v.truthy();
           return Value{any};
         }},
        {"len",
         [](const std::vector<Value>& p) -> Value {
           if (p.empty()) return Value{0.0};
           // Counts bytes and not characters, so a two-byte UTF-8 letter adds two.
           if (const std::string* s = p[0].text()) return Value{static_cast<double>(s->size())};
           if (const auto* l = std::get_if<std::vector<std::string>>(&p[0].v))
             return Value{static_cast<double>(l->size())};
           return Value{0.0};
         }},
    };
    return table;
  }
};

// Serves one rendering. It keeps references to the helpers and a pointer to the data, which must
// stay alive and unchanged meanwhile.
class Renderer {
 public:
  Renderer(const std::map<std::string, Helper, std::less<>>& helpers, const Data& data)
      : helpers_(helpers) {
    Frame root;
    root.data = &data;
    stack_.push_back(std::move(root));
  }

  // Appends to out as it goes. After an error out holds the part written so far, which
  // render_template discards.
  Status<Error> nodes(const std::vector<Node>& list, std::string& out) {
    for (const Node& n : list) {
      switch (n.kind) {
        case Node::Kind::Text:
          out += n.text;
          break;
        case Node::Kind::Output: {
          // eval sets this for registered helpers, whose text is written unescaped. Results of
          // built-in helpers leave it false and are escaped like data.
          bool helper = false;
          Value v = QUARN_TRY(eval(n.expr, &helper));
          std::string text = v.render();
          out += n.escape && !helper ? html_escape(text) : text;
          break;
        }
        case Node::Kind::Block:
          QUARN_TRY(block(n, out));
          break;
      }
    }
    return ok();
  }

 private:
  Status<Error> block(const Node& n, std::string& out) {
    const std::string& name = n.expr.name;
    std::vector<Value> args;
    for (const Expr& a : n.expr.args) args.push_back(QUARN_TRY(eval(a, nullptr)));
    // A block without an argument behaves as if it had been given nothing, which is false.
    Value first = args.empty() ? Value{} : args[0];
    if (name == "if" || name == "unless") {
      // For unless the right side is false, so the body is chosen when the value is not true. No
      // frame is pushed, so paths mean the same inside as outside.
      bool yes = first.truthy() == (name == "if");
      return nodes(yes ? n.body : n.inverse, out);
    }
    if (name == "with") {
      if (!first.truthy()) return nodes(n.inverse, out);
      // The new frame has no data pointer, so names in the body are looked up in the value; the
      // data outside needs ../ or @root.
      Frame f;
      f.value = first;
      stack_.push_back(std::move(f));
      // The result is held until the frame is popped, because returning an error at once would
      // leave the stack one frame too deep.
      Status<Error> s = nodes(n.body, out);
      stack_.pop_back();
      return s;
    }
    if (name == "each") {
      std::vector<std::string> items;
      // A value that is not a list leaves items empty and so leads to the else part.
      if (const auto* l = std::get_if<std::vector<std::string>>(&first.v)) items = *l;
      if (items.empty()) return nodes(n.inverse, out);
      for (size_t i = 0; i < items.size(); ++i) {
        Frame f;
        f.value = Value{items[i]};
        // Index and count are what lookup uses to answer @index, @first and @last.
        f.index = i;
        f.count = items.size();
        stack_.push_back(std::move(f));
        Status<Error> s = nodes(n.body, out);
        stack_.pop_back();
        QUARN_TRY(std::move(s));
      }
      return ok();
    }
    // A named helper as a block: its text, then nothing of the body.
    if (helpers_.find(name) == helpers_.end()) return Err{Error("Block helper not found: " + name)};
    out += helpers_.find(name)->second(args);
    return ok();
  }

  // The argument was_helper may be null; that is how nested arguments are evaluated, as their
  // escaping is decided by the outermost expression.
  Result<Value, Error> eval(const Expr& e, bool* was_helper) {
    switch (e.kind) {
      case Expr::Kind::Literal:
        return e.literal;
      case Expr::Kind::Path:
        // A lone name is tried as a helper before the data, so a value stored under len is hidden
        // by the helper. Written as ./len it has two segments and reaches the data.
        if (e.path.size() == 1 && e.path[0] != "." && e.path[0] != "..") {
          if (helpers_.count(e.path[0]) || BuiltIns::get().count(e.path[0])) {
            Expr call;
            call.kind = Expr::Kind::Call;
            call.name = e.path[0];
            return eval(call, was_helper);
          }
        }
        return lookup(e.path);
      case Expr::Kind::Call: {
        std::vector<Value> args;
        for (const Expr& a : e.args) args.push_back(QUARN_TRY(eval(a, nullptr)));
        // Registered helpers come first, so one named eq replaces the built-in for output and
        // arguments.
        if (auto it = helpers_.find(e.name); it != helpers_.end()) {
          if (was_helper) *was_helper = true;
          return Value{it->second(args)};
        }
        if (auto it = BuiltIns::get().find(e.name); it != BuiltIns::get().end())
          return it->second(args);
        // An unknown name with arguments is an error, whereas an unknown lone name is a path and
        // renders as nothing.
        return Err{Error("Helper not found: " + e.name)};
      }
    }
    return Value{};
  }

  // Leading dots choose the frame and the rest is looked up in it. Inside an each at top level,
  // ../title goes from depth 1 to depth 0 and reads title from the root data. Going up from the
  // root stays there.
  Value lookup(const std::vector<std::string>& path) const {
    size_t depth = stack_.size() - 1;
    size_t i = 0;
    for (; i < path.size(); ++i) {
      if (path[i] == ".") continue;
      if (path[i] == "..") {
        if (depth > 0) --depth;
        continue;
      }
      break;
    }
    const Frame& frame = stack_[depth];
    // The path was made of dots alone. The root has no single value to give, so it answers
    // nothing.
    if (i == path.size()) return frame.data ? Value{} : frame.value;
    const std::string& head = path[i];
    if (head == "@index") return frame.index ? Value{static_cast<double>(*frame.index)} : Value{};
    if (head == "@first") return frame.index ? Value{*frame.index == 0} : Value{};
    // With three items the last index is 2, and 2 + 1 equals the count.
    if (head == "@last") return frame.index ? Value{*frame.index + 1 == frame.count} : Value{};
    // The bottom frame is the root and is not popped while rendering, so its data pointer can be
    // used without a test.
    if (head == "@root") return descend(*stack_.front().data, path, i + 1);
    if (frame.data) return descend(*frame.data, path, i);
    return member(frame.value, path, i);
  }

  // The data is one flat map: a single segment is the key and the rest steps into the value found.
  // The key a.b can be reached as [a.b].
  static Value descend(const Data& data, const std::vector<std::string>& path, size_t i) {
    if (i >= path.size()) return {};
    auto it = data.find(path[i]);
    if (it == data.end()) return {};
    return member(it->second, path, i + 1);
  }

  // Steps into a value: a list by index, or its length.
  static Value member(const Value& v, const std::vector<std::string>& path, size_t i) {
    // Nothing is left to step into, so the value itself is the answer. Past this point it must be
    // a list: items.0 gives the first text, items.length the count.
    if (i == path.size()) return v;
    const auto* list = std::get_if<std::vector<std::string>>(&v.v);
    if (!list) return {};
    const std::string& seg = path[i];
    if (seg == "length") return i + 1 == path.size() ? Value{double(list->size())} : Value{};
    char* end = nullptr;
    unsigned long n = std::strtoul(seg.c_str(), &end, 10);
    // The segment must be a number throughout, within the list, and the last one, because list
    // items are texts with nothing below them.
    if (seg.empty() || !end || *end != 0 || n >= list->size() || i + 1 != path.size()) return {};
    return Value{(*list)[n]};
  }

  const std::map<std::string, Helper, std::less<>>& helpers_;
  std::vector<Frame> stack_;
};

// Lives here because Node is incomplete in the header. Copies of the template share the tree
// through the pointer.
Result<Template, Error> Template::compile(std::string_view text) {
  std::vector<Node> nodes = QUARN_TRY(Parser(text).parse());
  Template t;
  t.nodes_ = std::make_shared<const std::vector<Node>>(std::move(nodes));
  return t;
}

void Registry::register_helper(std::string name, Helper helper) {
  // A helper registered under a name already in use replaces the earlier one. Names are resolved
  // while rendering, so templates compiled before see it too.
  helpers_[std::move(name)] = std::move(helper);
}

Status<Error> Registry::register_template(std::string key, std::string_view text) {
  // Compiled before the map is touched, so a syntax error leaves the template stored under the key
  // as it was.
  Template t = QUARN_TRY(Template::compile(text));
  templates_.insert_or_assign(std::move(key), std::move(t));
  return ok();
}

bool Registry::has_template(std::string_view key) const {
  return templates_.find(key) != templates_.end();
}

Result<std::string, Error> Registry::render(std::string_view key, const Data& data) const {
  auto it = templates_.find(key);
  // A missing template is an error, unlike a missing value in the data.
  if (it == templates_.end()) return Err{Error("Template not found: " + std::string(key))};
  return render_template(it->second, data);
}

Result<std::string, Error> Registry::render_template(const Template& t, const Data& data) const {
  std::string out;
  // The template must come from compile; a default-constructed one has no tree to walk.
  Renderer r(helpers_, data);
  QUARN_TRY(r.nodes(*t.nodes_, out));
  return out;
}

Result<std::string, Error> Registry::render_text(std::string_view text, const Data& data) const {
  // The tree is dropped on return, so text rendered often is better registered under a key.
  Template t = QUARN_TRY(Template::compile(text));
  return render_template(t, data);
}

}  // namespace quarn::templates
