// The process's plugin modules: read once, compiled once, shared by every
// thread's instances.

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "module_hash.h"
#include "quarn/common/source_file.h"
#include "quarn/common/trace.h"
#include "quarn/plugin_runner/plugin_host.h"

extern char** environ;

namespace quarn::plugin_runner {
namespace {

std::atomic<engine::Engine*> g_engine = nullptr;
std::atomic<engine::EngineLoader> g_loader = nullptr;

Result<std::vector<uint8_t>, std::string> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Err{std::string("No such file or directory (os error 2)")};
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
  if (in.bad()) return Err{std::string("read error")};
  return bytes;
}

bool write_file(const std::string& path, std::span<const uint8_t> bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

// Binary bytes and what the host reads of them; text modules converted first.
struct Prepared {
  std::shared_ptr<const std::vector<uint8_t>> binary;
  std::shared_ptr<const ModuleInfo> info;
};

// Whether the text opens as a module of the text format does: with "(",
// after white space and comments.
bool opens_like_text_module(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    char c = text[i];
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      ++i;
    } else if (text.substr(i, 2) == ";;") {
      size_t end = text.find('\n', i);
      i = end == std::string_view::npos ? text.size() : end;
    } else if (text.substr(i, 2) == "(;") {
      size_t end = text.find(";)", i + 2);
      if (end == std::string_view::npos) return false;
      i = end + 2;
    } else {
      return c == '(';
    }
  }
  return false;
}

// The file's first line as a message may quote it: printable text only,
// at most 60 bytes.
std::string first_line(std::string_view text) {
  text = text.substr(0, text.find('\n'));
  std::string out;
  for (unsigned char c : text) {
    if (out.size() == 60) return out + "...";
    if (c < 0x20 || c == 0x7f) return out.empty() ? std::string() : out + "...";
    out += static_cast<char>(c);
  }
  return out;
}

Result<Prepared, Error> prepare(std::span<const uint8_t> bytes, const std::string& path) {
  std::vector<uint8_t> binary;
  if (looks_like_text_module(bytes)) {
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (!is_valid_utf8(text) || !opens_like_text_module(text)) {
      std::string line = is_valid_utf8(text) ? first_line(text) : std::string();
      return Err{Error("`" + path + "` is not a WebAssembly module" +
                       (line.empty() ? std::string(" (binary or text)")
                                     : ": its first line is `" + line + "`"))};
    }
    auto converted = wat_to_wasm(bytes);
    // The converter quotes the lines it fails on: its first message is enough.
    if (!converted)
      return Err{Error("Error when converting wat: " +
                       converted.error().substr(0, converted.error().find('\n')))};
    binary = std::move(*converted);
  } else {
    binary.assign(bytes.begin(), bytes.end());
  }
  auto info = read_module_info(binary);
  if (!info) return Err{Error(info.error())};
  return Prepared{std::make_shared<const std::vector<uint8_t>>(std::move(binary)),
                  std::make_shared<const ModuleInfo>(std::move(*info))};
}

Result<std::shared_ptr<const engine::Module>, Error> compile_binary(
    std::span<const uint8_t> bytes) {
  std::string error;
  engine::Engine* engine = engine::engine_or_load(error);
  if (engine == nullptr) return Err{Error(error)};
  std::shared_ptr<const engine::Module> module = engine->compile(bytes, error);
  if (!module) return Err{Error(error)};
  return module;
}

}  // namespace

namespace engine {
Engine* current_engine() {
  return g_engine.load();
}
void set_current_engine(Engine* engine) {
  g_engine.store(engine);
}
void set_engine_loader(EngineLoader loader) {
  g_loader.store(loader);
}
Engine* engine_or_load(std::string& error) {
  if (Engine* e = g_engine.load()) return e;
  EngineLoader loader = g_loader.load();
  if (loader == nullptr) {
    error = "the WebAssembly plugin engine is not loaded";
    return nullptr;
  }
  return loader(error);
}
}  // namespace engine

bool looks_like_text_module(std::span<const uint8_t> bytes) {
  return !(bytes.size() >= 4 && bytes[0] == 0 && bytes[1] == 'a' && bytes[2] == 's' &&
           bytes[3] == 'm');
}

