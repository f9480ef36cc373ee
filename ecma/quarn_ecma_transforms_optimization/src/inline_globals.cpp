// Global inlining: the pass and the process-wide caches of its maps.

#include "quarn/ecma/transforms/optimization/inline_globals.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <mutex>

#include "declared.h"
#include "quarn/common/hygiene.h"
#include "quarn/common/internal_error.h"
#include "quarn/ecma/ast/builder.h"
#include "quarn/ecma/ast/deep.h"
#include "quarn/ecma/transforms/optimization/parallel.h"
#include "quarn/ecma/utils/parallel.h"

// POSIX systems define this array of "NAME=value" strings, ended by a null pointer. No standard
// header is sure to declare it, so it is declared here.
extern char** environ;

namespace quarn::transforms::optimization {

namespace b = ast::build;
using ast::Box;
using ast::Expr;
using ast::Vec;

// ---- the maps and their caches

namespace {

// Caches keyed by the option entries; they only grow.
template <class Map>
struct MapCache {
  // Guards `maps` only. The maps held in it are const once inserted, so callers read them without
  // the lock.
  std::mutex lock;
  std::map<std::string, std::shared_ptr<const Map>> maps;

  std::shared_ptr<const Map> find(const std::string& key) {
    std::lock_guard<std::mutex> guard(lock);
    auto it = maps.find(key);
    return it == maps.end() ? nullptr : it->second;
  }
  // Two threads can both miss in `find` and both build a map for one key. The later insert
  // replaces the earlier map, and a caller that already holds the earlier one keeps it alive
  // through its shared_ptr.
  void insert(const std::string& key, std::shared_ptr<const Map> map) {
    std::lock_guard<std::mutex> guard(lock);
    maps[key] = std::move(map);
  }
};

MapCache<GlobalValueMap>& env_list_cache() {
  // Allocated once and not deleted, so the cache stays usable during process exit, whatever the
  // order of static destructors. The three caches below do the same.
  static auto* c = new MapCache<GlobalValueMap>;
  return *c;
}
MapCache<GlobalValueMap>& env_map_cache() {
  static auto* c = new MapCache<GlobalValueMap>;
  return *c;
}
MapCache<GlobalValueMap>& globals_cache() {
  static auto* c = new MapCache<GlobalValueMap>;
  return *c;
}
MapCache<GlobalExprMap>& global_exprs_cache() {
  static auto* c = new MapCache<GlobalExprMap>;
  return *c;
}

// Entries as one key text: lengths keep "a","bc" apart from "ab","c".
std::string entries_key(const std::vector<std::pair<std::string, std::string>>& entries) {
  std::string key;
  for (const auto& [name, text] : entries) {
    // {"a","bc"} gives "1:a2:bc" and {"ab","c"} gives "2:ab1:c". The order of the entries counts
    // too: the same pairs in another order make another key and so another map.
    key += std::to_string(name.size()) + ":" + name + std::to_string(text.size()) + ":" + text;
  }
  return key;
}

// The maps keep the address of the returned expression, in caches that last as long as the
// process, so the parsed expression has to live that long as well. Text that does not parse is a
// hard stop through internal_error, not an entry left out.
const SharedExpr& parse_or_stop(SourceMap& cm, Handler& handler, const std::string& text) {
  const SharedExpr* e = parse_shared_expr(cm, &handler, text, FileName::anon());
  if (e == nullptr) internal_error(text + " is not a valid expression");
  return *e;
}

bool valid_utf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte gives the length, and each following byte must start with the bits 10. For C3
    // A9, C3 >> 5 is 6, so `len` is 2, and A9 >> 6 is 2, so the pair passes. A lone A9 gets `len`
    // 0 and fails.
    std::size_t len = c < 0x80         ? 1
                      : (c >> 5) == 6  ? 2
                      : (c >> 4) == 14 ? 3
                      : (c >> 3) == 30 ? 4
                                       : 0;
    if (len == 0 || i + len > s.size()) return false;
    for (std::size_t k = 1; k < len; ++k)
      if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return false;
    i += len;
  }
  return true;
}

}  // namespace

