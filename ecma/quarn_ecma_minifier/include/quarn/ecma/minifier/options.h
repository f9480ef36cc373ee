#pragma once
// One minification's options: the pair of option groups (their records in
// config.h), the name cache and the marks given beside them.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "quarn/common/atom.h"
#include "quarn/common/error.h"
#include "quarn/common/result.h"
#include "quarn/common/source_map.h"
#include "quarn/common/syntax.h"
#include "quarn/common/syntax_context.h"
#include "quarn/ecma/ast/nodes.h"
#include "quarn/ecma/minifier/config.h"
#include "quarn/ecma/transforms/base/rename.h"

namespace quarn::minifier {

struct MinifyOptions {
  std::optional<CompressOptions> compress;
  std::optional<MangleOptions> mangle;
};

// Names given by an earlier run of the mangler, shared with the caller: the
// mangler reads the stored names once before it renames and stores the
// names it gave once after.
class NameCache {
 public:
  virtual ~NameCache() = default;
  // Calls `f` once with the stored variable names.
  virtual void read_var_names(const std::function<void(const transforms::RenameMap&)>& f) const = 0;
  virtual void update_var_names(const transforms::RenameMap& names) = 0;
};
using MangleNameCache = std::shared_ptr<NameCache>;

// A cache held in memory, for callers that keep one across calls.
class SimpleNameCache final : public NameCache {
 public:
  void read_var_names(const std::function<void(const transforms::RenameMap&)>& f) const override {
    f(vars_);
  }
  void update_var_names(const transforms::RenameMap& names) override { vars_ = names; }

 private:
  transforms::RenameMap vars_;
};

struct ExtraOptions {
  MangleNameCache mangle_name_cache;
  Mark unresolved_mark;
  Mark top_level_mark;
};

}  // namespace quarn::minifier