Result<std::vector<uint8_t>, std::string> wat_to_wasm(std::span<const uint8_t> text) {
  // In the temporary folder the environment names, as every tool's.
  const char* tmpdir = std::getenv("TMPDIR");
  std::string root = tmpdir && *tmpdir ? tmpdir : "/tmp";
  std::string dir = root + "/quarn-wat-XXXXXX";
  if (mkdtemp(dir.data()) == nullptr) return Err{"cannot make a temporary directory in " + root};
  std::string in = dir + "/module.wat", out = dir + "/module.wasm", err = dir + "/errors";
  auto cleanup = [&] {
    unlink(in.c_str());
    unlink(out.c_str());
    unlink(err.c_str());
    rmdir(dir.c_str());
  };
  if (!write_file(in, text)) {
    cleanup();
    return Err{std::string("cannot write the text module")};
  }
  // Run directly, no shell: the converter reads one file and writes another.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  std::string tool = "wat2wasm";
  std::vector<char*> argv = {tool.data(), in.data(), const_cast<char*>("-o"), out.data(), nullptr};
  pid_t pid = 0;
  int spawned = posix_spawnp(&pid, "wat2wasm", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    cleanup();
    return Err{std::string("cannot run wat2wasm (install wabt)")};
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    auto message = read_file(err);
    std::string text_out = message ? std::string(message->begin(), message->end()) : "";
    while (!text_out.empty() && text_out.back() == '\n') text_out.pop_back();
    // The converter names its input by the temporary path: keep the file name.
    for (size_t at; (at = text_out.find(dir + "/")) != std::string::npos;)
      text_out.erase(at, dir.size() + 1);
    cleanup();
    return Err{text_out.empty() ? std::string("wat2wasm failed") : text_out};
  }
  auto binary = read_file(out);
  cleanup();
  if (!binary) return Err{std::string("wat2wasm wrote no module")};
  return std::move(*binary);
}

Result<std::shared_ptr<const engine::Module>, Error> PluginModuleSource::compile() const {
  if (compiled) return compiled;
  return compile_binary(*bytes);
}

namespace {

// The directory of the disk cache under a root: a build reads only the files
// of its own host version, system and processor.
std::string disk_cache_dir(const std::optional<std::string>& root) {
#if defined(__linux__)
  constexpr std::string_view kSystem = "linux";
#elif defined(__APPLE__)
  constexpr std::string_view kSystem = "macos";
#else
  constexpr std::string_view kSystem = "unknown";
#endif
#if defined(__x86_64__)
  constexpr std::string_view kArch = "x86_64";
#elif defined(__aarch64__)
  constexpr std::string_view kArch = "aarch64";
#else
  constexpr std::string_view kArch = "unknown";
#endif
  std::string base;
  if (root) {
    base = *root;
  } else {
    char cwd[PATH_MAX];
    if (::getcwd(cwd, sizeof cwd) == nullptr) return {};
    base = std::string(cwd) + "/.quarn";
  }
  std::string dir = base + "/plugins/v7_" + std::string(kSystem) + "_" + std::string(kArch) + "_" +
                    std::string(kPluginRunnerVersion);
  // Made with its parents where missing; an existing one must be a directory
  // that may be written. Anything else: no disk cache, and no error.
  for (size_t at = 1; at <= dir.size(); ++at) {
    if (at < dir.size() && dir[at] != '/') continue;
    std::string part = dir.substr(0, at);
    if (::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) return {};
  }
  struct stat st;
  if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || (st.st_mode & 0222) == 0 ||
      ::access(dir.c_str(), W_OK) != 0)
    return {};
  return dir;
}

// A file of the disk cache: a tag, the hash of the engine's form, the form.
// The hash is checked before the engine sees the form, so that a damaged
// file is compiled again, never read.
constexpr std::string_view kDiskTag = "QRNWASM1";

std::vector<uint8_t> disk_file_of(std::span<const uint8_t> form) {
  // Sized once: growing inserts trip a false array-bounds warning of GCC 12.
  std::array<uint8_t, 32> hash = blake3(form);
  std::vector<uint8_t> out(kDiskTag.size() + hash.size() + form.size());
  std::memcpy(out.data(), kDiskTag.data(), kDiskTag.size());
  std::memcpy(out.data() + kDiskTag.size(), hash.data(), hash.size());
  if (!form.empty())
    std::memcpy(out.data() + kDiskTag.size() + hash.size(), form.data(), form.size());
  return out;
}

std::optional<std::span<const uint8_t>> form_in(std::span<const uint8_t> file) {
  if (file.size() < kDiskTag.size() + 32 ||
      !std::equal(kDiskTag.begin(), kDiskTag.end(), file.begin()))
    return std::nullopt;
  std::span<const uint8_t> hash = file.subspan(kDiskTag.size(), 32);
  std::span<const uint8_t> form = file.subspan(kDiskTag.size() + 32);
  std::array<uint8_t, 32> actual = blake3(form);
  if (!std::equal(actual.begin(), actual.end(), hash.begin())) return std::nullopt;
  return form;
}

// Whole or not at all: written aside and renamed, so that a process reading
// the cache meanwhile never meets half a file.
bool write_disk_file(const std::string& path, std::span<const uint8_t> form) {
  static std::atomic<uint64_t> written = 0;
  std::string aside = path + ".tmp" + std::to_string(::getpid()) + "." + std::to_string(++written);
  if (!write_file(aside, disk_file_of(form))) {
    ::unlink(aside.c_str());
    return false;
  }
  if (::rename(aside.c_str(), path.c_str()) != 0) {
    ::unlink(aside.c_str());
    return false;
  }
  return true;
}

