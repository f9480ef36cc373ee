// The tree shaker's usage analysis: one read-only walk that counts the uses
// of every binding and the declarations they happen in, then takes out the
// uses inside closed cycles of declarations.

#include <functional>
#include <utility>

#include "declared.h"
#include "quarn/ecma/ast/deep.h"
#include "quarn/ecma/transforms/optimization/tree_shaker.h"
#include "quarn/ecma/utils/pat_ids.h"
#include "quarn/ecma/visit/no_types.h"

namespace quarn::transforms::optimization {

// A node's number is its index in `node_keys`, so the two containers must grow together. The size
// is read before the insertion and used only when the id is new.
uint32_t UsageGraph::node(const ast::Id& id) {
  auto [it, fresh] = node_numbers.try_emplace(id, static_cast<uint32_t>(node_keys.size()));
  if (fresh) node_keys.push_back(id);
  return it->second;
}

// Null means that no use was ever recorded. An entry can also exist with both counts at zero, once
// the cycle pass has subtracted from it, so callers have to treat the two alike.
const UseCount* UsageGraph::uses(const ast::Id& id) const {
  auto it = use_counts.find(id);
  return it == use_counts.end() ? nullptr : &it->second;
}

namespace {

// Marks a `decl_nodes` entry whose node has not been looked up; real numbers count up from 0.
constexpr uint32_t kNoNode = UINT32_MAX;

// One per function, accessor or arrow being walked, plus the root. Scopes live on the C++ stack of
// child_scope, so the pointers to outer ones stay valid exactly as long as the inner scope is
// open.
struct AnalyzerScope {
  AnalyzerScope* parent = nullptr;
  // The nearest enclosing scope with declarations on its path when this one
  // was entered (the path does not change while this one is open): a use
  // finds it without a walk over every scope between.
  AnalyzerScope* with_decls = nullptr;
  // Function and class declarations currently open in this scope, outermost first. `decl_nodes`
  // runs parallel to it, and both must be pushed and cut back together.
  std::vector<ast::Id> decl_path;
  // The graph's node of each `decl_path` entry, looked up at its first use.
  std::vector<uint32_t> decl_nodes;
  bool eval_seen = false;
  bool arguments_seen = false;
};

void add(UseCount& c, bool write) {
  if (write)
    ++c.writes;
  else
    ++c.reads;
}

// Walks the program once and fills the graph. A use is charged to the declarations open around it,
// or marks its target as a root when there are none; each counted use also goes into the per-name
// totals. The state saved and restored around each visit decides what an identifier means at that
// point.
class ShakeAnalyzer final : public ast::NoTypesVisit {
 public:
  explicit ShakeAnalyzer(UsageGraph& graph) : graph_(graph) {}

  void record(const ast::Ident& i, bool write) { record(ast::to_id(i), write); }
  void record(const ast::Id& id, bool write) {
    // Noted before the early returns below, so the flag does not depend on whether this use is
    // counted.
    if (id.sym == "arguments") scope_->arguments_seen = true;
    // A function calling itself must not keep itself alive, so such a use leaves no trace in the
    // counts or the edges. Only the innermost function declaration is remembered: a use of an
    // outer function from inside a nested declaration is counted.
    if (current_function_ && *current_function_ == id) return;
    if (current_class_ && *current_class_ == id) return;
    // A function's body runs in a child scope whose own path starts empty, so its uses are charged
    // through `with_decls` to the declaration that was open when the scope was entered.
    AnalyzerScope* s = scope_->decl_path.empty() ? scope_->with_decls : scope_;
    if (s == nullptr) {
      // A use outside every declaration runs with the program itself, which keeps the target's
      // whole cycle from being subtracted later.
      graph_.root_nodes.insert(graph_.node(id));
    } else {
      // Nodes are numbered as first met: the first entry's, then the use's.
      uint32_t to = kNoNode;
      for (std::size_t k = 0; k < s->decl_path.size(); ++k) {
        uint32_t& from = s->decl_nodes[k];
        if (from == kNoNode) from = graph_.node(s->decl_path[k]);
        if (to == kNoNode) to = graph_.node(id);
        // The edge key packs both node numbers, the user in the high 32 bits and the used in the
        // low: from 2 to 5 is (2 << 32) | 5. subtract_closed_cycles unpacks it the same way.
        add(graph_.edges[(static_cast<uint64_t>(from) << 32) | to], write);
      }
    }
    add(graph_.use_counts[id], write);
  }

