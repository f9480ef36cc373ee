#pragma once
// Passes: visitors applied to whole programs, and the pieces a pipeline is built
// from. A pass is any Fold or VisitMut; the combinators below present the Fold
// interface and act only at the roots (program, module, script).
//
//   PassChain chain(ResolverPass{}, optional(StripTypes{}, is_ts), VisitMutAsFold(Fixer{}));
//   Program out = chain.fold_program(std::move(program));

#include <concepts>
#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "quarn/common/internal_error.h"
#include "quarn/ecma/visit/forward.h"

namespace quarn::ast {

template <class P>
concept FoldPass = std::is_base_of_v<Fold, P>;
template <class P>
concept VisitMutPass = std::is_base_of_v<VisitMut, P> && !std::is_base_of_v<Fold, P>;

// Applies a pass's own root operation to a root node.
template <class P, class Root>
Root apply_pass(P& pass, Root root) {
  if constexpr (FoldPass<P>) {
    if constexpr (std::is_same_v<Root, Program>) return pass.fold_program(std::move(root));
    if constexpr (std::is_same_v<Root, Module>) return pass.fold_module(std::move(root));
    if constexpr (std::is_same_v<Root, Script>) return pass.fold_script(std::move(root));
  } else {
    static_assert(VisitMutPass<P>, "a pass is a Fold or a VisitMut");
    if constexpr (std::is_same_v<Root, Program>) pass.visit_mut_program(root);
    if constexpr (std::is_same_v<Root, Module>) pass.visit_mut_module(root);
    if constexpr (std::is_same_v<Root, Script>) pass.visit_mut_script(root);
    return root;
  }
}

// A Fold that runs a VisitMut pass in place on each node it is given.
template <VisitMutPass P>
class VisitMutAsFold : public ForwardVisitMutAsFold {
 public:
  explicit VisitMutAsFold(P pass) : ForwardVisitMutAsFold(&pass_), pass_(std::move(pass)) {}
  VisitMutAsFold(VisitMutAsFold&& o) noexcept
      : ForwardVisitMutAsFold(&pass_), pass_(std::move(o.pass_)) {}
  P& pass() { return pass_; }

  // Keeps the changed-flag protocol of repetition groups.
  void reset_iteration() {
    if constexpr (requires { pass_.reset_iteration(); }) pass_.reset_iteration();
  }
  bool changed() {
    if constexpr (requires { pass_.changed(); })
      return pass_.changed();
    else
      return false;
  }

 private:
  P pass_;
};

// A pass whose type is chosen at run time, held behind the Fold interface.
class BoxedPass : public ForwardFold {
 public:
  explicit BoxedPass(std::unique_ptr<Fold> pass)
      : ForwardFold(pass.get()), owned_(std::move(pass)) {}
  template <class P>
  requires(FoldPass<P> || VisitMutPass<P>) static BoxedPass make(P pass) {
    if constexpr (FoldPass<P>)
      return BoxedPass(std::make_unique<P>(std::move(pass)));
    else
      return BoxedPass(std::make_unique<VisitMutAsFold<P>>(VisitMutAsFold<P>(std::move(pass))));
  }
  BoxedPass(BoxedPass&& o) noexcept : ForwardFold(o.owned_.get()), owned_(std::move(o.owned_)) {}
  Fold& get() { return *owned_; }

 private:
  std::unique_ptr<Fold> owned_;
};

// A pass and an enabled flag fixed when the pipeline is built. While the flag is
// clear every operation returns its node untouched, without a walk.
template <class P>
requires(FoldPass<P> || VisitMutPass<P>) class OptionalPass
    : public std::conditional_t<FoldPass<P>, ForwardFold, ForwardVisitMutAsFold> {
  using Base = std::conditional_t<FoldPass<P>, ForwardFold, ForwardVisitMutAsFold>;

 public:
  OptionalPass(P pass, bool enabled) : Base(&pass_, enabled), pass_(std::move(pass)) {}
  OptionalPass(OptionalPass&& o) noexcept : Base(&pass_, o.enabled()), pass_(std::move(o.pass_)) {}
  P& pass() { return pass_; }

  // Keeps the changed-flag protocol of repetition groups.
  void reset_iteration() {
    if constexpr (requires { pass_.reset_iteration(); }) pass_.reset_iteration();
  }
  // Not const: a member may read its flag through a mutable reference only.
  bool changed() {
    if constexpr (requires { pass_.changed(); })
      return this->enabled() && pass_.changed();
    else
      return false;
  }

 private:
  P pass_;
};
template <class P>
OptionalPass<P> optional(P pass, bool enabled) {
  return OptionalPass<P>(std::move(pass), enabled);
}

// Member passes applied in order at the roots. Every other operation is the
// default walk and applies no member.
template <class... P>
class PassChain : public Fold {
 public:
  explicit PassChain(P... passes) : members_(std::move(passes)...) {}

