/*
 * Builds a stylesheet as text by walking a small CSS-like grammar top down: a sheet holds rules,
 * rules hold selectors and declarations, and declarations hold values that may contain calc
 * expressions. Every choice along the way is drawn from one 64-bit state, so a draw added, removed
 * or reweighted changes what existing seeds produce. Recursive productions carry a depth that
 * shrinks as they nest, which bounds the recursion. Pieces are combined without regard to meaning,
 * so a property can receive a value it does not accept, such as color:12px.
 */
#pragma once
// Random stylesheets for the minifier's properties: small rules whose values
// mix the units, letter cases, numbers, colours, calc() and math functions,
// selectors and at-rules the rewrites look at. The same seed gives the same
// sheet on every machine (the generator's own arithmetic, no library
// distributions).

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace quarn::css::testing {

// Copying an instance copies its position in the random stream, so the copy and the original go on
// to make the same draws.
class RandomSheet {
 public:
  explicit RandomSheet(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}

  // Yields one to four top-level rules. The state carries on between calls, so a second call
  // continues the stream instead of repeating the first sheet. Rules need no separator because
  // each one ends with a closing brace.
  std::string sheet() {
    std::string out;
    int rules = 1 + below(4);
    for (int i = 0; i < rules; ++i) out += rule(0);
    return out;
  }

 private:
  // Unsigned on purpose: the additions and multiplications on it rely on wrapping modulo 2^64.
  uint64_t state_;

  // splitmix64
  uint64_t next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Result lies in 0 to n-1. n must be positive, since zero would divide by zero and a negative n
  // would turn into a huge unsigned modulus.
  int below(int n) { return static_cast<int>(next() % static_cast<uint64_t>(n)); }
  bool chance(int percent) { return below(100) < percent; }
  // The list must not be empty. Repeating an entry raises its odds. The returned view stays valid
  // after the list is gone because callers pass string literals. Callers wrap the result in
  // std::string when joining with +, while += takes the view directly.
  std::string_view pick(std::initializer_list<std::string_view> list) {
    return list.begin()[below(static_cast<int>(list.size()))];
  }

  // At depth 2 only plain style rules remain, which ends the nesting of @media, @supports and
  // @layer. Above that, six draws in ten give a style rule.
  std::string rule(int depth) {
    int kind = depth >= 2 ? 0 : below(10);
    if (kind < 6) return selector_list() + "{" + declarations() + "}";
    if (kind == 6) return "@media " + media_query() + "{" + rule(depth + 1) + rule(depth + 1) + "}";
    if (kind == 7) return "@supports (" + declaration() + "){" + rule(depth + 1) + "}";
    if (kind == 8) {
      // The quoted "none" matters: as a string it is a legal keyframes name, whereas the bare
      // keyword is not, so the quotes cannot simply be dropped.
      std::string k = "@keyframes " + std::string(pick({"k", "K", "\"k\"", "\"none\""})) + "{";
      int frames = 1 + below(3);
      for (int i = 0; i < frames; ++i)
        k += std::string(pick({"from", "FROM", "to", "0%", "50%", "100%", "100.0%"})) + "{" +
             declarations() + "}";
      return k + "}";
    }
    return "@layer " + std::string(pick({"a", "b"})) + "{" + rule(depth + 1) + "}";
  }

  std::string media_query() {
    std::string out(
        pick({"print", "screen", "PRINT", "all and ", "not print and ", "only screen and ", ""}));
    std::string_view last = out;
    // A prefix ending in a space, such as "all and ", is incomplete and must get a feature, as
    // must an empty one. A bare type gets one 30% of the time. The empty test comes first because
    // back() needs a character.
    if (out.empty() || last.back() == ' ' || chance(30)) {
      // Turns "screen" into "screen and (...". The view into out is read before this append, which
      // may reallocate the buffer, and must not be used after it.
      if (!out.empty() && last.back() != ' ') out += " and ";
      out += "(" +
             std::string(pick({"min-width:", "MAX-WIDTH:", "width >= ", "min-resolution:",
                               "min-color:", "width = "})) +
             (chance(50) ? dimension() : "calc(" + calc_sum(1) + ")") + ")";
    }
    if (chance(20)) out += ",print";
    return out;
  }

  std::string selector_list() {
    std::string out = complex_selector();
    while (chance(30)) out += "," + complex_selector();
    return out;
  }
  // Each combinator is added together with the compound after it, so a selector never ends in a
  // dangling combinator.
  std::string complex_selector() {
    std::string out = compound_selector(2);
    while (chance(25)) out += std::string(pick({" ", ">", "+", "~", " > "})) + compound_selector(2);
    return out;
  }
  std::string compound_selector(int depth) {
    std::string out;
    if (chance(70))
      out += pick({"a", "A", "div", "DIV", "p", "svg", "foreignObject", "linearGradient",
                   "textPath", "*", "*|*", "ns|a", "li"});
    // Without a type selector at least one part is forced, so a compound is never empty. With one,
    // zero to two parts follow.
    int subs = out.empty() ? 1 + below(2) : below(3);
    for (int i = 0; i < subs; ++i) {
      switch (below(8)) {
        case 0:
          out += pick({".a", ".B", ".c-d"});
          break;
        case 1:
          out += pick({"#x", "#Y"});
          break;
        case 2:
          out += pick({"[x]", "[x='y']", "[x=\"1a\"]", "[X=y i]", "[x='a b']", "[x='-']"});
          break;
        case 3:
          out += pick({":hover", ":HOVER", ":first-child", "::before", "::BEFORE", "::selection",
                       ":focus-visible"});
          break;
        case 4:
          out += pick({":nth-child(1)", ":nth-child(2n+1)", ":nth-child(EVEN)",
                       ":nth-of-type(2n-2)", ":nth-last-child(0n+3)", ":nth-child(-n+3)"});
          break;
        // Covers draws 5 to 7, so functional pseudo-classes are the commonest part. Starting from
        // depth 2 they nest at most twice, as in :not(:is(.e)), and at depth 0 a plain class takes
        // their place.
        default:
          if (depth > 0) {
            out += std::string(pick({":not(", ":is(", ":where(", ":has(", ":NOT("})) +
                   compound_selector(depth - 1);
            if (chance(40)) out += "," + compound_selector(depth - 1);
            out += ")";
          } else {
            out += ".e";
          }
      }
    }
    return out;
  }

  // Zero to three declarations, so empty bodies like a{} occur. Semicolons go only between
  // declarations, never after the last.
  std::string declarations() {
    std::string out;
    int n = below(4);
    for (int i = 0; i < n; ++i) {
      if (i) out += ";";
      out += declaration();
    }
    return out;
  }

  std::string declaration() {
    std::string name(pick({"width",
                           "WIDTH",
                           "margin",
                           "padding",
                           "color",
                           "background",
                           "transform",
                           "transition",
                           "animation",
                           "font-weight",
                           "display",
                           "opacity",
                           "border-style",
                           "overflow",
                           "x",
                           "--x",
                           "flex",
                           "z-index",
                           "top",
                           "border-radius",
                           "margin-block",
                           "background-repeat",
                           "animation-name",
                           "transition-duration",
                           "border-spacing",
                           "transition-timing-function",
                           "line-height",
                           "fill"}));
    std::string out = name + ":" + value_list();
    if (chance(8)) out += pick({"!important", " !IMPORTANT"});
    return out;
  }

  // One to four values. The space is listed twice, so it separates half of the time.
  std::string value_list() {
    std::string out = value(2);
    int more = below(4);
    for (int i = 0; i < more; ++i) out += std::string(pick({" ", " ", ",", " / "})) + value(2);
    return out;
  }

  std::string number() {
    switch (below(12)) {
      case 0:
        return "0";
      case 1:
        return "-0";
      case 2:
        return std::string(pick({"1e3", "1E3", "2e-3", "1e-7", "-1e3", "5e2"}));
      case 3:
        return std::string(pick({"0.5", ".5", "-.5", "0.25", "2.54", "25.4", "0.1", "0.05"}));
      case 4:
        return std::string(pick({"100", "1000", "144", "120", "72", "96", "101.6", "40"}));
      case 5:
        return std::string(pick({"-1", "-2.54", "-10", "-0.1", "-100", "+1", "+0.5"}));
      case 6:
        return std::string(pick({"0.0", "1.0", "00.50", "3.000", "1.5", "0.3333"}));
      default:
        // Integers from -200 to 1799, taken by five draws in twelve; the other cases supply
        // redundant or unusual spellings.
        return std::to_string(below(2000) - 200);
    }
  }

  std::string unit() {
    return std::string(
        pick({"px",  "PX",   "cm",  "CM",   "mm",   "q",  "Q",   "in",   "pc",  "pt",  "em",
              "rem", "vw",   "s",   "S",    "ms",   "MS", "hz",  "Hz",   "khz", "kHz", "deg",
              "DEG", "turn", "rad", "grad", "dppx", "x",  "dpi", "dpcm", "fr",  "%"}));
  }

  std::string dimension() { return number() + unit(); }

  std::string color() {
    return std::string(
        pick({"red", "RED", "white", "#fff", "#FFFFFF", "#ff0000", "#abcdefff", "#fffa",
              "transparent", "rgb(255,0,0)", "rgba(0,0,0,0.5)", "rgb(0 0 0 / 50%)",
              "hsl(120deg 100% 25%)", "hwb(0 0% 0%)", "currentColor", "grey", "navy", "#000080"}));
  }

  std::string value(int depth) {
    // Kinds 0 to 8 never call value() again, so depth 0 is limited to them. The calc depth is a
    // separate budget, so even a value at depth 0 can hold a nested calc.
    int k = below(depth > 0 ? 16 : 9);
    switch (k) {
      case 0:
      case 1:
        return dimension();
      case 2:
        return number();
      case 3:
        return color();
      case 4:
        return std::string(
            pick({"auto",   "initial",   "INITIAL",   "inherit", "none",   "block",  "flow",
                  "inline", "flow-root", "list-item", "bold",    "Normal", "repeat", "no-repeat",
                  "hidden", "solid",     "ease",      "linear",  "unset",  "white"}));
      case 5:
        return std::string(pick({"\"a\"", "'Foo'", "\"none\"", "url(a.png)", "url('a b')", "URL(x)",
                                 "u+0-7f", "U+0000-00FF"}));
      case 6:
      case 7:
        return "calc(" + calc_sum(3) + ")";
      case 8:
        return std::string(pick({"var(--a)", "var(--a,0px)", "env(x)", "attr(x)"}));
      case 9:
        // Two or three arguments, whichever function was picked.
        return std::string(pick({"min(", "max(", "clamp(", "MAX("})) + calc_sum(2) + "," +
               calc_sum(2) + (chance(30) ? "," + calc_sum(1) : "") + ")";
      case 10:
        // Entries ending in a comma already hold their leading arguments, so in rotate3d the
        // generated value becomes the fourth. The last two literals join into a single entry.
        return std::string(pick({"rotate(", "skew(", "rotatez(", "translate(", "scale(",
                                 "translatex(", "rotate3d(0,0,1,",
                                 "matrix3d(1,0,0,0,0,1,0,0,0,"
                                 "0,1,0,"})) +
               value(depth - 1) + (chance(40) ? "," + value(depth - 1) : "") + ")";
      case 11:
        return std::string(
            pick({"cubic-bezier(0.25, 0.1, 0.25, 1)", "cubic-bezier(0,0,1,1)", "steps(1, end)",
                  "steps(4, jump-start)", "steps(1,start)", "cubic-bezier(.42,0,.58,1.0)"}));
      case 12:
        return "f(" + value(depth - 1) + ")";
      case 13:
        return "[" + value(depth - 1) + "]";
      case 14:
        // Wraps a calc directly inside another, for example CALC(calc(1px + 2px) * 5).
        return std::string(pick({"-webkit-calc(", "calc(", "CALC("})) + "calc(" + calc_sum(2) +
               ")" + " * " + number() + ")";
      default:
        return dimension() + " " + dimension();
    }
  }

  std::string calc_term(int depth) {
    // Cases from 6 up recurse through calc_sum with a smaller depth, so at depth 0 only the six
    // leaf draws are allowed.
    switch (below(depth > 0 ? 9 : 6)) {
      case 0:
      case 1:
      case 2:
        return dimension();
      case 3:
        return number();
      case 4:
        return std::string(pick({"var(--a)", "pi", "e", "var(--b, 1px)"}));
      case 5:
        return number() + "%";
      case 6:
        return "(" + calc_sum(depth - 1) + ")";
      case 7:
        return "calc(" + calc_sum(depth - 1) + ")";
      default:
        return std::string(pick({"min(", "max("})) + calc_sum(depth - 1) + "," +
               calc_sum(depth - 1) + ")";
    }
  }

  // Passes depth on unchanged, because calc_term does the decrementing. Units are drawn
  // independently per term, so sums such as 3s + 2px appear.
  std::string calc_sum(int depth) {
    std::string out = calc_term(depth);
    int more = below(4);
    // CSS requires whitespace around + and - inside calc, so those two are always spaced; only *
    // also appears without spaces.
    for (int i = 0; i < more; ++i)
      out += std::string(pick({" + ", " - ", " * ", " / ", "*"})) + calc_term(depth);
    return out;
  }
};

}  // namespace quarn::css::testing