  void visit_expr(const ast::Expr& e) override {
    // A default value or computed key inside a declared pattern is ordinary code. Clearing the
    // flag lets the patterns in it, such as the parameters of an arrow, be recorded as writes, and
    // restoring it keeps the rest of the declared pattern exempt.
    bool saved = std::exchange(in_declarator_name_, false);
    ast::deep([&] {
      if (e.is_ident())
        record(e.as_ident(), false);
      else if (e.is_jsx_member())
        record_jsx_object(e.as_jsx_member().obj);
      else
        ast::NoTypesVisit::visit_expr(e);
    });
    in_declarator_name_ = saved;
  }

  void visit_call_expr(const ast::CallExpr& c) override {
    if (c.callee.is_expr()) {
      visit_expr(*c.callee.as_expr());
      // Only a call through the plain name can be a direct eval, which sees the local bindings.
      // `(0, eval)(x)` runs in global scope and does not set the flag.
      if (c.callee.as_expr()->is_ident() && c.callee.as_expr()->as_ident().sym == "eval")
        scope_->eval_seen = true;
    }
    visit_expr_or_spreads(c.args);
  }

  void visit_assign_expr(const ast::AssignExpr& a) override {
    if (a.left.is_simple() && a.left.as_simple().is_ident()) {
      const ast::Ident& id = a.left.as_simple().as_ident().id;
      // `x = 1` is one write, while `x += 1` also needs the old value and is one read and one
      // write.
      if (a.op != ast::AssignOp::Assign) record(id, false);
      record(id, true);
    } else {
      visit_assign_target(a.left);
    }
    visit_expr(*a.right);
  }

  void visit_prop(const ast::Prop& p) override {
    // In `{ a }` the key is itself the value, so it reads the variable a.
    if (p.is_shorthand()) {
      record(p.as_shorthand(), false);
      return;
    }
    ast::NoTypesVisit::visit_prop(p);
  }

  void visit_fn_expr(const ast::FnExpr& f) override {
    visit_function(*f.function);
    // The expression's own name is not a use by itself; it gets a read only when there are
    // decorators.
    if (f.ident && !f.function->decorators.empty()) record(*f.ident, false);
  }

  void visit_class_expr(const ast::ClassExpr& c) override {
    visit_class(*c.class_);
    if (c.ident && !c.class_->decorators.empty()) record(*c.ident, false);
  }

  void visit_pat(const ast::Pat& p) override {
    ast::deep([&] {
      if (p.is_ident()) {
        // Names in a variable declarator are declarations and not writes: `var a = 1` leaves a
        // without a count, while a later `a = 2` adds a write.
        if (!in_declarator_name_) record(p.as_ident().id, true);
        return;
      }
      ast::NoTypesVisit::visit_pat(p);
    });
  }

  void visit_assign_pat_prop(const ast::AssignPatProp& p) override {
    if (p.value) visit_expr(**p.value);
    // The key is recorded as a write without a look at the declarator flag, so `var {a} = x` gives
    // a one write where `var a = x` gives none.
    record(p.key.id, true);
  }

  void visit_var_decl(const ast::VarDecl& d) override {
    bool saved = in_declarator_name_;
    for (const ast::VarDeclarator& v : d.decls) {
      // The flag covers the name alone. It has to be off for the initializer, where patterns are
      // not part of this declaration.
      in_declarator_name_ = true;
      visit_pat(v.name);
      in_declarator_name_ = false;
      if (v.init) visit_expr(**v.init);
    }
    in_declarator_name_ = saved;
  }
  void visit_using_decl(const ast::UsingDecl& d) override {
    bool saved = in_declarator_name_;
    for (const ast::VarDeclarator& v : d.decls) {
      in_declarator_name_ = true;
      visit_pat(v.name);
      in_declarator_name_ = false;
      if (v.init) visit_expr(**v.init);
    }
    in_declarator_name_ = saved;
  }

