#pragma once
// super inside the methods of object literals: the literal is captured in a
// temporary (`_obj = {...}`) that serves as the home object, and accesses
// become _get, _set and _get_prototype_of calls on it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/compat/es2015/temp_frames.h"
#include "quarn/ecma/visit/no_types.h"
#include "quarn/ecma/visit/traversal.h"

namespace quarn::compat::es2015 {

class ObjectSuperPass : public ast::NoTypesVisitMut {
 public:
  void visit_mut_module_items(ast::Vec<ast::ModuleItem>& items) override;
  void visit_mut_stmts(ast::Vec<ast::Stmt>& stmts) override;
  void visit_mut_expr(ast::Expr& e) override;
  void visit_mut_arrow_expr(ast::ArrowExpr& a) override;
  void visit_mut_param(ast::Param& p) override;
  void visit_mut_assign_pat(ast::AssignPat& p) override;
  void visit_mut_assign_pat_prop(ast::AssignPatProp& p) override;
  void visit_mut_for_stmt(ast::ForStmt& s) override;
  void visit_mut_for_in_stmt(ast::ForInStmt& s) override;
  void visit_mut_for_of_stmt(ast::ForOfStmt& s) override;
  void visit_mut_while_stmt(ast::WhileStmt& s) override;
  void visit_mut_do_while_stmt(ast::DoWhileStmt& s) override;
  void visit_mut_function(ast::Function& f) override;
  void visit_mut_class(ast::Class& c) override;

 private:
  // A loop body makes a literal once per iteration: each gets a home object
  // of its own.
  void loop_body(ast::Stmt& body);
  // Home objects of the literals of the list being walked.
  ast::Vec<ast::Ident> obj_temps_;
  // Walking a parameter list, whose defaults need home objects of their own.
  bool in_params_ = false;
  // Walking a loop body of the current function.
  bool in_loop_ = false;
  // Walking strict code; below the program's list.
  bool strict_ = false;
  bool walking_ = false;
};

ObjectSuperPass object_super();

struct ObjectSuperDefault;

// The member in a shared walk. Each method, getter and setter of a literal
// is rewritten at its property's exit, before a later member of the walk
// makes a method of it a function, and the literal gets its home object at
// its own exit. The home objects are declared where the member's own walk
// declares them; where an earlier member of the walk made a block of an
// arrow's body or wrapped a default value in an arrow called in place, in
// that block, as the member's own walk, which meets the block, does (the
// defaults inside such a value, no longer in a parameter for that walk, too:
// a default value's home objects wait for the value around it).
class ObjectSuperHooks : public TempFrames<ObjectSuperHooks, ObjectSuperDefault> {
 public:
  void enter_block_stmt_or_expr(ast::BlockStmtOrExpr& b) {
    TempFrames::enter_block_stmt_or_expr(b);
    loops_.push_back(false);
  }
  void enter_arrow_expr(ast::ArrowExpr& a);
  void exit_arrow_expr(ast::ArrowExpr& a) {
    TempFrames::exit_arrow_expr(a);
    loops_.pop_back();
    strict_.pop_back();
  }
  // The walk starts at the program's list, which says for the code outside
  // functions and classes.
  void enter_module_items(ast::Vec<ast::ModuleItem>& items);
  void enter_stmts(ast::Vec<ast::Stmt>& stmts);
  void enter_class(ast::Class&) { strict_.push_back(true); }
  void exit_class(ast::Class&) { strict_.pop_back(); }
  void enter_function(ast::Function& f);
  void exit_function(ast::Function&) {
    loops_.pop_back();
    strict_.pop_back();
  }
  void enter_for_stmt(ast::ForStmt& s) { bodies_.push_back(&*s.body); }
  void enter_for_in_stmt(ast::ForInStmt& s) { bodies_.push_back(&*s.body); }
  void enter_for_of_stmt(ast::ForOfStmt& s) { bodies_.push_back(&*s.body); }
  void enter_while_stmt(ast::WhileStmt& s) { bodies_.push_back(&*s.body); }
  void enter_do_while_stmt(ast::DoWhileStmt& s) { bodies_.push_back(&*s.body); }
  void enter_stmt(ast::Stmt& s);
  void exit_stmt(ast::Stmt& s);
  void enter_expr(ast::Expr& e);
  void exit_prop(ast::Prop& p);
  void exit_expr(ast::Expr& e);

 private:
  friend class TempFrames<ObjectSuperHooks, ObjectSuperDefault>;
  friend struct ObjectSuperDefault;
  struct Home {
    uint32_t order;
    ast::Ident id;
  };
  // A default value's home objects, with those of the defaults inside it.
  struct Pending {
    ast::Box<ast::Expr>* value;
    std::vector<Home> homes;
    std::vector<Pending> inner;
  };

  bool in_loop() const { return !loops_.empty() && loops_.back(); }
  bool strict() const { return !strict_.empty() && strict_.back(); }
  void open() { temps_.emplace_back(); }
  ast::Vec<ast::Ident> close();
  void declare(ast::Vec<ast::ModuleItem>& items);
  void declare(ast::Vec<ast::Stmt>& stmts);
  void declare(ast::ArrowExpr& a);
  void close_default(ast::Box<ast::Expr>& value, ObjectSuperDefault d);
  static void declare_own(Pending& p);
  struct Literal {
    const ast::Expr* slot;
    std::optional<ast::Ident> home_object = std::nullopt;
  };
  // Home objects per list, arrow body and default value being walked.
  std::vector<std::vector<Home>> temps_;
  // Home objects made so far: their order in one list.
  uint32_t made_ = 0;
  // Per function, arrow body and loop body being walked: whether a literal
  // here is made once per iteration.
  std::vector<bool> loops_;
  // For the program and per class, function and arrow being walked: whether
  // its code is strict.
  std::vector<bool> strict_;
  // Loop bodies not yet entered, and those being walked.
  std::vector<const ast::Stmt*> bodies_;
  std::vector<const ast::Stmt*> in_bodies_;
  std::vector<Literal> literals_;
};

struct ObjectSuperDefault : DefaultValue {
  // What the defaults inside the value left to it.
  std::vector<ObjectSuperHooks::Pending> inner;
};

}  // namespace quarn::compat::es2015
