#pragma once
// The identifier texts of the source as parsed, by start position, for the
// `names` of output source maps: a pass that renames an identifier keeps its
// span, so the map still shows the name written in the source.

#include <cstddef>
#include <utility>
#include <vector>

#include "quarn/common/atom.h"
#include "quarn/common/pos.h"

namespace quarn::ast {
class Program;
}

namespace quarn::driver {

// Positions and names in position order, one name a position. Filled by
// appending (the walk meets nearly all of them in order) and sorted once,
// instead of hashing every identifier of the program.
class SourceMapNames {
 public:
  using Item = std::pair<BytePos, Atom>;

  // The list's room is taken from one kept per thread and given back: a
  // large file's list would otherwise be grown from nothing on every call.
  SourceMapNames();
  ~SourceMapNames();
  SourceMapNames(const SourceMapNames&) = delete;
  SourceMapNames& operator=(const SourceMapNames&) = delete;

  // A later name at a position already held replaces the earlier one.
  void add(BytePos pos, Atom sym) {
    if (!items_.empty() && items_.back().first.value >= pos.value) {
      if (items_.back().first == pos) {
        items_.back().second = sym;
        return;
      }
      if (sorted_) first_unsorted_ = items_.size();
      sorted_ = false;
    }
    items_.emplace_back(pos, sym);
  }
  // Room for `n` names, so that a large file's list is not copied at every
  // doubling.
  void reserve(size_t n) { items_.reserve(n); }
  // Puts what was added out of order in place; lookups need it.
  void finish();

  // The item at `pos`, or null.
  const Item* find(BytePos pos) const;
  const Atom& at(BytePos pos) const;
  bool empty() const { return items_.empty(); }
  size_t size() const { return items_.size(); }
  const Item& operator[](size_t i) const { return items_[i]; }
  std::vector<Item>::const_iterator begin() const { return items_.begin(); }
  std::vector<Item>::const_iterator end() const { return items_.end(); }

 private:
  std::vector<Item> items_;
  bool sorted_ = true;
  // The first added out of order: those before it are in order, each at a
  // position of its own.
  size_t first_unsorted_ = 0;
};

// Identifiers and identifier names of the program; type syntax is not entered.
// Where several start at one position the last one walked wins.
void collect_source_map_names(const ast::Program& program, SourceMapNames& names);

}  // namespace quarn::driver
