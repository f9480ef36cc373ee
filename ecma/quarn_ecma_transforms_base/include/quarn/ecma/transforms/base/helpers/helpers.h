#pragma once
// The runtime-helper registry: the fixed table of helpers, the per-compilation
// record of which helpers the passes asked for, and the scoped slot through
// which passes reach it. A pass that needs a helper calls its request operation
// (request_helper_class_call_check(), ...) and writes a call of helper_ident().
//
//   auto helpers = new_helpers(/*external=*/false);
//   HELPERS.set(helpers, [&] { run_passes(program); });

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "quarn/common/pos.h"
#include "quarn/common/scoped_slot.h"
#include "quarn/common/syntax_context.h"
#include "quarn/ecma/transforms/base/helpers/helper_table.h"  // generated

namespace quarn::ast {
struct Ident;
}

namespace quarn::helpers {

struct HelperInfo {
  std::string_view name;         // "class_call_check"
  std::string_view ident;        // "_class_call_check"
  std::string_view module_path;  // "@quarn/helpers/_/_class_call_check"
  bool requestable;              // has a request operation
  // Marked with the helper when helpers are copied into the program; closed.
  std::span<const uint8_t> inline_deps;
  std::string_view source;  // the helper's JavaScript text
};

namespace detail {
extern const HelperInfo kHelperTable[kHelperCount];
}  // namespace detail

inline const HelperInfo& helper_info(HelperId id) {
  return detail::kHelperTable[static_cast<std::size_t>(id)];
}
inline std::span<const HelperInfo, kHelperCount> helper_table() {
  return std::span<const HelperInfo, kHelperCount>(detail::kHelperTable, kHelperCount);
}
// The helper of that name (without the leading underscore), if any.
std::optional<HelperId> find_helper(std::string_view name);

using HelperFlags = std::array<bool, kHelperCount>;

struct HelpersSnapshot {
  Mark mark;
  HelperFlags used{};
  bool external = false;
};

// One compilation's record. Used on one thread at a time; requests take
// exclusive access to the flags, readers shared access.
class Helpers {
 public:
  Helpers(Mark mark, const HelperFlags& used, bool external)
      : used_(used), mark_(mark), external_(external) {}
  Helpers(Helpers&& o) noexcept
      : used_(o.used_), mark_(o.mark_), external_(o.external_), ctxt_(o.ctxt_) {}
  Helpers(const Helpers&) = delete;
  Helpers& operator=(const Helpers&) = delete;
  Helpers& operator=(Helpers&&) = delete;

  Mark mark() const { return mark_; }
  bool external() const { return external_; }
  // The empty context with the record's mark applied (reads GLOBALS once).
  SyntaxContext context() const;

  // Shared access for the length of one build.
  class [[nodiscard]] Reader {
   public:
    explicit Reader(const Helpers& h);
    ~Reader() { --owner_.borrow_; }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;
    const HelperFlags& used() const { return owner_.used_; }
    bool is_used(HelperId id) const { return owner_.used_[static_cast<std::size_t>(id)]; }

   private:
    const Helpers& owner_;
  };
  Reader read() const { return Reader(*this); }

  // Sets the helper's flag and, with inline helpers, the flags of its list.
  void request(HelperId id);

 private:
  HelperFlags used_{};
  Mark mark_;
  bool external_;
  mutable SyntaxContext ctxt_;  // empty until first asked for
  mutable int borrow_ = 0;      // -1: a request runs; n > 0: n readers
};

struct HelpersSlotTag {};
// The record of the compilation running on this thread.
inline constexpr ScopedSlot<Helpers, HelpersSlotTag> HELPERS{};

// A record with no flag set and a fresh helper mark (a child of the root).
// Needs the compilation's GLOBALS.
Helpers new_helpers(bool external);

// The identifier by which generated code calls a helper: "_" + name in the
// helper context of the current record.
ast::Ident helper_ident(std::string_view name, Span span);
ast::Ident helper_ident(HelperId id, Span span);

// Whether the current record has any flag set.
bool any_helper_used();

HelpersSnapshot helpers_snapshot(const Helpers& helpers);
Helpers helpers_from_snapshot(const HelpersSnapshot& snapshot);

}  // namespace quarn::helpers
