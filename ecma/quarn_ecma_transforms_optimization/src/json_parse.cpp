/*
 * Turns large array and object literals into `JSON.parse("...")` calls. The walk goes from the
 * outside in: visit_mut_expr measures a literal, and one that costs at least `min_cost_` and holds
 * no spread element is handed to jsonify, which writes its JSON text into a string. Success
 * replaces the whole literal, and nothing inside it is visited. On failure the partly written text
 * is thrown away and the walk goes on to the children, where a smaller literal may still qualify.
 */
#include "quarn/ecma/transforms/optimization/json_parse.h"

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "quarn/ecma/ast/build_shorthands.h"
#include "quarn/ecma/ast/builder.h"
#include "quarn/ecma/ast/deep.h"
#include "quarn/ecma/utils/js_number.h"
#include "quarn/ecma/utils/js_string.h"
#include "quarn/ecma/utils/literal.h"

namespace quarn::transforms::optimization {

namespace b = ast::build;
using ast::Expr;

namespace {

// False for a value holding the escape form of a lone surrogate: the tree
// writes a lone surrogate and a backslash before the same letters alike, and
// JSON text can hold neither as written.
bool append_json_string(std::string& out, std::string_view s) {
  if (utils::has_lone_surrogate_escape(s)) return false;
  static const char* kHex = "0123456789abcdef";
  out.push_back('"');
  for (char ch : s) {
    unsigned char c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out.push_back(kHex[c >> 4]);
          out.push_back(kHex[c & 15]);
        } else {
          out.push_back(ch);
        }
    }
  }
  out.push_back('"');
  return true;
}

void append_json_number(std::string& out, double v) {
  // The bound sits just below 2^63, about 9.223e18, so the cast to int64_t cannot overflow. 1e3 is
  // written as 1000, while 0.5 and 1e19 go to the JavaScript number printer.
  if (std::trunc(v) == v && std::fabs(v) < 9.2e18) {
    out += std::to_string(static_cast<int64_t>(v));
    return;
  }
  utils::append_js_number(out, v);
}

// jsonify writes an element's expression without looking at its spread mark, so `[...[1, 2]]`
// would come out as [[1,2]]. This test has to turn such arrays away first, at any depth of arrays
// and key-value properties.
bool has_spread_element(const Expr& e) {
  if (e.is_array()) {
    for (const auto& el : e.as_array().elems)
      if (el && (el->spread || has_spread_element(*el->expr))) return true;
  } else if (e.is_object()) {
    for (const ast::PropOrSpread& p : e.as_object().props)
      if (p.is_prop() && p.as_prop()->is_key_value() &&
          has_spread_element(*p.as_prop()->as_key_value().value))
        return true;
  }
  return false;
}

// The JSON text of a literal the cost test let through; none for what it
// lets through but JSON cannot hold (wrappers, BigInt, JSX), left as written.
bool jsonify(const Expr& e, std::string& out) {
  return ast::deep([&]() -> bool {
    switch (e.kind()) {
      case Expr::Kind::Lit: {
        const ast::Lit& l = e.as_lit();
        if (l.is_str()) {
          if (!append_json_string(out, l.as_str().value.str())) return false;
        } else if (l.is_bool()) {
          out += l.as_bool().value ? "true" : "false";
        } else if (l.is_null()) {
          out += "null";
        } else if (l.is_num()) {
          append_json_number(out, l.as_num().value);
        } else {
          return false;
        }
        return true;
      }
      case Expr::Kind::Tpl: {
        const ast::Tpl& t = e.as_tpl();
        std::string_view cooked;
        if (!t.quasis.empty() && t.quasis[0].cooked) cooked = t.quasis[0].cooked->str();
        return append_json_string(out, cooked);
      }
      case Expr::Kind::Array: {
        out.push_back('[');
        bool first = true;
        for (const auto& el : e.as_array().elems) {
          // A hole is neither null nor undefined, and JSON has no form for it.
          if (!el) return false;
          if (!first) out.push_back(',');
          first = false;
          if (!jsonify(*el->expr, out)) return false;
        }
        out.push_back(']');
        return true;
      }
      case Expr::Kind::Object: {
        // A repeated name keeps its first place and takes the last value.
        std::vector<std::pair<std::string, const Expr*>> members;
        // The property is taken as a key-value pair without a check, so objects with other kinds
        // of property must have been turned away before this point.
        for (const ast::PropOrSpread& p : e.as_object().props) {
          const ast::KeyValueProp& kv = p.as_prop()->as_key_value();
          // The name is the one JavaScript gives the property: the key `1e3` becomes "1000". A
          // computed key ends the attempt.
          std::string name;
          if (kv.key.is_ident())
            name = std::string(kv.key.as_ident().sym.str());
          else if (kv.key.is_str())
            name = std::string(kv.key.as_str().value.str());
          else if (kv.key.is_num())
            name = utils::js_number_to_string(kv.key.as_num().value);
          else
            return false;
          // In a literal the key sets the prototype; JSON.parse would make
          // it an own property.
          if (name == "__proto__") return false;
          bool found = false;
          for (auto& m : members)
            if (m.first == name) {
              // `{a: 1, b: 2, a: 3}` gives the members a and b with the values 3 and 2, so the
              // text is {"a":3,"b":2}.
              m.second = &*kv.value;
              found = true;
            }
          if (!found) members.emplace_back(std::move(name), &*kv.value);
        }
        out.push_back('{');
        bool first = true;
        for (const auto& [name, value] : members) {
          if (!first) out.push_back(',');
          first = false;
          if (!append_json_string(out, name)) return false;
          out.push_back(':');
          if (!jsonify(*value, out)) return false;
        }
        out.push_back('}');
        return true;
      }
      default:
        return false;
    }
  });
}

}  // namespace

void JsonParse::visit_mut_expr(Expr& e) {
  // The largest size_t as the minimum cost switches the pass off without a walk.
  if (min_cost_ == std::numeric_limits<std::size_t>::max()) return;
  ast::deep([&] {
    if (e.is_array() || e.is_object()) {
      auto [literal, cost] = utils::measure_literal(e, false);
      if (literal && cost >= min_cost_ && !has_spread_element(e)) {
        std::string text;
        if (jsonify(e, text)) {
          // Read before `e` is overwritten, so that the call takes over the literal's position.
          Span span = ast::span_of(e);
          ast::Vec<ast::ExprOrSpread> args;
          args.push_back(b::arg(b::boxed(b::expr_lit(b::lit_str(Atom(text))))));
          e = b::expr_call(
              b::callee_expr(b::boxed(b::member_named(b::boxed(b::expr_ident("JSON")), "parse"))),
              {.span = span, .args = std::move(args)});
          return;
        }
      }
    }
    ast::VisitMut::visit_mut_expr(e);
  });
}

}  // namespace quarn::transforms::optimization
