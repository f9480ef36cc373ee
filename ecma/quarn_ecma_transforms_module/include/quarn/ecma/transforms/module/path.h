#pragma once
// Import sources rewritten through `jsc.baseUrl` and `jsc.paths`: the slot a
// module pass holds, the shared provider behind it and the rewriter for
// output that stays an ECMAScript module.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quarn/common/atom.h"
#include "quarn/common/error.h"
#include "quarn/common/file_name.h"
#include "quarn/common/result.h"
#include "quarn/ecma/visit/visit.h"

namespace quarn::transforms::module {

class ImportPathResolver {
 public:
  virtual ~ImportPathResolver() = default;
  // The text to write in place of `specifier`, seen from `base`.
  virtual Result<Atom, Error> resolve_import_path(const FileName& base,
                                                  std::string_view specifier) const = 0;
};

// None (no resolver: sources stay as written) or a base file with a resolver.
struct ModuleSourceResolver {
  std::shared_ptr<const ImportPathResolver> resolver;
  FileName base = FileName::anon();

  bool is_none() const { return resolver == nullptr; }
  // The source as the output loads it; a failure of the resolver ends the
  // compilation ("failed to resolve import `src`").
  Atom resolve(Atom src) const;
};

using PathMappings = std::vector<std::pair<std::string, std::vector<std::string>>>;

// The shared provider for one (base URL, mappings, resolveFully); built once
// per configuration for the process. A relative base URL or a bad mapping is
// an error with its message.
Result<std::shared_ptr<const ImportPathResolver>, Error> build_import_path_resolver(
    const std::string& base_url, const PathMappings& paths, bool resolve_fully);

// The base the driver gives a resolving slot: a real path made canonical when
// the file system can, every other name unchanged.
FileName canonical_base(const FileName& file);

// Output that stays an ECMAScript module: only the sources change.
std::unique_ptr<ast::Fold> import_rewriter(ModuleSourceResolver slot);

// Shapes the final specifier of a resolved path (index files, extensions).
Atom specifier_from_path(bool resolve_fully, std::string_view path,
                         std::optional<std::string_view> name);

}  // namespace quarn::transforms::module