// The module read back from its file, or null (a file that cannot be read
// back is removed, and the module compiled again).
std::shared_ptr<const engine::Module> read_disk_file(const std::string& path,
                                                     std::span<const uint8_t> binary) {
  auto file = read_file(path);
  if (!file) return nullptr;
  std::optional<std::span<const uint8_t>> form = form_in(*file);
  std::shared_ptr<const engine::Module> module;
  std::string error;
  engine::Engine* engine = form ? engine::engine_or_load(error) : nullptr;
  if (engine != nullptr) module = engine->deserialize(*form, binary, error);
  if (!module && (!form || engine != nullptr)) ::unlink(path.c_str());
  return module;
}

}  // namespace

PluginCache::PluginCache(std::optional<std::string> cache_root, bool disk)
    : cache_root_(std::move(cache_root)) {
  if (disk) disk_dir_ = disk_cache_dir(cache_root_);
}

bool PluginCache::contains(const std::string& name) const {
  return raw_modules_.contains(name) || compiled_modules_.contains(name);
}

Status<Error> PluginCache::load_module(const std::string& path, const std::string& name) {
  auto bytes = read_file(path);
  if (!bytes) return Err{Error(bytes.error()).context("Cannot read plugin from specified path")};
  auto prepared = prepare(*bytes, path);
  if (!prepared) return Err{std::move(prepared).error().context("Cannot compile plugin binary")};
  Compiled entry{prepared->binary, prepared->info, nullptr, {}, false, 0};
  if (!disk_dir_.empty()) {
    // Named by the file's bytes as read: moving or renaming the plugin keeps
    // its entry, and changed bytes never meet an old one.
    entry.disk_file = disk_dir_ + "/" + hex_of(blake3(*bytes));
    entry.module = read_disk_file(entry.disk_file, *prepared->binary);
    entry.on_disk = entry.module != nullptr;
    if (entry.on_disk && trace_enabled(TraceLevel::Debug))
      trace_event(TraceLevel::Debug, "quarn_plugin_runner::cache", {},
                  "Build WASM from cache: " + name);
  }
  if (!entry.module) {
    auto module = compile_binary(*prepared->binary);
    if (!module) return Err{std::move(module).error().context("Cannot compile plugin binary")};
    entry.module = std::move(*module);
  }
  compiled_modules_[name] = std::move(entry);
  raw_modules_[name] = std::make_shared<const std::vector<uint8_t>>(std::move(*bytes));
  return ok();
}

std::optional<PluginModuleSource> PluginCache::get(const std::string& name) {
  auto c = compiled_modules_.find(name);
  if (c == compiled_modules_.end()) return std::nullopt;
  // Dropped when the engine was shut down: compiled again once it is back.
  // A failure is the run's, when it compiles the bytes itself.
  if (!c->second.module) {
    if (auto module = compile_binary(*c->second.bytes)) c->second.module = std::move(*module);
  }
  return PluginModuleSource{name, c->second.bytes, c->second.info, c->second.module};
}

void PluginCache::drop_compiled() {
  std::string error;
  engine::Engine* engine = engine::current_engine();
  for (auto& [name, c] : compiled_modules_) {
    if (engine != nullptr && c.module && !c.on_disk && !c.disk_file.empty()) {
      std::vector<uint8_t> form = engine->serialize(*c.module);
      if (!form.empty()) c.on_disk = write_disk_file(c.disk_file, form);
    }
    c.module.reset();
  }
}

void PluginCache::keep_on_disk(const std::string& name) {
  std::shared_ptr<const engine::Module> module;
  std::string file;
  {
    std::lock_guard lock(plugin_cache_mutex());
    PluginCache* cache = plugin_cache();
    if (cache == nullptr) return;
    auto c = cache->compiled_modules_.find(name);
    // Asked after the first runs only; the release asks once more.
    constexpr int kAskedAfterRuns = 16;
    if (c == cache->compiled_modules_.end() || c->second.on_disk || c->second.disk_file.empty() ||
        !c->second.module || ++c->second.asked > kAskedAfterRuns)
      return;
    module = c->second.module;
    file = c->second.disk_file;
  }
  // The engine's form is made without the lock: other compilations go on.
  engine::Engine* engine = engine::current_engine();
  if (engine == nullptr) return;
  std::vector<uint8_t> form = engine->serialize(*module);
  if (form.empty() || !write_disk_file(file, form)) return;
  std::lock_guard lock(plugin_cache_mutex());
  if (PluginCache* cache = plugin_cache())
    if (auto c = cache->compiled_modules_.find(name); c != cache->compiled_modules_.end())
      c->second.on_disk = true;
}

namespace {
std::mutex& cache_mutex() {
  static auto* m = new std::mutex();
  return *m;
}
// Never destroyed: compiled modules must not outlive the engine, which the
// cleanup hook of its last user shuts down after dropping them.
PluginCache* g_cache = nullptr;
}  // namespace

void init_plugin_cache_once(bool create_disk_cache, std::optional<std::string> cache_root) {
  std::lock_guard lock(cache_mutex());
  if (g_cache == nullptr) g_cache = new PluginCache(std::move(cache_root), create_disk_cache);
}

std::mutex& plugin_cache_mutex() {
  return cache_mutex();
}
PluginCache* plugin_cache() {
  return g_cache;
}

}  // namespace quarn::plugin_runner
