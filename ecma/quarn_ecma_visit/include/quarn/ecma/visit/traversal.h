#pragma once
// One walk for several passes. A hook member is a class with `enter_X(X&)`
// and `exit_X(X&)` operations for the entries it works on (the names of the
// VisitMut operations without `visit_mut_`); `HookChain<A, B, ...>` calls the
// hooks of its members in that order at every node, so that one walk does the
// work of one walk per member. Exit hooks run after the children: a member
// whose pass did its work after the default walk moves that work to exit_X.
//
//   struct Quote : ast::HookMember {
//     void exit_member_expr(ast::MemberExpr& m) { ... }
//   };
//   ast::HookChain<Quote, Other> hooks;
//   ast::traversal::walk_program(program, hooks);
//
// Sharing a walk changes what a member sees only where an earlier member
// builds new nodes around what it rewrote: the later member's hooks never
// meet those wrappers (it meets the children inside them, once, before). A
// member that needs a whole function or program finished by an earlier one
// stays a walk of its own.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "quarn/common/internal_error.h"
#include "quarn/ecma/visit/traversal_walk.h"  // generated

namespace quarn::ast {

struct Ancestor {
  Entry entry;
  void* node;
};

// Statements members insert beside the statement being walked in the
// innermost statement list; spliced in when that statement's walk ends, and
// not walked themselves.
class StmtInjector {
 public:
  uint32_t open_list();
  void close_list(uint32_t frame);
  void insert_before(Stmt s);
  void insert_after(Stmt s);
  bool pending() const { return top_ != 0 && frames_[top_ - 1].any; }
  void reset() { top_ = 0; }
  // Splices the statements inserted around element `i`; returns the index of
  // the last element that now stands for it.
  uint32_t splice(Vec<Stmt>& list, uint32_t i);
  uint32_t splice(Vec<ModuleItem>& list, uint32_t i);

 private:
  struct Frame {
    std::vector<Stmt> before;
    std::vector<Stmt> after;
    bool any = false;
  };
  Frame& top();
  // Frames are kept when a list closes, so that their buffers are reused.
  std::vector<Frame> frames_;
  uint32_t top_ = 0;
};

// The base of a hook member: its switch and what it may ask of the walk. A
// member that inserts statements says `static constexpr bool kInserts = true`;
// one that reads its ancestors `static constexpr bool kAncestors = true`.
class HookMember {
 public:
  bool active() const { return active_; }
  // An inactive member's hooks are not called.
  void set_active(bool on) { active_ = on; }

 protected:
  // From an enter hook: this member's hooks are not called below the node,
  // nor at its exit. The other members still walk it.
  void skip_subtree() { skip_ = true; }
  // From an enter hook of a member that says `static constexpr bool kCuts =
  // true`: the walk does not go below the node, and the members after this
  // one are neither entered nor exited there (those before it are exited).
  void skip_subtree_for_all() { skip_all_ = true; }
  void insert_before(Stmt s) { injector_->insert_before(std::move(s)); }
  void insert_after(Stmt s) { injector_->insert_after(std::move(s)); }
  // The nodes around the one whose hook runs, outermost first (not the node
  // itself).
  std::span<const Ancestor> ancestors() const { return *ancestors_; }

 private:
  template <class...>
  friend class HookChain;
  bool active_ = true;
  bool skip_ = false;
  bool skip_all_ = false;
  StmtInjector* injector_ = nullptr;
  const std::vector<Ancestor>* ancestors_ = nullptr;
};

namespace detail {
template <class M>
constexpr bool inserts() {
  if constexpr (requires { M::kInserts; }) return M::kInserts;
  return false;
}
template <class M>
constexpr bool cuts() {
  if constexpr (requires { M::kCuts; }) return M::kCuts;
  return false;
}
template <class M>
constexpr bool wants_ancestors() {
  if constexpr (requires { M::kAncestors; }) return M::kAncestors;
  return false;
}
}  // namespace detail

template <class... Ms>
class HookChain {
  static_assert((std::is_base_of_v<HookMember, Ms> && ...), "hook members derive from HookMember");

 public:
  static constexpr size_t kSize = sizeof...(Ms);
  static constexpr bool kInjects = (detail::inserts<Ms>() || ...);
  static constexpr bool kAncestors = (detail::wants_ancestors<Ms>() || ...);
  // Whether a member may end the walk below a node for every member.
  static constexpr bool kCuts = (detail::cuts<Ms>() || ...);
  template <class E>
  static constexpr bool kHooks = ((E::template kEnters<Ms> || E::template kExits<Ms>) || ...);

