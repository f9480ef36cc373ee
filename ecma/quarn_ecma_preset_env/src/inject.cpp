// The last step of the target-driven chain: collects the polyfill modules by
// usage or by expanding entry imports, and loads them at the top of the
// program (imports in a module, requires in a script).

#include "internal.h"
#include "quarn/ecma/ast/builder.h"

namespace quarn::preset_env {

namespace {

namespace b = ast::build;

// Exact match, so deeper paths such as `core-js/fn/map` are left as they are.
bool is_core_js2_entry(std::string_view source) {
  return source == "core-js" || source == "@quarn/polyfill" || source == "@babel/polyfill";
}

// Keeps the import's place; the injection removes it afterwards.
void neutralise(ast::ImportDecl& import) {
  import.src->value = Atom("");
  import.src->span = Span();
}

// Returns the modules to load and takes the matching entry statements out of play. The modules
// added before the entry search do not depend on an entry being found, and a script gets just
// those.
ModuleList corejs2_entry(const PolyfillInjector& p, ast::Program& program) {
  ModuleList imports;
  bool any_target = preset_env_base::is_any_target(p.targets);
  bool browser = any_target;
  // With Node as the sole target, browser stays false and the three web modules are left out; any
  // other target version turns them on.
  for (size_t i = 0; i < p.targets.versions.size(); ++i)
    if (i != preset_env_base::kNode && p.targets.versions[i]) browser = true;
  if (browser)
    for (std::string_view n : {"web.timers", "web.immediate", "web.dom.iterable"}) imports.add(n);
  if (p.regenerator) imports.add("regenerator-runtime/runtime.js");
  ast::Module* m = program.get_module();
  if (!m) return imports;
  auto add_all = [&] {
    for (std::string_view n : corejs2_needed(p.targets, any_target)) imports.add(n);
  };
  // Compacts the body in place: keep is where the next surviving item goes. If item 1 of 3 is
  // dropped, item 2 moves to slot 1 and the body is cut to 2.
  uint32_t keep = 0;
  for (uint32_t i = 0; i < m->body.size(); ++i) {
    ast::ModuleItem& item = m->body[i];
    bool drop = false;
    if (ast::ModuleDecl* d = item.get_module_decl()) {
      if (ast::ImportDecl* import = d->get_import();
          import && import->specifiers.empty() && is_core_js2_entry(import->src->value.str())) {
        add_all();
        neutralise(*import);
      }
    } else if (ast::ExprStmt* s = item.as_stmt().get_expr()) {
      if (ast::CallExpr* call = s->expr->get_call()) {
        const ast::Box<ast::Expr>* callee = call->callee.get_expr();
        const ast::Ident* id = callee ? (*callee)->get_ident() : nullptr;
        // Matches a bare `require("core-js")` statement with a single argument. In `const c =
        // require("core-js")` the result is used, and as a declaration it does not get here.
        if (id && id->sym == "require" && call->args.size() == 1 &&
            !call->args[0].spread.has_value())
          if (const ast::Lit* lit = call->args[0].expr->get_lit())
            if (const ast::Str* str = lit->get_str(); str && is_core_js2_entry(str->value.str())) {
              add_all();
              drop = true;
            }
      }
    }
    if (!drop) {
      // Skipped while nothing has been dropped, which avoids moving an item onto itself.
      if (keep != i) m->body[keep] = std::move(m->body[i]);
      ++keep;
    }
  }
  m->body.truncate(keep);
  return imports;
}

// Expands imports without specifiers whose path is in the entry table. Other imports stay
// untouched. A known entry is neutralised even if the targets need none of its modules.
ModuleList corejs3_entry_expand(const PolyfillInjector& p, ast::Program& program) {
  ModuleList imports;
  ast::Module* m = program.get_module();
  if (!m) return imports;
  bool any_target = preset_env_base::is_any_target(p.targets);
  for (ast::ModuleItem& item : m->body) {
    ast::ModuleDecl* d = item.get_module_decl();
    ast::ImportDecl* import = d ? d->get_import() : nullptr;
    if (!import || !import->specifiers.empty()) continue;
    std::string_view source = import->src->value.str();
    // Tested before the table lookup: when regenerator is not needed, its runtime import is
    // removed and nothing replaces it.
    if (!p.regenerator && source == "regenerator-runtime/runtime.js") {
      neutralise(*import);
      continue;
    }
    const std::vector<std::string_view>* list = corejs3_entry(source);
    if (!list) continue;
    for (std::string_view n : *list)
      if (corejs3_module_needed(n, p.targets, any_target, p.core_js_version)) imports.add(n);
    neutralise(*import);
  }
  return imports;
}

// Turns `es.map` into `core-js/modules/es.map.js`. The regenerator runtime is already a full path
// and passes through unchanged.
std::string source_of(std::string_view name) {
  if (name == "regenerator-runtime/runtime.js") return std::string(name);
  return "core-js/modules/" + std::string(name) + ".js";
}

// Counts the leading statements that are plain string literals, such as "use strict". Directives
// take effect only at the start of a program, so loads must be inserted after them: for "use
// strict" followed by `f()` the result is 1.
template <class Item>
uint32_t prologue_end(const ast::Vec<Item>& body) {
  uint32_t n = 0;
  for (const Item& item : body) {
    const ast::Stmt* s;
    if constexpr (std::is_same_v<Item, ast::ModuleItem>)
      s = item.get_stmt();
    else
      s = &item;
    const ast::ExprStmt* e = s ? s->get_expr() : nullptr;
    const ast::Lit* lit = e ? e->expr->get_lit() : nullptr;
    if (!lit || !lit->get_str()) break;
    ++n;
  }
  return n;
}

}  // namespace

// The loads carry no position: at the program's own start they would take
// over the comments of the code that begins there.
Result<Unit, Error> inject_polyfills(const PolyfillInjector& p, ast::Program& program) {
  using Mode = PolyfillMode;
  std::vector<std::string_view> collected;
  ModuleList entry;
  if (p.mode) {
    uint32_t major = p.core_js_version.major;
    // Checked before anything is collected, so the program is unchanged when this error is
    // returned.
    if (major != 2 && major != 3)
      return Err{Error("not implemented: corejs version other than 2 / 3")};
    if (*p.mode == Mode::Usage) {
      collected = major == 2 ? corejs2_usage(p, program) : corejs3_usage(p, program);
    } else {
      entry = major == 2 ? corejs2_entry(p, program) : corejs3_entry_expand(p, program);
      collected = entry.names();
    }
  }
  // Filled completely before the loop below, so that a proposal module finds its stable twin even
  // if that comes later in the list.
  ModuleList seen;
  for (std::string_view n : collected) seen.add(n);
  std::vector<std::string> sources;
  for (std::string_view n : collected) {
    if (n.starts_with("esnext")) {
      // `esnext.array.at` becomes `es.array.at`. If that name was collected too, the proposal
      // module is skipped and one of the pair is loaded.
      std::string stable(n);
      for (size_t at = stable.find("esnext"); at != std::string::npos;
           at = stable.find("esnext", at))
        stable.replace(at, 6, "es");
      if (seen.contains(stable)) continue;
    }
    bool excluded = false;
    for (const std::string& x : p.exclude_modules) excluded |= x == n;
    if (!excluded) sources.push_back(source_of(n));
  }
  // Modules asked for by name come last, and the exclusion test above does not apply to them.
  for (const std::string& n : p.include_modules) sources.push_back(source_of(n));

  if (ast::Module* m = program.get_module()) {
    // Taken once, before inserting. Adding k keeps the order of sources: with one directive, the
    // first three loads land at 1, 2 and 3.
    uint32_t at = prologue_end(m->body);
    for (size_t k = 0; k < sources.size(); ++k) {
      ast::ModuleDecl decl = b::module_decl_import(ast::Box<ast::Str>(b::str(Atom(sources[k]))),
                                                   ast::ImportPhase::Evaluation);
      m->body.insert(at + static_cast<uint32_t>(k), b::module_item_module_decl(std::move(decl)));
    }
    // Drops the imports that neutralise marked. Source and span must both match, so an import with
    // a real position in the file is kept.
    uint32_t keep = 0;
    for (uint32_t i = 0; i < m->body.size(); ++i) {
      const ast::ModuleDecl* d = m->body[i].get_module_decl();
      const ast::ImportDecl* import = d ? d->get_import() : nullptr;
      bool gone = import && import->src->value.str().empty() && import->src->span.lo.value == 0 &&
                  import->src->span.hi.value == 0;
      if (gone) continue;
      if (keep != i) m->body[keep] = std::move(m->body[i]);
      ++keep;
    }
    m->body.truncate(keep);
  } else {
    ast::Script& s = program.as_script();
    uint32_t at = prologue_end(s.body);
    // Gives `require` the context of names that no scope in the program binds.
    SyntaxContext ctxt = SyntaxContext::empty().apply_mark(p.unresolved_mark);
    for (size_t k = 0; k < sources.size(); ++k) {
      ast::Vec<ast::ExprOrSpread> args;
      args.push_back(b::expr_or_spread(b::expr_lit(b::lit_str(Atom(sources[k])))));
      ast::Expr call = b::expr_call(b::callee_expr(b::expr_ident(Atom("require"), {.ctxt = ctxt})),
                                    {.args = std::move(args)});
      s.body.insert(at + static_cast<uint32_t>(k), b::stmt_expr(std::move(call)));
    }
  }
  return Unit{};
}

}  // namespace quarn::preset_env