  void visit_fn_decl(const ast::FnDecl& f) override {
    ast::Id key = ast::to_id(f.ident);
    std::size_t depth = scope_->decl_path.size();
    scope_->decl_path.push_back(key);
    scope_->decl_nodes.push_back(kNoNode);
    // Set after the key goes onto the path and restored before the decorators are looked at;
    // otherwise the read recorded for a decorated function would be dropped as a self-use.
    auto saved = std::exchange(current_function_, key);
    visit_function(*f.function);
    current_function_ = saved;
    if (!f.function->decorators.empty()) record(key, false);
    scope_->decl_path.resize(depth);
    scope_->decl_nodes.resize(depth);
  }

  void visit_class_decl(const ast::ClassDecl& c) override {
    ast::Id key = ast::to_id(c.ident);
    std::size_t depth = scope_->decl_path.size();
    scope_->decl_path.push_back(key);
    scope_->decl_nodes.push_back(kNoNode);
    // Classes have their own slot beside the function's, so a method's use of its class is still
    // recognised while a function declaration is current.
    auto saved = std::exchange(current_class_, key);
    visit_class(*c.class_);
    current_class_ = saved;
    if (!c.class_->decorators.empty()) record(key, false);
    scope_->decl_path.resize(depth);
    scope_->decl_nodes.resize(depth);
  }

  void visit_function(const ast::Function& f) override {
    child_scope(/*is_function=*/true,
                [&] {
                  for (const ast::Param& p : f.params) {
                    visit_decorators(p.decorators);
                    visit_pat(p.pat);
                  }
                  visit_decorators(f.decorators);
                  // Parameters and body share one scope, so an eval in a default value also marks
                  // the names declared in the body.
                  if (f.body) visit_stmts(f.body->stmts);
                },
                [&](std::vector<ast::Id>& eval_ids, std::vector<ast::Id>& arg_ids) {
                  // A set gives each name a single read for eval, even when a parameter and a body
                  // var share it.
                  IdSet ids;
                  for (const ast::Param& p : f.params)
                    utils::for_each_pat_binding_ident(p.pat, [&](const ast::Ident& i) {
                      ids.insert(ast::to_id(i));
                      // `arguments` can reach each parameter's value without naming it, so the
                      // parameters are listed separately from the body's names.
                      arg_ids.push_back(ast::to_id(i));
                    });
                  if (f.body) {
                    IdSet body = collect_declared_ids(f.body->stmts);
                    ids.insert(body.begin(), body.end());
                  }
                  eval_ids.assign(ids.begin(), ids.end());
                });
  }

  // A getter's or setter's body is a function's: a direct eval in it reads
  // its own bindings.
  void visit_getter_prop(const ast::GetterProp& g) override {
    visit_prop_name(g.key);
    if (!g.body) return;
    // A getter has no parameters, so its second list stays empty; being a function, it still keeps
    // `arguments` from passing outward.
    child_scope(/*is_function=*/true, [&] { visit_stmts(g.body->stmts); },
                [&](std::vector<ast::Id>& eval_ids, std::vector<ast::Id>&) {
                  IdSet ids = collect_declared_ids(g.body->stmts);
                  eval_ids.assign(ids.begin(), ids.end());
                });
  }
  void visit_setter_prop(const ast::SetterProp& s) override {
    visit_prop_name(s.key);
    child_scope(/*is_function=*/true,
                [&] {
                  visit_pat(*s.param);
                  if (s.body) visit_stmts(s.body->stmts);
                },
                [&](std::vector<ast::Id>& eval_ids, std::vector<ast::Id>& arg_ids) {
                  IdSet ids;
                  utils::for_each_pat_binding_ident(*s.param, [&](const ast::Ident& i) {
                    ids.insert(ast::to_id(i));
                    arg_ids.push_back(ast::to_id(i));
                  });
                  if (s.body) {
                    IdSet body = collect_declared_ids(s.body->stmts);
                    ids.insert(body.begin(), body.end());
                  }
                  eval_ids.assign(ids.begin(), ids.end());
                });
  }

