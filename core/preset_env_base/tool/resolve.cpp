// Reads one target query per line and prints what it selects: the sorted
// "name version" items joined by ",", or "ERR " and the failure. The first
// argument fixes the clock (milliseconds since the epoch).

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <string>

#include "quarn/preset_env_base/lib.h"

int main(int argc, char** argv) {
  double now = argc > 1 ? std::strtod(argv[1], nullptr) : -1;
  std::string line;
  while (std::getline(std::cin, line)) {
    auto r = quarn::preset_env_base::resolve({line}, now);
    if (!r.is_ok()) {
      std::cout << "ERR " << r.error().message << "\n";
      continue;
    }
    std::vector<std::string> items;
    for (const auto& [name, version] : r.value()) items.push_back(name + " " + version);
    std::sort(items.begin(), items.end());
    std::string out;
    for (size_t i = 0; i < items.size(); ++i) out += (i ? "," : "") + items[i];
    std::cout << out << "\n";
  }
}
