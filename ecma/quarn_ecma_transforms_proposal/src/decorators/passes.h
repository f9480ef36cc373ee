/*
 * Declares factories that return each decorator pass as an owned `VisitMut`, so callers need not
 * know the concrete visitor types.
 */
#pragma once
// The decorator passes behind `DecoratorPass`.

#include <memory>

#include "quarn/ecma/visit/visit.h"

namespace quarn::transforms::proposal::dec {

std::unique_ptr<ast::VisitMut> make_legacy(bool emit_metadata);
std::unique_ptr<ast::VisitMut> make_2018_09();
std::unique_ptr<ast::VisitMut> make_2022_03();

bool program_contains_decorator(const ast::Program& p);

}  // namespace quarn::transforms::proposal::dec
