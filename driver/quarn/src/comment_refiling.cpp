#include "quarn/driver/comment_refiling.h"

#include <algorithm>

#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/visit/visit.h"

namespace quarn::driver {

namespace {

// Offers every span of the tree; the first one (the program's own) is skipped.
class SpanCollector final : public ast::Visit {
 public:
  explicit SpanCollector(std::vector<Span>& out) : out_(out) {}
  void visit_span(const Span& span) override {
    bool usable = !span.lo.is_reserved() && !(span.lo.value == 0 && span.hi.value == 0);
    if (usable && !skip_first_)
      out_.push_back(span);
    else
      skip_first_ = false;
  }

 private:
  std::vector<Span>& out_;
  bool skip_first_ = true;
};

}  // namespace

void CommentRefiling::run(ast::Program& program) {
  SpanCollector collector(known_spans_);
  collector.visit_program(program);
  sync_comments_with_positions(ast::span_of(program).lo);
}

void CommentRefiling::sync_comments_with_positions(BytePos program_start) {
  if (!comments_) return;
  std::stable_sort(known_spans_.begin(), known_spans_.end(),
                   [](const Span& a, const Span& b) { return a.lo < b.lo; });

  std::vector<std::pair<BytePos, CommentList>> entries;
  {
    auto [leading, trailing] = comments_->borrow_all_mut();
    // Leading entries go first, so the stable sort keeps them ahead of
    // trailing ones at the same position.
    auto gather = [&](CommentMap& map) {
      for (auto& [pos, list] : map) entries.emplace_back(pos, std::move(list));
      map.clear();
    };
    gather(*leading);
    gather(*trailing);
  }
  std::stable_sort(entries.begin(), entries.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });

  size_t next = 0;
  BytePos last_hi;
  for (const Span& span : known_spans_) {
    auto end = std::upper_bound(entries.begin() + static_cast<std::ptrdiff_t>(next), entries.end(),
                                span.lo, [](BytePos lo, const auto& e) { return lo < e.first; });
    CommentList taken;
    for (auto it = entries.begin() + static_cast<std::ptrdiff_t>(next); it != end; ++it)
      taken.insert(taken.end(), std::make_move_iterator(it->second.begin()),
                   std::make_move_iterator(it->second.end()));
    next = static_cast<size_t>(end - entries.begin());
    comments_->add_leading_comments(span.lo, std::move(taken));
    last_hi = std::max(last_hi, span.hi);
  }
  CommentList rest;
  for (size_t i = next; i < entries.size(); ++i)
    rest.insert(rest.end(), std::make_move_iterator(entries[i].second.begin()),
                std::make_move_iterator(entries[i].second.end()));
  // A program whose statements all went (types only, comments only) keeps
  // its comments at its own start, where the printer reads them.
  if (known_spans_.empty())
    comments_->add_leading_comments(program_start, std::move(rest));
  else
    comments_->add_trailing_comments(last_hi, std::move(rest));
}

}  // namespace quarn::driver
