// The statement injector of the hook traversal.

#include "quarn/ecma/visit/traversal.h"

#include <utility>

#include "quarn/ecma/ast/builder.h"

namespace quarn::ast {

uint32_t StmtInjector::open_list() {
  if (top_ == frames_.size()) frames_.emplace_back();
  Frame& f = frames_[top_];
  f.before.clear();
  f.after.clear();
  f.any = false;
  return top_++;
}

void StmtInjector::close_list(uint32_t frame) {
  QUARN_ASSERT(frame + 1 == top_);
  top_ = frame;
}

StmtInjector::Frame& StmtInjector::top() {
  // A statement can only be inserted into a list the walk is in.
  QUARN_ASSERT(top_ != 0);
  return frames_[top_ - 1];
}

void StmtInjector::insert_before(Stmt s) {
  Frame& f = top();
  f.before.push_back(std::move(s));
  f.any = true;
}

void StmtInjector::insert_after(Stmt s) {
  Frame& f = top();
  f.after.push_back(std::move(s));
  f.any = true;
}

namespace {

template <class T, class Wrap>
uint32_t splice_into(Vec<T>& list, uint32_t i, std::vector<Stmt>& before, std::vector<Stmt>& after,
                     Wrap wrap) {
  for (Stmt& s : before) list.insert(i++, wrap(std::move(s)));
  // Statements inserted after the element keep the order of the calls.
  for (Stmt& s : after) list.insert(++i, wrap(std::move(s)));
  before.clear();
  after.clear();
  return i;
}

}  // namespace

uint32_t StmtInjector::splice(Vec<Stmt>& list, uint32_t i) {
  Frame& f = top();
  f.any = false;
  return splice_into(list, i, f.before, f.after, [](Stmt s) { return s; });
}

uint32_t StmtInjector::splice(Vec<ModuleItem>& list, uint32_t i) {
  Frame& f = top();
  f.any = false;
  return splice_into(list, i, f.before, f.after,
                     [](Stmt s) { return build::module_item_stmt(std::move(s)); });
}

}  // namespace quarn::ast