  void visit_arrow_expr(const ast::ArrowExpr& a) override {
    // An arrow has no `arguments` of its own: the false here sends the flag on to the enclosing
    // function, whose parameters are the ones read.
    child_scope(/*is_function=*/false,
                [&] {
                  for (const ast::Pat& p : a.params) visit_pat(p);
                  ast::NoTypesVisit::visit_block_stmt_or_expr(*a.body);
                },
                [&](std::vector<ast::Id>& eval_ids, std::vector<ast::Id>&) {
                  IdSet ids;
                  for (const ast::Pat& p : a.params)
                    utils::for_each_pat_binding_ident(
                        p, [&](const ast::Ident& i) { ids.insert(ast::to_id(i)); });
                  if (a.body->is_block_stmt()) {
                    IdSet body = collect_declared_ids(a.body->as_block_stmt().stmts);
                    ids.insert(body.begin(), body.end());
                  }
                  eval_ids.assign(ids.begin(), ids.end());
                });
  }

  void visit_export_decl(const ast::ExportDecl& e) override {
    const ast::Decl& d = e.decl;
    if (d.is_fn()) {
      // Recorded before the declaration is visited, while the name is not yet current, so the read
      // for the export is not taken for a self-use.
      record(d.as_fn().ident, false);
    } else if (d.is_class()) {
      record(d.as_class().ident, false);
    } else if (d.is_var()) {
      for (const ast::VarDeclarator& v : d.as_var()->decls)
        utils::for_each_pat_binding_ident(v.name, [&](const ast::Ident& i) { record(i, false); });
    }
    ast::NoTypesVisit::visit_export_decl(e);
  }

  void visit_export_named_specifier(const ast::ExportNamedSpecifier& s) override {
    if (s.orig.is_ident()) record(s.orig.as_ident(), false);
  }

  // Imported names are bindings and not uses, so nothing below an import is visited.
  void visit_import_decl(const ast::ImportDecl&) override {}

  bool eval_seen() const { return root_.eval_seen; }

  void visit_jsx_element_name(const ast::JSXElementName& n) override {
    if (n.is_ident())
      record(n.as_ident(), false);
    else if (n.is_jsx_member_expr())
      record_jsx_object(n.as_jsx_member_expr().obj);
  }

 private:
  // Only the leftmost name is a variable: for `<a.b.c/>` the walk goes from a.b to a and records
  // a.
  void record_jsx_object(const ast::JSXObject& o) {
    const ast::JSXObject* at = &o;
    while (at->is_jsx_member_expr()) at = &at->as_jsx_member_expr()->obj;
    record(at->as_ident(), false);
  }

  // Runs `body` in a fresh scope, then charges what eval or `arguments` may have read unseen.
  // `bindings` is called only if one of them was met, since collecting the declared names costs
  // another walk.
  template <class Body, class Bindings>
  void child_scope(bool is_function, Body&& body, Bindings&& bindings) {
    AnalyzerScope child;
    child.parent = scope_;
    child.with_decls = scope_->decl_path.empty() ? scope_->with_decls : scope_;
    AnalyzerScope* outer = std::exchange(scope_, &child);
    body();
    std::vector<ast::Id> eval_ids;
    std::vector<ast::Id> arg_ids;
    if (child.eval_seen || child.arguments_seen) bindings(eval_ids, arg_ids);
    scope_ = outer;
    if (child.eval_seen) {
      // These reads go straight to the totals without an edge, so the cycle pass cannot take them
      // away again.
      for (const ast::Id& id : eval_ids) ++graph_.use_counts[id].reads;
      // A direct eval also sees the bindings of enclosing scopes, so the flag climbs to the root,
      // where analyze_usage picks it up.
      outer->eval_seen = true;
    }
    if (child.arguments_seen) {
      if (is_function)
        for (const ast::Id& id : arg_ids) ++graph_.use_counts[id].reads;
      else
        outer->arguments_seen = true;
    }
  }

