// Keyword, unit and colour-name tests: compared in place, by length first,
// then byte by byte with ASCII folding of the name only. Nothing allocates.
#include <algorithm>
#include <array>

#include "quarn/css/parser/parser.h"

namespace quarn::css {

// Answers whether a CSS unit, function name or colour name belongs to a fixed set of spellings,
// giving a plain yes or no with no value or conversion attached. Each public test hands its name
// and one constexpr table to in_list, which walks the table and calls this comparison per entry;
// the flex test calls the comparison directly. The code keeps no mutable state, so the tests can
// run in any order and from several threads. The second argument must already be lower case,
// because its bytes are used as they stand.
bool eq_ignore_ascii_case(std::string_view a, std::string_view lower) {
  // This check also keeps the loop in bounds, since lower[i] is indexed with a limit taken from a.
  // It rules out prefix matches too: "em" against "rem" is 2 against 3, so it fails before a byte
  // is read. Two empty views have equal sizes, skip the loop and count as equal.
  if (a.size() != lower.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // A copy is folded because the views are read-only and the caller's text must keep its
    // original spelling.
    char c = a[i];
    // Upper and lower case ASCII letters lie 32 apart, so 'P' (80) becomes 'p' (112). The sum is
    // computed as int and cast back; the largest result is 'z' (122), which fits even a signed
    // char. Digits, hyphens and bytes of multi-byte UTF-8 characters fall outside the range and
    // must match exactly. No locale is consulted, so the result is the same on every system.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    // Only the left side has been folded, so an upper case letter in lower can never match. A
    // table entry written "Hz" would reject even the input "Hz", because 'h' would be compared
    // with 'H'.
    if (c != lower[i]) return false;
  }
  return true;
}

namespace {

// N is deduced from the table, so one linear search serves tables of every size used here. The
// whole name has to equal one entry; a number in front of a unit or a parenthesis after a function
// name makes the lookup fail. A CSS escape inside the name is not decoded here either, so its
// backslash is compared as an ordinary byte.
template <std::size_t N>
bool in_list(std::string_view name, const std::array<std::string_view, N>& list) {
  // Copying w copies just a pointer and a length, and the entries refer to string literals that
  // live for the whole program. Order within a table affects only how soon a match is found, so
  // the tables need not be sorted and a duplicate would be harmless.
  for (auto w : list)
    if (eq_ignore_ascii_case(name, w)) return true;
  // A miss has visited all N entries, which for the named colours means 148 length checks, with
  // bytes compared only where the lengths agree. An empty name ends here as well, because no table
  // holds an empty entry.
  return false;
}

// The stated size has to follow the list in this and the other tables. Too many strings for the
// size fail to compile, but too few compile quietly and leave default, empty views at the end, and
// an empty name would then match. Raising 44 to 45 without adding a unit would make
// is_length_unit("") true.
constexpr std::array<std::string_view, 44> kLength = {
    "em",    "rem",   "ex",    "rex", "cap", "rcap", "ch",   "rch",   "ic",    "ric",   "lh",
    "rlh",   "vw",    "svw",   "lvw", "dvw", "vh",   "svh",  "lvh",   "dvh",   "vi",    "svi",
    "lvi",   "dvi",   "vb",    "svb", "lvb", "dvb",  "vmin", "svmin", "lvmin", "dvmin", "vmax",
    "svmax", "lvmax", "dvmax", "cm",  "mm",  "q",    "in",   "pc",    "pt",    "px",    "mozmm"};
// Units relative to a query container are held apart from kLength, so a caller that accepts them
// wherever lengths are allowed has to ask both tests.
constexpr std::array<std::string_view, 6> kContainer = {"cqw", "cqh",   "cqi",
                                                        "cqb", "cqmin", "cqmax"};
// The bare spellings are matched exactly, so "degrees" or "radian" is not accepted as a longer
// form of an entry.
constexpr std::array<std::string_view, 4> kAngle = {"deg", "grad", "rad", "turn"};
// One-letter entries such as "s" are safe next to "ms" because the whole length must agree; "ms"
// is not mistaken for "s" with something in front.
constexpr std::array<std::string_view, 2> kTime = {"s", "ms"};
// CSS usually writes these as Hz and kHz, but the entries must be lower case for the comparison to
// succeed. For "kHz" the bytes fold to k, h, z and match the second entry.
constexpr std::array<std::string_view, 2> kFrequency = {"hz", "khz"};
// In CSS "x" is an alias of "dppx". Both are listed because the lookup knows nothing of aliases
// and reports only that the unit belongs to the group.
constexpr std::array<std::string_view, 4> kResolution = {"dpi", "dpcm", "dppx", "x"};
// The older alpha spellings "rgba" and "hsla" need entries of their own, since "rgb" does not
// match a longer name. Hyphens are part of the name, so "color-mix" is found by its own entry and
// not through "color".
constexpr std::array<std::string_view, 12> kColorFunctions = {
    "rgb", "rgba",  "hsl",   "hsla",  "hwb",       "lab",
    "lch", "oklab", "oklch", "color", "color-mix", "color-contrast"};
// Vendor prefixes are not stripped, so the prefixed forms of calc are separate entries and a
// prefixed form of another function, such as "-moz-min", is not found. Two names also occur
// elsewhere: "rem" is a length unit in kLength and "tan" a colour in kNamedColors. The caller must
// therefore know from the syntax whether it holds a function, a unit or an identifier before it
// picks a test.
constexpr std::array<std::string_view, 23> kMath = {
    "calc",  "-moz-calc", "-webkit-calc", "sin", "cos",   "tan", "asin", "acos",
    "atan",  "sqrt",      "exp",          "abs", "sign",  "min", "max",  "hypot",
    "clamp", "round",     "mod",          "rem", "atan2", "pow", "log"};

// Spelling variants are separate entries: each gray has its grey twin, as with "dimgray" and
// "dimgrey", and "aqua" and "cyan" both appear although CSS gives them the same colour. The
// keywords "transparent" and "currentcolor" are not in this table, so a caller that accepts them
// has to test for them separately. The alphabetical order helps the reader only; the search does
// not use it.
constexpr std::array<std::string_view, 148> kNamedColors = {"aliceblue",
                                                            "antiquewhite",
                                                            "aqua",
                                                            "aquamarine",
                                                            "azure",
                                                            "beige",
                                                            "bisque",
                                                            "black",
                                                            "blanchedalmond",
                                                            "blue",
                                                            "blueviolet",
                                                            "brown",
                                                            "burlywood",
                                                            "cadetblue",
                                                            "chartreuse",
                                                            "chocolate",
                                                            "coral",
                                                            "cornflowerblue",
                                                            "cornsilk",
                                                            "crimson",
                                                            "cyan",
                                                            "darkblue",
                                                            "darkcyan",
                                                            "darkgoldenrod",
                                                            "darkgray",
                                                            "darkgreen",
                                                            "darkgrey",
                                                            "darkkhaki",
                                                            "darkmagenta",
                                                            "darkolivegreen",
                                                            "darkorange",
                                                            "darkorchid",
                                                            "darkred",
                                                            "darksalmon",
                                                            "darkseagreen",
                                                            "darkslateblue",
                                                            "darkslategray",
                                                            "darkslategrey",
                                                            "darkturquoise",
                                                            "darkviolet",
                                                            "deeppink",
                                                            "deepskyblue",
                                                            "dimgray",
                                                            "dimgrey",
                                                            "dodgerblue",
                                                            "firebrick",
                                                            "floralwhite",
                                                            "forestgreen",
                                                            "fuchsia",
                                                            "gainsboro",
                                                            "ghostwhite",
                                                            "gold",
                                                            "goldenrod",
                                                            "gray",
                                                            "green",
                                                            "greenyellow",
                                                            "grey",
                                                            "honeydew",
                                                            "hotpink",
                                                            "indianred",
                                                            "indigo",
                                                            "ivory",
                                                            "khaki",
                                                            "lavender",
                                                            "lavenderblush",
                                                            "lawngreen",
                                                            "lemonchiffon",
                                                            "lightblue",
                                                            "lightcoral",
                                                            "lightcyan",
                                                            "lightgoldenrodyellow",
                                                            "lightgray",
                                                            "lightgreen",
                                                            "lightgrey",
                                                            "lightpink",
                                                            "lightsalmon",
                                                            "lightseagreen",
                                                            "lightskyblue",
                                                            "lightslategray",
                                                            "lightslategrey",
                                                            "lightsteelblue",
                                                            "lightyellow",
                                                            "lime",
                                                            "limegreen",
                                                            "linen",
                                                            "magenta",
                                                            "maroon",
                                                            "mediumaquamarine",
                                                            "mediumblue",
                                                            "mediumorchid",
                                                            "mediumpurple",
                                                            "mediumseagreen",
                                                            "mediumslateblue",
                                                            "mediumspringgreen",
                                                            "mediumturquoise",
                                                            "mediumvioletred",
                                                            "midnightblue",
                                                            "mintcream",
                                                            "mistyrose",
                                                            "moccasin",
                                                            "navajowhite",
                                                            "navy",
                                                            "oldlace",
                                                            "olive",
                                                            "olivedrab",
                                                            "orange",
                                                            "orangered",
                                                            "orchid",
                                                            "palegoldenrod",
                                                            "palegreen",
                                                            "paleturquoise",
                                                            "palevioletred",
                                                            "papayawhip",
                                                            "peachpuff",
                                                            "peru",
                                                            "pink",
                                                            "plum",
                                                            "powderblue",
                                                            "purple",
                                                            "rebeccapurple",
                                                            "red",
                                                            "rosybrown",
                                                            "royalblue",
                                                            "saddlebrown",
                                                            "salmon",
                                                            "sandybrown",
                                                            "seagreen",
                                                            "seashell",
                                                            "sienna",
                                                            "silver",
                                                            "skyblue",
                                                            "slateblue",
                                                            "slategray",
                                                            "slategrey",
                                                            "snow",
                                                            "springgreen",
                                                            "steelblue",
                                                            "tan",
                                                            "teal",
                                                            "thistle",
                                                            "tomato",
                                                            "turquoise",
                                                            "violet",
                                                            "wheat",
                                                            "white",
                                                            "whitesmoke",
                                                            "yellow",
                                                            "yellowgreen"};

// Shares no entry with kNamedColors, so a name can satisfy at most one of the two colour tests.
// The unprefixed names come first and the "-moz-" ones after them, with the prefix as part of the
// entry: "-moz-dialog" is found while "dialog" is not. Some entries are ordinary words, such as
// "menu", "field", "mark" and "background", so the test means something only where a colour is
// expected.
constexpr std::array<std::string_view, 81> kSystemColors = {"canvas",
                                                            "canvastext",
                                                            "linktext",
                                                            "visitedtext",
                                                            "activetext",
                                                            "buttonface",
                                                            "buttontext",
                                                            "buttonborder",
                                                            "field",
                                                            "fieldtext",
                                                            "highlight",
                                                            "highlighttext",
                                                            "selecteditem",
                                                            "selecteditemtext",
                                                            "mark",
                                                            "marktext",
                                                            "graytext",
                                                            "activeborder",
                                                            "activecaption",
                                                            "appworkspace",
                                                            "background",
                                                            "buttonhighlight",
                                                            "buttonshadow",
                                                            "captiontext",
                                                            "inactiveborder",
                                                            "inactivecaption",
                                                            "inactivecaptiontext",
                                                            "infobackground",
                                                            "infotext",
                                                            "menu",
                                                            "menutext",
                                                            "scrollbar",
                                                            "threeddarkshadow",
                                                            "threedface",
                                                            "threedhighlight",
                                                            "threedlightshadow",
                                                            "threedshadow",
                                                            "window",
                                                            "windowframe",
                                                            "windowtext",
                                                            "-moz-buttondefault",
                                                            "-moz-buttonhoverface",
                                                            "-moz-buttonhovertext",
                                                            "-moz-cellhighlight",
                                                            "-moz-cellhighlighttext",
                                                            "-moz-combobox",
                                                            "-moz-comboboxtext",
                                                            "-moz-dialog",
                                                            "-moz-dialogtext",
                                                            "-moz-dragtargetzone",
                                                            "-moz-eventreerow",
                                                            "-moz-html-cellhighlight",
                                                            "-moz-html-cellhighlighttext",
                                                            "-moz-mac-accentdarkestshadow",
                                                            "-moz-mac-accentdarkshadow",
                                                            "-moz-mac-accentface",
                                                            "-moz-mac-accentlightesthighlight",
                                                            "-moz-mac-accentlightshadow",
                                                            "-moz-mac-accentregularhighlight",
                                                            "-moz-mac-accentregularshadow",
                                                            "-moz-mac-chrome-active",
                                                            "-moz-mac-chrome-inactive",
                                                            "-moz-mac-focusring",
                                                            "-moz-mac-menuselect",
                                                            "-moz-mac-menushadow",
                                                            "-moz-mac-menutextselect",
                                                            "-moz-menuhover",
                                                            "-moz-menuhovertext",
                                                            "-moz-menubartext",
                                                            "-moz-menubarhovertext",
                                                            "-moz-nativehyperlinktext",
                                                            "-moz-oddtreerow",
                                                            "-moz-win-communicationstext",
                                                            "-moz-win-mediatext",
                                                            "-moz-win-accentcolor",
                                                            "-moz-win-accentcolortext",
                                                            "-moz-activehyperlinktext",
                                                            "-moz-default-background-color",
                                                            "-moz-default-color",
                                                            "-moz-hyperlinktext",
                                                            "-moz-visitedhyperlinktext"};

}  // namespace

// Expects the unit without its number: "PX" folds to "px" and is found, whereas "10px" has four
// bytes and equals no entry. A percent sign is not in the table, so percentages have to be
// recognised elsewhere.
bool is_length_unit(std::string_view u) {
  return in_list(u, kLength);
}
// False for ordinary lengths such as "px", just as is_length_unit is false for "cqw"; neither test
// includes the other.
bool is_container_length_unit(std::string_view u) {
  return in_list(u, kContainer);
}
// Looks at the unit alone, so a unitless zero, which has no unit text to pass, gets false here.
bool is_angle_unit(std::string_view u) {
  return in_list(u, kAngle);
}
// Matches in either case, so "MS" and "ms" give the same answer.
bool is_time_unit(std::string_view u) {
  return in_list(u, kTime);
}
// Says only that the unit is one of the two; scaling between them is left to the caller.
bool is_frequency_unit(std::string_view u) {
  return in_list(u, kFrequency);
}
// A lone "x" or "X" returns true here, so the text passed in should be known to be the unit of a
// number.
bool is_resolution_unit(std::string_view u) {
  return in_list(u, kResolution);
}
// A single spelling needs no table, so the comparison is called directly with a lower case
// literal. "FR" returns true, and an empty unit fails on the length check, 0 against 2.
bool is_flex_unit(std::string_view u) {
  return eq_ignore_ascii_case(u, "fr");
}
// Takes the name without its opening parenthesis: "RGB" is found, "rgb(" is not. It does not look
// at the arguments.
bool is_color_function_name(std::string_view n) {
  return in_list(n, kColorFunctions);
}
// True for identifiers in the fixed colour list only; hex colours, colour functions and system
// colours do not pass. A name such as "tan" passes here and in is_math_function alike.
bool is_named_color(std::string_view n) {
  return in_list(n, kNamedColors);
}
// Goes by the table and not by the platform the program runs on, so the "-moz-mac-" and
// "-moz-win-" names are recognised on every system.
bool is_system_color(std::string_view n) {
  return in_list(n, kSystemColors);
}
// Covers the calc spellings together with the other listed functions, so a true result does not
// tell the caller which one it has. Code that parses arguments must still compare the name, since
// "pow" and "sin" take different numbers of them.
bool is_math_function(std::string_view n) {
  return in_list(n, kMath);
}

}  // namespace quarn::css