InlineGlobalsMaps build_inline_globals_maps(const InlineGlobalsOptions& o, SourceMap& cm,
                                            Handler& handler) {
  InlineGlobalsMaps maps;
  if (!o.envs_is_map) {
    std::vector<std::string> names = o.env_names;
    std::string key;
    // Only the names make the key, not their values: the environment is read when a list of names
    // is first seen, and later calls with the same list get that map.
    for (const std::string& n : names) key += std::to_string(n.size()) + ":" + n;
    maps.envs = env_list_cache().find(key);
    if (!maps.envs) {
      auto envs = std::make_shared<GlobalValueMap>();
      for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
        std::string_view entry(*e);
        // Only the first '=' splits: A=b=c gives the name A and the value b=c.
        auto eq = entry.find('=');
        if (eq == std::string_view::npos) continue;
        std::string name(entry.substr(0, eq));
        std::string_view value = entry.substr(eq + 1);
        // A name or value that is not text is not inlined.
        if (std::find(names.begin(), names.end(), name) == names.end() || !valid_utf8(value))
          continue;
        envs->emplace(name, shared_str(value));
      }
      maps.envs = envs;
      env_list_cache().insert(key, envs);
    }
  } else {
    std::string key = entries_key(o.env_map);
    maps.envs = env_map_cache().find(key);
    if (!maps.envs) {
      auto envs = std::make_shared<GlobalValueMap>();
      // Here a value is source text and is parsed, so the text 1 inlines the number 1. The list
      // form above makes string literals, so an environment value of 1 inlines the string "1".
      for (const auto& [name, text] : o.env_map) (*envs)[name] = &parse_or_stop(cm, handler, text);
      maps.envs = envs;
      env_map_cache().insert(key, envs);
    }
  }

  // A name with a dot is compared as a whole expression in visit_mut_expr, while a plain name is
  // looked up by the text of an identifier, so the two kinds need maps of different shape.
  std::vector<std::pair<std::string, std::string>> dotted;
  std::vector<std::pair<std::string, std::string>> plain;
  for (const auto& entry : o.vars)
    (entry.first.find('.') != std::string::npos ? dotted : plain).push_back(entry);

  std::string dotted_key = entries_key(dotted);
  maps.global_exprs = global_exprs_cache().find(dotted_key);
  if (!maps.global_exprs) {
    auto exprs = std::make_shared<GlobalExprMap>();
    for (const auto& [name, text] : dotted) {
      const SharedExpr& k = parse_or_stop(cm, handler, name);
      const SharedExpr& v = parse_or_stop(cm, handler, text);
      // A key equal to an earlier one (spacing aside) replaces its value.
      auto same = std::find_if(exprs->begin(), exprs->end(), [&](const auto& e) {
        // Under this flag names compare equal whatever their syntax contexts, so keys that were
        // parsed from separate option texts can match.
        auto guard = IGNORE_CTXT_EQ_FLAG.enter(kIgnoreCtxtEq);
        return ast::eq_ignore_span(e.first->expr, k.expr);
      });
      if (same != exprs->end())
        same->second = &v;
      else
        exprs->emplace_back(&k, &v);
    }
    maps.global_exprs = exprs;
    global_exprs_cache().insert(dotted_key, exprs);
  }

  std::string plain_key = entries_key(plain);
  maps.globals = globals_cache().find(plain_key);
  if (!maps.globals) {
    auto globals = std::make_shared<GlobalValueMap>();
    for (const auto& [name, text] : plain) (*globals)[name] = &parse_or_stop(cm, handler, text);
    maps.globals = globals;
    globals_cache().insert(plain_key, globals);
  }

  // Holds plain strings with nothing to parse, so it is built anew on each call and not cached.
  auto typeofs = std::make_shared<TypeofMap>();
  for (const auto& [name, text] : o.typeofs) (*typeofs)[name] = text;
  maps.typeofs = typeofs;
  return maps;
}

// ---- the pass

InlineGlobals inline_globals(InlineGlobalsMaps maps) {
  return InlineGlobals(std::move(maps));
}

void InlineGlobals::visit_mut_module(ast::Module& m) {
  // The names are collected from the whole body before the walk, because a use can stand before
  // its declaration and the walk tests identifiers against this set.
  declared_ = std::make_shared<const IdSet>(collect_declared_ids(m.body));
  ast::VisitMut::visit_mut_module(m);
}

void InlineGlobals::visit_mut_script(ast::Script& s) {
  declared_ = std::make_shared<const IdSet>(collect_declared_ids(s.body));
  ast::VisitMut::visit_mut_script(s);
}

// Before a module or script has been visited there is no set, and every name counts as undeclared.
bool InlineGlobals::declared(const ast::Ident& i) const {
  return declared_ && declared_->contains(ast::to_id(i));
}

// The replacement can itself hold names to inline, so the copy is visited in turn. The entry's
// address stays on `expanding_` meanwhile: with A set to `A + 1`, the inner A finds its own entry
// there and is left alone, where it would otherwise expand without end.
Box<Expr> InlineGlobals::expand(const SharedExpr& value, const void* entry) {
  Box<Expr> copy = copy_shared(value);
  expanding_.push_back(entry);
  visit_mut_expr(*copy);
  expanding_.pop_back();
  return copy;
}

namespace {

// process.env.NAME or process.env["NAME"]: the name.
std::optional<std::string_view> env_read(const Expr& e) {
  if (!e.is_member()) return std::nullopt;
  const ast::MemberExpr& m = e.as_member();
  if (!m.obj->is_member()) return std::nullopt;
  const ast::MemberExpr& env = m.obj->as_member();
  if (!env.obj->is_ident() || env.obj->as_ident().sym.str() != "process" || !env.prop.is_ident() ||
      env.prop.as_ident().sym.str() != "env")
    return std::nullopt;
  // `process.env[key]` gives no name unless the key is a string literal.
  if (m.prop.is_ident()) return m.prop.as_ident().sym.str();
  if (m.prop.is_computed() && m.prop.as_computed().expr->is_lit() &&
      m.prop.as_computed().expr->as_lit().is_str())
    return m.prop.as_computed().expr->as_lit().as_str().value.str();
  return std::nullopt;
}

template <class Map>
auto find_text(const Map& map, std::string_view name) {
  return map.find(std::string(name));
}

}  // namespace

