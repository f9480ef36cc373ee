#include "quarn/plugin_runner/module_info.h"

#include <string_view>

namespace quarn::plugin_runner {
namespace {

class Reader {
 public:
  explicit Reader(std::span<const uint8_t> b) : b_(b) {}
  bool ok() const { return ok_; }
  bool at_end() const { return pos_ >= b_.size(); }
  size_t pos() const { return pos_; }
  void seek(size_t p) {
    if (p > b_.size()) ok_ = false;
    pos_ = ok_ ? p : b_.size();
  }
  uint8_t byte() {
    if (pos_ >= b_.size()) {
      ok_ = false;
      return 0;
    }
    return b_[pos_++];
  }
  uint32_t u32() {
    uint32_t v = 0;
    for (int shift = 0; shift < 35; shift += 7) {
      uint8_t c = byte();
      v |= static_cast<uint32_t>(c & 0x7f) << shift;
      if ((c & 0x80) == 0) return v;
    }
    ok_ = false;
    return 0;
  }
  std::string name() {
    uint32_t n = u32();
    if (n > b_.size() - pos_) {
      ok_ = false;
      return {};
    }
    std::string s(reinterpret_cast<const char*>(b_.data() + pos_), n);
    pos_ += n;
    return s;
  }
  void skip_limits() {
    uint8_t flags = byte();
    u32();
    if (flags & 1) u32();
  }

 private:
  std::span<const uint8_t> b_;
  size_t pos_ = 0;
  bool ok_ = true;
};

const char* type_name(uint8_t t) {
  switch (t) {
    case 0x7f:
      return "i32";
    case 0x7e:
      return "i64";
    case 0x7d:
      return "f32";
    case 0x7c:
      return "f64";
    case 0x7b:
      return "v128";
    case 0x70:
      return "funcref";
    case 0x6f:
      return "externref";
    default:
      return "?";
  }
}

}  // namespace

std::string FunctionType::to_string() const {
  auto list = [](const std::vector<uint8_t>& types) {
    std::string s = "(";
    for (size_t i = 0; i < types.size(); ++i) {
      if (i) s += ", ";
      s += type_name(types[i]);
    }
    return s + ")";
  };
  return list(params) + " -> " + list(results);
}

bool FunctionType::all_i32(size_t n_params, size_t n_results) const {
  if (params.size() != n_params || results.size() != n_results) return false;
  for (uint8_t t : params)
    if (t != 0x7f) return false;
  for (uint8_t t : results)
    if (t != 0x7f) return false;
  return true;
}

const ModuleExport* ModuleInfo::find_export(std::string_view name) const {
  for (const ModuleExport& e : exports)
    if (e.name == name) return &e;
  return nullptr;
}

bool ModuleInfo::imports_from(std::string_view module) const {
  for (const ModuleImport& i : imports)
    if (i.module == module) return true;
  return false;
}

Result<ModuleInfo, std::string> read_module_info(std::span<const uint8_t> bytes) {
  static constexpr uint8_t kMagic[8] = {0, 'a', 's', 'm', 1, 0, 0, 0};
  if (bytes.size() < 8 || !std::equal(kMagic, kMagic + 8, bytes.begin()))
    return Err{std::string("not a WebAssembly binary module")};
  Reader r(bytes);
  r.seek(8);
  std::vector<FunctionType> types;
  std::vector<uint32_t> function_types;  // imported functions first
  ModuleInfo info;
  std::vector<std::pair<std::string, std::pair<uint8_t, uint32_t>>> exports;
  while (r.ok() && !r.at_end()) {
    uint8_t id = r.byte();
    uint32_t size = r.u32();
    size_t end = r.pos() + size;
    if (!r.ok() || end > bytes.size()) break;
    if (id == 1) {
      uint32_t n = r.u32();
      for (uint32_t i = 0; i < n && r.ok(); ++i) {
        if (r.byte() != 0x60) return Err{std::string("unsupported type in the type section")};
        FunctionType t;
        uint32_t np = r.u32();
        for (uint32_t k = 0; k < np && r.ok(); ++k) t.params.push_back(r.byte());
        uint32_t nr = r.u32();
        for (uint32_t k = 0; k < nr && r.ok(); ++k) t.results.push_back(r.byte());
        types.push_back(std::move(t));
      }
    } else if (id == 2) {
      uint32_t n = r.u32();
      for (uint32_t i = 0; i < n && r.ok(); ++i) {
        ModuleImport imp;
        imp.module = r.name();
        imp.name = r.name();
        imp.kind = r.byte();
        switch (imp.kind) {
          case 0: {
            uint32_t t = r.u32();
            if (t >= types.size()) return Err{std::string("import of an unknown type")};
            imp.type = types[t];
            function_types.push_back(t);
            break;
          }
          case 1:
            r.byte();
            r.skip_limits();
            break;
          case 2:
            r.skip_limits();
            break;
          case 3:
            r.byte();
            r.byte();
            break;
          case 4:
            r.byte();
            r.u32();
            break;
          default:
            return Err{std::string("unknown import kind")};
        }
        info.imports.push_back(std::move(imp));
      }
    } else if (id == 3) {
      uint32_t n = r.u32();
      for (uint32_t i = 0; i < n && r.ok(); ++i) function_types.push_back(r.u32());
    } else if (id == 7) {
      uint32_t n = r.u32();
      for (uint32_t i = 0; i < n && r.ok(); ++i) {
        std::string name = r.name();
        uint8_t kind = r.byte();
        uint32_t index = r.u32();
        exports.push_back({std::move(name), {kind, index}});
      }
    }
    r.seek(end);
  }
  if (!r.ok()) return Err{std::string("malformed WebAssembly binary module")};
  for (auto& [name, e] : exports) {
    ModuleExport out;
    out.name = std::move(name);
    out.kind = e.first;
    if (e.first == 0) {
      if (e.second >= function_types.size() || function_types[e.second] >= types.size())
        return Err{std::string("export of an unknown function")};
      out.type = types[function_types[e.second]];
    }
    info.exports.push_back(std::move(out));
  }
  return info;
}

}  // namespace quarn::plugin_runner
