/*
 * Turns a parsed TypeScript tree into one string that tests compare with an expected text. The
 * two-argument functions append to a caller's `out` and never clear it, so the text grows left to
 * right in the order of the calls; the one-argument overloads start from an empty string and suit
 * `+` chains. `show_type` and `show_ts_expr` are the two entry points, and they call each other
 * through type members, keys and patterns. Expression kinds without a case here go to `show` from
 * parse_util.h. Whatever is elided, such as array and object patterns or arrow bodies, leaves a
 * fixed mark, so a test can't tell two such contents apart.
 */
#pragma once
// Test-only: a compact text of TypeScript trees (types, the TypeScript
// expression forms and declarations), explicit where the tree's shape matters:
// unions are U(..), intersections I(..), parenthesised types P(..),
// conditional types and assertions stand in parentheses.

#include <string>

#include "parse_util.h"

namespace quarn::ecma::testing {

// Both printers are declared before their bodies because the helpers in between already call them:
// type parameters need `show_type`, and `show_key` needs `show_ts_expr`.
inline void show_type(const ast::TsType& t, std::string& out);
inline void show_ts_expr(const ast::Expr& e, std::string& out);

inline std::string show_type(const ast::TsType& t) {
  std::string s;
  show_type(t, s);
  return s;
}

// Qualified names nest to the left, so the recursion prints `left` before its own `right`: for
// A.B.D the outer node holds A.B and D, and the text comes out as "A", ".B", ".D".
inline void show_entity(const ast::TsEntityName& n, std::string& out) {
  if (n.is_ident()) {
    out += n.as_ident().sym.str();
    return;
  }
  show_entity(n.as_ts_qualified_name()->left, out);
  out += '.';
  out += n.as_ts_qualified_name()->right.sym.str();
}

inline void show_type_args(const ast::Option<ast::Box<ast::TsTypeParamInstantiation>>& a,
                           std::string& out) {
  // An absent list prints nothing, while a list that is present but empty would print "<>", which
  // keeps the two trees apart.
  if (!a) return;
  out += '<';
  for (uint32_t i = 0; i < a.value()->params.size(); ++i) {
    if (i) out += ", ";
    show_type(*a.value()->params[i], out);
  }
  out += '>';
}

inline void show_type_params(const ast::Option<ast::Box<ast::TsTypeParamDecl>>& d,
                             std::string& out) {
  if (!d) return;
  out += '<';
  for (uint32_t i = 0; i < d.value()->params.size(); ++i) {
    const ast::TsTypeParam& p = d.value()->params[i];
    if (i) out += ", ";
    // Modifiers come out in the fixed order in, out, const, whatever their order in the source.
    if (p.is_in) out += "in ";
    if (p.is_out) out += "out ";
    if (p.is_const) out += "const ";
    out += p.name.sym.str();
    // The constraint and the default are an option around a box, hence the double dereference
    // after the check.
    if (p.constraint) out += " extends " + show_type(**p.constraint);
    if (p.default_) out += " = " + show_type(**p.default_);
  }
  out += '>';
}

// Absent annotations add nothing, so callers pass the field on without checking it first.
inline void show_ann(const ast::Option<ast::Box<ast::TsTypeAnn>>& a, std::string& out) {
  if (a) out += ": " + show_type(*a.value()->type_ann);
}

inline void show_pat(const ast::Pat& p, std::string& out) {
  switch (p.kind()) {
    case ast::Pat::Kind::Ident:
      out += p.as_ident().id.sym.str();
      if (p.as_ident().id.optional) out += '?';
      show_ann(p.as_ident().type_ann, out);
      return;
    case ast::Pat::Kind::Rest:
      out += "...";
      show_pat(*p.as_rest().arg, out);
      // The annotation read here is the one on the rest pattern itself, after its argument:
      // `...rest: number[]` prints "...rest" and then ": number[]".
      show_ann(p.as_rest().type_ann, out);
      return;
    case ast::Pat::Kind::Array:
      // Elements are left out, so `([a]) => T` reads "fn([..]) => T"; only the optional mark and
      // the annotation still show.
      out += "[..]";
      if (p.as_array().optional) out += '?';
      show_ann(p.as_array().type_ann, out);
      return;
    case ast::Pat::Kind::Object:
      out += "{..}";
      if (p.as_object().optional) out += '?';
      show_ann(p.as_object().type_ann, out);
      return;
    case ast::Pat::Kind::Assign:
      show_pat(*p.as_assign().left, out);
      // The default value is printed by `show`, not `show_ts_expr`, so it doesn't get this
      // header's explicit forms.
      out += " = " + show(*p.as_assign().right);
      return;
    default:
      out += "<pat>";
  }
}

// A parameter is its own variant type and not an `ast::Pat`, so each one is cloned into a
// temporary pattern to reuse `show_pat`. The tree passed in stays unchanged.
inline void show_fn_params(const ast::Vec<ast::TsFnParam>& ps, std::string& out) {
  out += '(';
  for (uint32_t i = 0; i < ps.size(); ++i) {
    if (i) out += ", ";
    const ast::TsFnParam& p = ps[i];
    if (p.is_ident())
      show_pat(ast::Pat(ast::clone(p.as_ident())), out);
    else if (p.is_rest())
      show_pat(ast::Pat(ast::clone(p.as_rest())), out);
    else if (p.is_array())
      show_pat(ast::Pat(ast::clone(p.as_array())), out);
    else
      show_pat(ast::Pat(ast::clone(p.as_object())), out);
  }
  out += ')';
}

// Brackets mark a computed key, so `[Symbol.iterator]` stays distinct from a plain name. Keys are
// expressions, and a plain identifier or literal ends up in `show`.
inline void show_key(const ast::Expr& key, bool computed, std::string& out) {
  if (computed) {
    out += '[';
    show_ts_expr(key, out);
    out += ']';
  } else {
    show_ts_expr(key, out);
  }
}

inline void show_member(const ast::TsTypeElement& m, std::string& out) {
  switch (m.kind()) {
    case ast::TsTypeElement::Kind::TsCallSignatureDecl: {
      auto& s = m.as_ts_call_signature_decl();
      // The word "call" stands for a signature that has no name in the source: `(x: number):
      // string` becomes "call(x: number): string".
      out += "call";
      show_type_params(s.type_params, out);
      show_fn_params(s.params, out);
      show_ann(s.type_ann, out);
      return;
    }
    case ast::TsTypeElement::Kind::TsConstructSignatureDecl: {
      auto& s = m.as_ts_construct_signature_decl();
      // The parenthesis right after "new" separates a construct signature from a property of that
      // name, which prints as "new: string".
      out += "new";
      show_type_params(s.type_params, out);
      show_fn_params(s.params, out);
      show_ann(s.type_ann, out);
      return;
    }
    case ast::TsTypeElement::Kind::TsPropertySignature: {
      auto& s = m.as_ts_property_signature();
      if (s.readonly) out += "readonly ";
      show_key(*s.key, s.computed, out);
      if (s.optional) out += '?';
      show_ann(s.type_ann, out);
      return;
    }
    case ast::TsTypeElement::Kind::TsGetterSignature: {
      auto& s = m.as_ts_getter_signature();
      out += "get ";
      show_key(*s.key, s.computed, out);
      out += "()";
      show_ann(s.type_ann, out);
      return;
    }
    case ast::TsTypeElement::Kind::TsSetterSignature: {
      auto& s = m.as_ts_setter_signature();
      out += "set ";
      show_key(*s.key, s.computed, out);
      // A setter holds a single parameter, so it is put in a one-element list to get the same
      // parentheses and pattern handling as other signatures.
      ast::Vec<ast::TsFnParam> one;
      one.push_back(ast::clone(s.param));
      show_fn_params(one, out);
      return;
    }
    case ast::TsTypeElement::Kind::TsMethodSignature: {
      auto& s = m.as_ts_method_signature();
      show_key(*s.key, s.computed, out);
      if (s.optional) out += '?';
      show_type_params(s.type_params, out);
      show_fn_params(s.params, out);
      show_ann(s.type_ann, out);
      return;
    }
    case ast::TsTypeElement::Kind::TsIndexSignature: {
      auto& s = m.as_ts_index_signature();
      if (s.is_static) out += "static ";
      if (s.readonly) out += "readonly ";
      std::string params;
      show_fn_params(s.params, params);
      // Swaps the parentheses for brackets: "(k: string)" has 11 characters, and `substr(1, 9)`
      // leaves "k: string". The text always has at least its two parentheses, so the subtraction
      // can't wrap.
      out += '[' + params.substr(1, params.size() - 2) + ']';
      show_ann(s.type_ann, out);
      return;
    }
  }
}

// Members are joined with "; " whichever separator the source used, a comma and a line break
// included. An empty list gives "{}" without inner spaces.
inline void show_members(const ast::Vec<ast::TsTypeElement>& ms, std::string& out) {
  out += '{';
  for (uint32_t i = 0; i < ms.size(); ++i) {
    out += i ? "; " : " ";
    show_member(ms[i], out);
  }
  out += ms.empty() ? "}" : " }";
}

// The modifier has three present states besides absent: plus and minus put their sign before the
// word, and the plain state prints the word alone. With "?" this gives "+?", "-?" and "?".
inline void show_tpm(const ast::Option<ast::TruePlusMinus>& m, const char* word, std::string& out) {
  if (!m) return;
  if (*m == ast::TruePlusMinus::Plus) out += '+';
  if (*m == ast::TruePlusMinus::Minus) out += '-';
  out += word;
}

inline void show_type(const ast::TsType& t, std::string& out) {
  using TK = ast::TsType::Kind;
  switch (t.kind()) {
    case TK::TsKeywordType: {
      // Indexed by the numeric value of the keyword kind, so the names must stay in the order of
      // that enum; a kind inserted there without a name here would shift the texts after it.
      static constexpr const char* kNames[] = {
          "any",    "unknown", "number",    "object", "boolean", "bigint",   "string",
          "symbol", "void",    "undefined", "null",   "never",   "intrinsic"};
      out += kNames[static_cast<int>(t.as_ts_keyword_type().kind)];
      return;
    }
    case TK::TsThisType:
      out += "this";
      return;
    case TK::TsFnOrConstructorType: {
      auto& f = t.as_ts_fn_or_constructor_type();
      if (f.is_ts_fn_type()) {
        auto& ft = f.as_ts_fn_type();
        // The "fn" prefix keeps a function type visibly apart from a parenthesised type, which
        // starts with "P(".
        out += "fn";
        show_type_params(ft.type_params, out);
        show_fn_params(ft.params, out);
        // The return type is read without a check, since the grammar of a function type requires
        // one after the arrow.
        out += " => " + show_type(*ft.type_ann->type_ann);
      } else {
        auto& ct = f.as_ts_constructor_type();
        out += ct.is_abstract ? "abstract new" : "new";
        show_type_params(ct.type_params, out);
        show_fn_params(ct.params, out);
        out += " => " + show_type(*ct.type_ann->type_ann);
      }
      return;
    }
    case TK::TsTypeRef:
      show_entity(t.as_ts_type_ref().type_name, out);
      show_type_args(t.as_ts_type_ref().type_params, out);
      return;
    case TK::TsTypeQuery: {
      auto& q = t.as_ts_type_query();
      out += "typeof ";
      if (q.expr_name.is_ts_entity_name()) {
        show_entity(q.expr_name.as_ts_entity_name(), out);
      } else {
        // An import inside `typeof` is a separate variant and not a `TsType`, so a clone is
        // wrapped in one to share the import printing below.
        show_type(ast::TsType(ast::clone(q.expr_name.as_import())), out);
      }
      show_type_args(q.type_args, out);
      return;
    }
    case TK::TsTypeLit:
      show_members(t.as_ts_type_lit().members, out);
      return;
    case TK::TsArrayType:
      // No parentheses are added around the element. `(A | B)[]` reads "P(U(A | B))[]" because the
      // tree itself holds the parenthesised node.
      show_type(*t.as_ts_array_type().elem_type, out);
      out += "[]";
      return;
    case TK::TsTupleType: {
      out += '[';
      auto& els = t.as_ts_tuple_type().elem_types;
      for (uint32_t i = 0; i < els.size(); ++i) {
        if (i) out += ", ";
        if (els[i].label) {
          // A label is a pattern, so its own marks come with it: `b?: number` prints "b?" from the
          // label, then ": " and the type. An unlabelled `number?` takes the optional type's case
          // instead.
          show_pat(*els[i].label, out);
          out += ": ";
        }
        show_type(*els[i].ty, out);
      }
      out += ']';
      return;
    }
    case TK::TsOptionalType:
      show_type(*t.as_ts_optional_type().type_ann, out);
      out += '?';
      return;
    case TK::TsRestType:
      out += "...";
      show_type(*t.as_ts_rest_type().type_ann, out);
      return;
    case TK::TsUnionOrIntersectionType: {
      auto& u = t.as_ts_union_or_intersection_type();
      bool is_union = u.is_ts_union_type();
      // Both branches name a member list of the same type, so the reference binds to the tree's
      // own list and one loop serves unions and intersections.
      auto& types = is_union ? u.as_ts_union_type().types : u.as_ts_intersection_type().types;
      // The wrapper is printed even for a single member, so a union node left around one type
      // would show up as "U(A)".
      out += is_union ? "U(" : "I(";
      for (uint32_t i = 0; i < types.size(); ++i) {
        if (i) out += is_union ? " | " : " & ";
        show_type(*types[i], out);
      }
      out += ')';
      return;
    }
    case TK::TsConditionalType: {
      auto& c = t.as_ts_conditional_type();
      // The outer parentheses show how chains nest: in `A extends B ? X : Y extends Z ? V : W` the
      // second conditional appears in its own pair within the false branch.
      out += '(' + show_type(*c.check_type) + " extends " + show_type(*c.extends_type) + " ? " +
             show_type(*c.true_type) + " : " + show_type(*c.false_type) + ')';
      return;
    }
    case TK::TsInferType: {
      auto& tp = t.as_ts_infer_type().type_param;
      out += "infer(" + tp.name.sym.to_string();
      // The constraint follows a colon, not "extends", so it can't be mistaken for the "extends"
      // of an enclosing conditional: "infer(U: string)".
      if (tp.constraint) out += ": " + show_type(**tp.constraint);
      out += ')';
      return;
    }
    case TK::TsParenthesizedType:
      out += "P(" + show_type(*t.as_ts_parenthesized_type().type_ann) + ')';
      return;
    case TK::TsTypeOperator: {
      // Indexed by the operator's numeric value, so the order must match that enum.
      static constexpr const char* kOps[] = {"keyof", "unique", "readonly"};
      auto& o = t.as_ts_type_operator();
      // Parentheses show how far the operator reaches: "(keyof T[])" applies to the array, whereas
      // "(keyof T)[]" would be an array of keys.
      out += std::string("(") + kOps[static_cast<int>(o.op)] + ' ' + show_type(*o.type_ann) + ')';
      return;
    }
    case TK::TsIndexedAccessType:
      show_type(*t.as_ts_indexed_access_type().obj_type, out);
      out += '[' + show_type(*t.as_ts_indexed_access_type().index_type) + ']';
      return;
    case TK::TsMappedType: {
      auto& m = t.as_ts_mapped_type();
      out += "{ ";
      // The word carries its trailing space, so nothing extra is printed when the modifier is
      // absent.
      show_tpm(m.readonly, "readonly ", out);
      // The type after `in` is stored as the type parameter's constraint and is dereferenced
      // unchecked, so a mapped type must have one.
      out +=
          '[' + m.type_param.name.sym.to_string() + " in " + show_type(**m.type_param.constraint);
      if (m.name_type) out += " as " + show_type(**m.name_type);
      out += ']';
      show_tpm(m.optional, "?", out);
      if (m.type_ann) out += ": " + show_type(**m.type_ann);
      out += " }";
      return;
    }
    case TK::TsLitType: {
      auto& l = t.as_ts_lit_type().lit;
      switch (l.kind()) {
        case ast::TsLit::Kind::Number:
          // Literals print their raw text, which keeps the notation: `0x1F` stays "0x1F" and
          // strings keep their quotes.
          out += l.as_number().raw->str();
          return;
        case ast::TsLit::Kind::Str:
          out += l.as_str().raw->str();
          return;
        case ast::TsLit::Kind::Bool:
          out += l.as_bool().value ? "true" : "false";
          return;
        case ast::TsLit::Kind::BigInt:
          out += l.as_big_int().raw->str();
          return;
        case ast::TsLit::Kind::Tpl: {
          auto& tpl = l.as_tpl();
          out += '`';
          // Text pieces and types alternate, with one more piece than types. In `a${B}c${D}e` the
          // pieces are a, c and e and the types B and D, so the size check skips a type after the
          // last piece.
          for (uint32_t i = 0; i < tpl.quasis.size(); ++i) {
            out += tpl.quasis[i].raw.str();
            if (i < tpl.types.size()) out += "${" + show_type(*tpl.types[i]) + '}';
          }
          out += '`';
          return;
        }
      }
      return;
    }
    case TK::TsTypePredicate: {
      auto& p = t.as_ts_type_predicate();
      out += p.asserts ? "(asserts " : "(";
      out += p.param_name.is_ident() ? p.param_name.as_ident().sym.to_string() : "this";
      // Without a type the predicate stops at the name, as in "(asserts x)".
      if (p.type_ann) out += " is " + show_type(*p.type_ann.value()->type_ann);
      out += ')';
      return;
    }
    case TK::TsImportType: {
      auto& i = t.as_ts_import_type();
      out += "import(" + i.arg.raw->to_string();
      if (i.attributes) {
        // `, {with: {k: v}}`, keys and string values as written.
        const auto& kv = (*i.attributes)->props[0].as_prop()->as_key_value();
        out += ", {" + kv.key.as_ident().sym.to_string() + ": {";
        bool first = true;
        for (const auto& a : kv.value->as_object().props) {
          const auto& p = a.as_prop()->as_key_value();
          if (!first) out += ", ";
          first = false;
          out +=
              p.key.is_str() ? p.key.as_str().raw->to_string() : p.key.as_ident().sym.to_string();
          out += ": ";
          const ast::Expr& v = *p.value;
          // A value that isn't a string literal becomes "?", so it still shows in the text instead
          // of being dropped.
          out += v.is_lit() && v.as_lit().is_str() ? v.as_lit().as_str().raw->to_string() : "?";
        }
        out += "}}";
      }
      out += ')';
      if (i.qualifier) {
        out += '.';
        show_entity(*i.qualifier, out);
      }
      show_type_args(i.type_args, out);
      return;
    }
  }
}

// Assertions, binary operators and assignments get their own parentheses, so the text shows the
// grouping the parser chose. Other forms recurse into their operands so that TypeScript nodes
// inside stay explicit.
inline void show_ts_expr(const ast::Expr& e, std::string& out) {
  using EK = ast::Expr::Kind;
  switch (e.kind()) {
    case EK::TsAs:
      out += '(';
      show_ts_expr(*e.as_ts_as().expr, out);
      out += " as " + show_type(*e.as_ts_as().type_ann) + ')';
      return;
    case EK::TsSatisfies:
      out += '(';
      show_ts_expr(*e.as_ts_satisfies().expr, out);
      out += " satisfies " + show_type(*e.as_ts_satisfies().type_ann) + ')';
      return;
    case EK::TsConstAssertion:
      out += '(';
      show_ts_expr(*e.as_ts_const_assertion().expr, out);
      out += " as const)";
      return;
    case EK::TsNonNull:
      show_ts_expr(*e.as_ts_non_null().expr, out);
      // A postfix mark needs no parentheses, as an operand such as an assertion already brings its
      // own.
      out += '!';
      return;
    case EK::TsTypeAssertion:
      out += "(<" + show_type(*e.as_ts_type_assertion().type_ann) + '>';
      show_ts_expr(*e.as_ts_type_assertion().expr, out);
      out += ')';
      return;
    case EK::TsInstantiation:
      show_ts_expr(*e.as_ts_instantiation().expr, out);
      show_type_args(ast::clone(e.as_ts_instantiation().type_args), out);
      return;
    case EK::Bin:
      out += '(';
      show_ts_expr(*e.as_bin().left, out);
      // With the parentheses around each operator, `a + b * c` reads "(a + (b * c))".
      out += std::string(" ") + std::string(ast::as_str(e.as_bin().op)) + ' ';
      show_ts_expr(*e.as_bin().right, out);
      out += ')';
      return;
    case EK::Paren:
      out += "P(";
      show_ts_expr(*e.as_paren().expr, out);
      out += ')';
      return;
    case EK::Member:
      show_ts_expr(*e.as_member().obj, out);
      if (e.as_member().prop.is_ident())
        out += '.' + e.as_member().prop.as_ident().sym.to_string();
      else
        show(e, out);
      return;
    case EK::Call: {
      auto& c = e.as_call();
      if (c.callee.is_expr())
        show_ts_expr(*c.callee.as_expr(), out);
      else
        show_callee(c.callee, out);
      show_type_args(c.type_args, out);
      show_args(c.args, out);
      return;
    }
    case EK::OptChain: {
      auto& c = e.as_opt_chain();
      // Only calls in a chain get a form of their own; other links leave the switch and are
      // printed by `show` at the end.
      if (!c.base->is_call()) break;
      // "?{" means that this link itself has the `?.`, and a bare "{" that it only continues a
      // chain.
      out += c.optional ? "?{" : "{";
      show_ts_expr(*c.base->as_call().callee, out);
      show_type_args(c.base->as_call().type_args, out);
      show_args(c.base->as_call().args, out);
      out += '}';
      return;
    }
    case EK::New: {
      auto& n = e.as_new();
      out += "new(";
      show_ts_expr(*n.callee, out);
      out += ')';
      show_type_args(n.type_args, out);
      // The argument list is optional, so `new A` and `new A()` give different texts: the first
      // ends after "new(A)".
      if (n.args) show_args(*n.args, out);
      return;
    }
    case EK::Arrow: {
      auto& a = e.as_arrow();
      if (a.is_async) out += "async ";
      show_type_params(a.type_params, out);
      out += '(';
      for (uint32_t i = 0; i < a.params.size(); ++i) {
        if (i) out += ", ";
        show_pat(a.params[i], out);
      }
      out += ')';
      show_ann(a.return_type, out);
      out += " => ";
      if (a.body->is_expr())
        show_ts_expr(*a.body->as_expr(), out);
      else
        out += "{}";
      return;
    }
    case EK::Assign: {
      auto& a = e.as_assign();
      out += '(';
      // Just a plain identifier target is spelled out; member targets and destructuring patterns
      // share one mark.
      if (a.left.is_simple() && a.left.as_simple().is_ident())
        out += a.left.as_simple().as_ident().id.sym.str();
      else
        out += "<target>";
      out += std::string(" ") + std::string(ast::as_str(a.op)) + ' ';
      show_ts_expr(*a.right, out);
      out += ')';
      return;
    }
    default:
      break;
  }
  // Reached by kinds without a case and by chain links that aren't calls. From here down the whole
  // subtree is printed by `show`.
  show(e, out);
}

inline std::string show_ts_expr(const ast::Expr& e) {
  std::string s;
  show_ts_expr(e, s);
  return s;
}

}  // namespace quarn::ecma::testing
