/*
 * Records which helpers the current file needs. Passes ask for a helper by id or name, `request`
 * sets its flag, and the injection later reads the flags through a `Reader`. `borrow_` guards
 * them: a positive value counts readers, -1 marks a write under way and 0 means free. Helper
 * identifiers share one context derived from the mark, which tells them from user names.
 */
#include <cstring>
#include <string>

#include <absl/container/flat_hash_map.h>

#include "quarn/common/atom.h"
#include "quarn/common/hygiene.h"
#include "quarn/common/internal_error.h"
#include "quarn/ecma/ast/ast.h"
#include "quarn/ecma/transforms/base/helpers/helpers.h"

namespace quarn::helpers {

std::optional<HelperId> find_helper(std::string_view name) {
  // Passes name helpers on every call they write.
  static const auto* by_name = [] {
    // The keys are views into the helper table, and the map is never deleted, so lookups still
    // work while the process exits.
    auto* map = new absl::flat_hash_map<std::string_view, HelperId>();
    for (std::size_t i = 0; i < kHelperCount; ++i)
      map->emplace(detail::kHelperTable[i].name, static_cast<HelperId>(i));
    return map;
  }();
  auto it = by_name->find(name);
  if (it == by_name->end()) return std::nullopt;
  return it->second;
}

SyntaxContext Helpers::context() const {
  // Computed on first use; an empty `ctxt_` means not yet computed.
  if (ctxt_.is_empty()) ctxt_ = SyntaxContext::empty().apply_mark(mark_);
  return ctxt_;
}

Helpers::Reader::Reader(const Helpers& h) : owner_(h) {
  if (h.borrow_ < 0) internal_error("already mutably borrowed");
  ++h.borrow_;
}

void Helpers::request(HelperId id) {
  // Any open reader makes this fail, even one on the same thread: two readers leave `borrow_` at
  // 2.
  if (borrow_ != 0) internal_error("already borrowed");
  borrow_ = -1;
  const HelperInfo& info = helper_info(id);
  used_[static_cast<std::size_t>(id)] = true;
  // The lists are closed, so they are set directly and not followed.
  if (!external_)
    for (uint8_t dep : info.inline_deps) used_[dep] = true;
  borrow_ = 0;
}

void detail::request_helper(HelperId id) {
  HELPERS.get().request(id);
}

Helpers new_helpers(bool external) {
  return Helpers(Mark::make(), HelperFlags{}, external);
}

ast::Ident helper_ident(HelperId id, Span span) {
  return ast::Ident(span, HELPERS.get().context(), Atom(helper_info(id).ident), false);
}

ast::Ident helper_ident(std::string_view name, Span span) {
  std::optional<HelperId> id = find_helper(name);
  if (!id) internal_error("unknown runtime helper: " + std::string(name));
  return helper_ident(*id, span);
}

bool any_helper_used() {
  Helpers::Reader reader = HELPERS.get().read();
  // Asked a few times per file: one scan of the flags' bytes, not a loop.
  const HelperFlags& used = reader.used();
  static_assert(sizeof(bool) == 1);
  // A true flag is stored as the byte 1, and the assertion makes the element count equal the byte
  // count.
  return std::memchr(used.data(), 1, used.size()) != nullptr;
}

HelpersSnapshot helpers_snapshot(const Helpers& helpers) {
  Helpers::Reader reader = helpers.read();
  return HelpersSnapshot{helpers.mark(), reader.used(), helpers.external()};
}

// The rebuilt set has the same mark and so the same context, which lets identifiers made before
// the snapshot still match.
Helpers helpers_from_snapshot(const HelpersSnapshot& snapshot) {
  return Helpers(snapshot.mark, snapshot.used, snapshot.external);
}

}  // namespace quarn::helpers