  HookChain() { wire(); }
  explicit HookChain(Ms... members) : members_(std::move(members)...) { wire(); }
  HookChain(const HookChain& o) : members_(o.members_) { wire(); }
  HookChain(HookChain&& o) noexcept : members_(std::move(o.members_)) { wire(); }
  HookChain& operator=(const HookChain& o) {
    members_ = o.members_;
    wire();
    return *this;
  }
  HookChain& operator=(HookChain&& o) noexcept {
    members_ = std::move(o.members_);
    wire();
    return *this;
  }
  ~HookChain() = default;

  template <size_t I>
  auto& member() {
    return std::get<I>(members_);
  }
  template <class M>
  M& member() {
    return std::get<M>(members_);
  }

  // Switches the member at place `i` of the chain.
  void set_active(size_t i, bool on) {
    each([&]<size_t I>() {
      if (I == i) std::get<I>(members_).set_active(on);
    });
  }

  // A walk from a root starts clean, whatever an interrupted one (an internal
  // error thrown from a hook) left behind.
  void reset() {
    depth_ = 0;
    suspended_ = {};
    cut_ = false;
    ancestors_.clear();
    injector_.reset();
  }

  template <class E>
  void enter(typename E::Node& n) {
    ++depth_;
    each([&]<size_t I>() {
      using M = std::tuple_element_t<I, std::tuple<Ms...>>;
      if constexpr (E::template kEnters<M>) {
        M& m = std::get<I>(members_);
        if (!m.active_ || suspended_[I] != 0) return;
        E::enter(m, n);
        if (m.skip_) {
          m.skip_ = false;
          suspended_[I] = depth_;
        }
        if constexpr (detail::cuts<M>()) {
          if (m.skip_all_) {
            m.skip_all_ = false;
            cut_ = true;
            // Only those with hooks here: the exit ends the others' skips.
            each([&]<size_t J>() {
              using N = std::tuple_element_t<J, std::tuple<Ms...>>;
              if constexpr (J > I && (E::template kEnters<N> || E::template kExits<N>))
                if (suspended_[J] == 0) suspended_[J] = depth_;
            });
          }
        }
      }
    });
  }

  // Whether a member cut the walk at the node just entered; the walk then
  // goes straight to the node's exit.
  bool take_cut() { return std::exchange(cut_, false); }

  template <class E>
  void exit(typename E::Node& n) {
    each([&]<size_t I>() {
      using M = std::tuple_element_t<I, std::tuple<Ms...>>;
      // A member skips from a node it has an enter hook for; at the others
      // there is nothing to end, and nothing to call.
      if constexpr (E::template kEnters<M> || E::template kExits<M>) {
        if (suspended_[I] != 0) {
          if (suspended_[I] == depth_) suspended_[I] = 0;
          return;
        }
        if constexpr (E::template kExits<M>) {
          M& m = std::get<I>(members_);
          if (m.active_) E::exit(m, n);
        }
      }
    });
    --depth_;
  }

  void push_ancestor(Entry e, void* n) { ancestors_.push_back({e, n}); }
  void pop_ancestor() { ancestors_.pop_back(); }
  uint32_t open_list() { return injector_.open_list(); }
  void close_list(uint32_t frame) { injector_.close_list(frame); }
  template <class T>
  uint32_t splice(Vec<T>& list, uint32_t i) {
    return injector_.pending() ? injector_.splice(list, i) : i;
  }

 private:
  template <class F>
  void each(F&& f) {
    [&]<size_t... I>(std::index_sequence<I...>) {
      (f.template operator()<I>(), ...);
    }
    (std::index_sequence_for<Ms...>{});
  }
  void wire() {
    std::apply(
        [&](Ms&... m) {
          ((static_cast<HookMember&>(m).injector_ = &injector_,
            static_cast<HookMember&>(m).ancestors_ = &ancestors_),
           ...);
        },
        members_);
  }

  std::tuple<Ms...> members_;
  // Per member: the depth of the node whose subtree it skips, or 0.
  std::array<uint32_t, sizeof...(Ms)> suspended_{};
  uint32_t depth_ = 0;
  bool cut_ = false;
  std::vector<Ancestor> ancestors_;
  StmtInjector injector_;
};

}  // namespace quarn::ast