void InlineGlobals::visit_mut_expr(Expr& e) {
  ast::deep([&] {
    // A declared name is the program's own binding and not the global, so no map applies to it.
    if (e.is_ident() && declared(e.as_ident())) return;
    if (!maps_.global_exprs->empty()) {
      const std::pair<const SharedExpr*, const SharedExpr*>* hit = nullptr;
      {
        // The kinds are compared first, as a cheap filter before the deep comparison. The block
        // ends the guard before the copy is visited, which is why the match leaves it as a
        // pointer.
        auto guard = IGNORE_CTXT_EQ_FLAG.enter(kIgnoreCtxtEq);
        for (const auto& entry : *maps_.global_exprs)
          if (entry.first->expr.kind() == e.kind() && ast::eq_ignore_span(entry.first->expr, e) &&
              std::find(expanding_.begin(), expanding_.end(), &entry) == expanding_.end()) {
            hit = &entry;
            break;
          }
      }
      if (hit) {
        Box<Expr> copy = copy_shared(*hit->second);
        expanding_.push_back(hit);
        visit_mut_expr(*copy);
        expanding_.pop_back();
        e = std::move(*copy);
        return;
      }
    }
    // The children go first, so the checks below see operands already replaced. When `x` has a
    // value in `globals`, `typeof x` has become `typeof` of that value by now, and `typeofs` is
    // not asked.
    ast::VisitMut::visit_mut_expr(e);
    if (e.is_unary() && e.as_unary().op == ast::UnaryOp::TypeOf && e.as_unary().arg->is_ident()) {
      const ast::Ident& id = e.as_unary().arg->as_ident();
      if (!declared(id)) {
        auto it = find_text(*maps_.typeofs, id.sym.str());
        if (it != maps_.typeofs->end())
          e = b::expr_lit(b::lit_str(Atom(it->second), {.span = e.as_unary().span}));
      }
      return;
    }
    if (auto name = env_read(e)) {
      auto it = find_text(*maps_.envs, *name);
      // This copy is not visited again, unlike a value from `globals`, which goes through
      // `expand`.
      if (it != maps_.envs->end()) e = std::move(*copy_shared(*it->second));
      return;
    }
    if (e.is_ident()) {
      auto it = find_text(*maps_.globals, e.as_ident().sym.str());
      if (it != maps_.globals->end() &&
          std::find(expanding_.begin(), expanding_.end(), &*it) == expanding_.end())
        e = std::move(*expand(*it->second, &*it));
    }
  });
}

// The name in `{ DEBUG }` is an identifier and not an expression node, so it is handled here. With
// DEBUG set to `true` it becomes `{ DEBUG: true }`: the key keeps the name and only the value is
// replaced.
void InlineGlobals::visit_mut_prop(ast::Prop& p) {
  ast::VisitMut::visit_mut_prop(p);
  if (!p.is_shorthand()) return;
  const ast::Ident& id = p.as_shorthand();
  if (declared(id)) return;
  auto it = find_text(*maps_.globals, id.sym.str());
  if (it == maps_.globals->end() ||
      std::find(expanding_.begin(), expanding_.end(), &*it) != expanding_.end())
    return;
  ast::PropName key = b::prop_name_ident(id.sym, {.span = id.span});
  p = b::prop_key_value(std::move(key), expand(*it->second, &*it));
}

void InlineGlobals::visit_mut_prop_or_spreads(Vec<ast::PropOrSpread>& n) {
  // A long enough list may be split among threads, so the callback works on the visitor it is
  // handed and not on `this`.
  utils::visit_nodes_maybe_parallel(
      *this, parallel_threshold(), n,
      [](InlineGlobals& v, ast::PropOrSpread& p) { v.visit_mut_prop_or_spread(p); });
}

void InlineGlobals::visit_mut_expr_or_spreads(Vec<ast::ExprOrSpread>& n) {
  utils::visit_nodes_maybe_parallel(
      *this, parallel_threshold(), n,
      [](InlineGlobals& v, ast::ExprOrSpread& a) { v.visit_mut_expr_or_spread(a); });
}

void InlineGlobals::visit_mut_opt_vec_expr_or_spreads(Vec<ast::Option<ast::ExprOrSpread>>& n) {
  utils::visit_nodes_maybe_parallel(*this, parallel_threshold(), n,
                                    [](InlineGlobals& v, ast::Option<ast::ExprOrSpread>& el) {
                                      // A hole, as in `[a, , b]`, has no node to visit.
                                      if (el) v.visit_mut_expr_or_spread(*el);
                                    });
}

void InlineGlobals::visit_mut_exprs(Vec<Box<Expr>>& n) {
  utils::visit_nodes_maybe_parallel(*this, parallel_threshold(), n,
                                    [](InlineGlobals& v, Box<Expr>& e) { v.visit_mut_expr(*e); });
}

}  // namespace quarn::transforms::optimization
