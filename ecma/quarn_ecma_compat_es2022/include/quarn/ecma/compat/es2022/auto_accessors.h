#pragma once
// Auto-accessors, which no engine runs yet: each one becomes a private
// storage field, a getter and a setter, in its place:
//
//   class A { accessor x = 1; }
//   class A { #__x_1 = 1; get x() { return this.#__x_1; } set x(_v) { this.#__x_1 = _v; } }
//
// A computed key that is not a literal is evaluated and converted once, where
// the class evaluates it, into a temporary the setter's key reads:
//
//   get [_key = _to_property_key(k())]() { ... } set [_key](_v) { ... }

#include <cstdint>
#include <string>
#include <vector>

#include <absl/container/flat_hash_set.h>

#include "quarn/ecma/visit/no_types.h"

namespace quarn::compat::es2022 {

// Whether `a` is one the class-properties lowering rewrites in place, where
// no temporary can be declared: undecorated, with a key that may be written
// twice.
bool expands(const ast::AutoAccessor& a);
// Whether the key of `a` must be evaluated into a temporary.
bool needs_key_temp(const ast::AutoAccessor& a);

// The expansion of one class's auto-accessors; the storage names are private
// names the class does not declare yet.
class AccessorExpansion {
 public:
  explicit AccessorExpansion(const ast::Class& c);
  // Appends the storage, getter and setter of `a` to `out`. `key_temp` is
  // the temporary of a key that `needs_key_temp`; the caller declares it.
  void expand(ast::AutoAccessor& a, ast::Vec<ast::ClassMember>& out,
              const ast::Ident* key_temp = nullptr);

 private:
  Atom storage_name(const std::string& stem);

  absl::flat_hash_set<Atom> taken_;
  uint32_t counter_ = 0;
};

// Rewrites those of `c`'s own members that `expands` takes.
void expand_auto_accessors(ast::Class& c);

// How an auto-accessor's key reads in a message: `x`, `#x`, `"s"`, `[...]`.
std::string auto_accessor_name(const ast::AutoAccessor& a);

// The rewrite on every class of a file, at every target: no engine parses
// `accessor`. A decorated one is the decorator pass's; one left decorated is
// reported, since its output would not run anywhere.
class AutoAccessors : public ast::NoTypesVisitMut {
 public:
  void visit_mut_module_items(ast::Vec<ast::ModuleItem>& items) override;
  void visit_mut_stmts(ast::Vec<ast::Stmt>& stmts) override;
  void visit_mut_class(ast::Class& c) override;

 private:
  template <class T>
  void visit_list(ast::Vec<T>& list);

  // Key temporaries, declared before the statement that holds their class.
  std::vector<ast::VarDeclarator> temps_;
};

AutoAccessors auto_accessors();

}  // namespace quarn::compat::es2022
