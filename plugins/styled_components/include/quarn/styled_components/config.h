#pragma once
// The styled-components plugin's configuration; the driver reads it from the
// `styledComponents` extension text.

#include <string>
#include <vector>

namespace quarn::styled_components {

struct StyledComponentsConfig {
  bool display_name = true;
  bool ssr = true;
  bool file_name = true;
  std::vector<std::string> meaningless_file_names = {"index"};
  std::string namespace_;  // `namespace` (a C++ keyword)
  std::vector<std::string> top_level_import_paths;
  bool transpile_template_literals = true;
  bool minify = true;
  bool pure = false;
  bool css_prop = true;
  bool operator==(const StyledComponentsConfig&) const = default;
};

}  // namespace quarn::styled_components