  Program fold_program(Program n) override { return run(std::move(n)); }
  Module fold_module(Module n) override { return run(std::move(n)); }
  Script fold_script(Script n) override { return run(std::move(n)); }

  void reset_iteration() {
    std::apply([](auto&... m) { (reset_member(m), ...); }, members_);
  }
  bool changed() {
    return std::apply([](auto&... m) { return (false || ... || member_changed(m)); }, members_);
  }
  template <std::size_t I>
  auto& member() {
    return std::get<I>(members_);
  }

 private:
  template <class Root>
  Root run(Root root) {
    std::apply([&](auto&... m) { ((root = apply_pass(m, std::move(root))), ...); }, members_);
    return root;
  }
  template <class M>
  static void reset_member(M& m) {
    if constexpr (requires { m.reset_iteration(); }) m.reset_iteration();
  }
  template <class M>
  static bool member_changed(M& m) {
    if constexpr (requires { m.changed(); })
      return m.changed();
    else
      return false;
  }
  std::tuple<P...> members_;
};

// Whether a pass keeps a changed flag that a repetition group can read: its
// own `reset_iteration()` and `changed()`, or, for a chain and for the wrappers,
// those of every pass inside. A misspelt or missing operation fails to compile
// instead of reading as "never changed".
template <class P>
inline constexpr bool kTracksChanges = requires(P& p) {
  p.reset_iteration();
  { p.changed() } -> std::same_as<bool>;
};
template <class... P>
inline constexpr bool kTracksChanges<PassChain<P...>> = (kTracksChanges<P> && ...);
template <class P>
inline constexpr bool kTracksChanges<OptionalPass<P>> = kTracksChanges<P>;
template <class P>
inline constexpr bool kTracksChanges<VisitMutAsFold<P>> = kTracksChanges<P>;
template <>
inline constexpr bool kTracksChanges<BoxedPass> = false;  // its pass's flags are hidden
template <class P>
concept TracksChanges = kTracksChanges<P>;

// Applies the inner pass (a pass or a chain whose members keep changed flags)
// again and again until an iteration in which nothing changed. A group that
// still changes something after `max_rounds` iterations stops the compilation:
// its passes undo each other.
template <TracksChanges P>
class RepeatUntilUnchanged : public Fold {
 public:
  static constexpr int kDefaultMaxRounds = 100;
  explicit RepeatUntilUnchanged(P inner, int max_rounds = kDefaultMaxRounds)
      : inner_(std::move(inner)), max_rounds_(max_rounds) {}

  Program fold_program(Program n) override { return run(std::move(n)); }
  Module fold_module(Module n) override { return run(std::move(n)); }
  Script fold_script(Script n) override { return run(std::move(n)); }
  P& inner() { return inner_; }

 private:
  template <class Root>
  Root run(Root root) {
    for (int round = 1;; ++round) {
      inner_.reset_iteration();
      root = apply_pass(inner_, std::move(root));
      if (!inner_.changed()) return root;
      if (round == max_rounds_)
        internal_error("passes repeated until unchanged still change the program after " +
                       std::to_string(max_rounds_) + " rounds");
    }
  }
  P inner_;
  int max_rounds_;
};

// A pass that does nothing: its roots return their argument without a walk.
class NoopPass : public Fold {
 public:
  Program fold_program(Program n) override { return n; }
  Module fold_module(Module n) override { return n; }
  Script fold_script(Script n) override { return n; }
};

}  // namespace quarn::ast