  UsageGraph& graph_;
  AnalyzerScope root_;
  AnalyzerScope* scope_ = &root_;
  std::optional<ast::Id> current_class_;
  std::optional<ast::Id> current_function_;
  bool in_declarator_name_ = false;
};

// Uses the members of a closed cycle of declarations make of one another.
void subtract_closed_cycles(UsageGraph& g) {
  const uint32_t n = static_cast<uint32_t>(g.node_keys.size());
  std::vector<std::vector<uint32_t>> out(n);
  std::vector<std::vector<uint32_t>> in(n);
  for (const auto& [key, weight] : g.edges) {
    uint32_t from = static_cast<uint32_t>(key >> 32);
    uint32_t to = static_cast<uint32_t>(key);
    out[from].push_back(to);
    in[to].push_back(from);
  }
  // Tarjan's search, iterative: deep declaration chains need no deep stack.
  std::vector<int> index(n, -1), low(n, 0);
  std::vector<bool> on_stack(n, false);
  std::vector<uint32_t> stack;
  std::vector<std::vector<uint32_t>> components;
  int next = 0;
  for (uint32_t start = 0; start < n; ++start) {
    if (index[start] >= 0) continue;
    // Each work entry is a node and the position of its next outgoing edge, which stands in for a
    // recursive call's state.
    std::vector<std::pair<uint32_t, std::size_t>> work{{start, 0}};
    index[start] = low[start] = next++;
    stack.push_back(start);
    on_stack[start] = true;
    while (!work.empty()) {
      auto& [v, i] = work.back();
      if (i < out[v].size()) {
        uint32_t w = out[v][i++];
        if (index[w] < 0) {
          index[w] = low[w] = next++;
          stack.push_back(w);
          on_stack[w] = true;
          work.emplace_back(w, 0);
        } else if (on_stack[w]) {
          low[v] = std::min(low[v], index[w]);
        }
        // `v` and `i` refer into `work`, which emplace_back may have moved, so they must be bound
        // anew before further use.
        continue;
      }
      // Nothing reachable from v leads to an earlier open node, so v and all that is above it on
      // the stack form one component.
      if (low[v] == index[v]) {
        std::vector<uint32_t> comp;
        uint32_t w;
        do {
          w = stack.back();
          stack.pop_back();
          on_stack[w] = false;
          comp.push_back(w);
        } while (w != v);
        components.push_back(std::move(comp));
      }
      // Copied because `v` dangles once the entry is popped, and the parent still needs the
      // child's low value.
      uint32_t done = v;
      work.pop_back();
      if (!work.empty()) low[work.back().first] = std::min(low[work.back().first], low[done]);
    }
  }
  for (const std::vector<uint32_t>& comp : components) {
    // A single node has no partner to subtract, and uses a declaration makes of itself are not
    // treated as a cycle.
    if (comp.size() < 2) continue;
    absl::flat_hash_set<uint32_t> members(comp.begin(), comp.end());
    bool open = false;
    for (uint32_t m : comp) {
      if (g.root_nodes.contains(m)) open = true;
      // Any user outside the group holds it open, even one that is itself unused.
      for (uint32_t from : in[m])
        if (!members.contains(from)) open = true;
    }
    if (open) continue;
    for (uint32_t i : comp)
      for (uint32_t j : comp) {
        if (i == j) continue;
        auto e = g.edges.find((uint64_t{i} << 32) | j);
        if (e == g.edges.end() || j >= g.node_keys.size()) continue;
        UseCount& c = g.use_counts[g.node_keys[j]];
        c.reads -= e->second.reads;
        c.writes -= e->second.writes;
      }
  }
}

}  // namespace

// The cycle pass must come after the whole walk, because a later use can still turn a closed cycle
// into an open one.
UsageGraph analyze_usage(const ast::Program& program) {
  UsageGraph graph;
  ShakeAnalyzer analyzer(graph);
  if (program.is_module())
    analyzer.visit_module_items(program.as_module().body);
  else
    analyzer.visit_stmts(program.as_script().body);
  graph.eval_seen = analyzer.eval_seen();
  subtract_closed_cycles(graph);
  return graph;
}

}  // namespace quarn::transforms::optimization
