/*
 * Implements the system calls a plugin may import, on top of Linux calls. The engine enters
 * through `call_body`, which runs one function body on the raw argument slots and turns exceptions
 * into an outcome. Bodies check each guest pointer through `guest`, look up descriptors in the
 * `Wasi` object that `env.wasi` points to, and answer with an errno number while results go into
 * guest memory. Paths are opened by the kernel relative to a directory descriptor, so nothing here
 * resolves `..` or links itself. `env.wasi` and `env.instance` must be set before a body that
 * needs them runs.
 */
#include "wasi.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <exception>
#include <span>

#include "host_env.h"

namespace quarn::plugin_runner {
namespace {

using Args = const uint64_t*;
// Each argument sits in a 64-bit slot. An i32 is its low half, and i64 arguments are read straight
// from `a[i]` instead.
uint32_t u32(Args a, int i) {
  return static_cast<uint32_t>(a[i]);
}

// The layer's errno values.
enum : uint32_t {
  kSuccess = 0,
  kAcces = 2,
  kAgain = 6,
  kBadf = 8,
  kExist = 20,
  kFault = 21,
  kInval = 28,
  kIo = 29,
  kIsdir = 31,
  kLoop = 32,
  kNametoolong = 37,
  kNoent = 44,
  kNospc = 51,
  kNosys = 52,
  kNotdir = 54,
  kNotempty = 55,
  kPerm = 63,
  kSpipe = 70,
  kNotcapable = 76,
};

// Codes without a case, such as EMFILE, all become the general I/O error, so a guest cannot tell
// them apart.
uint32_t from_errno(int e) {
  switch (e) {
    case EACCES:
      return kAcces;
    case EAGAIN:
      return kAgain;
    case EBADF:
      return kBadf;
    case EEXIST:
      return kExist;
    case EINVAL:
      return kInval;
    case EISDIR:
      return kIsdir;
    case ELOOP:
      return kLoop;
    case ENAMETOOLONG:
      return kNametoolong;
    case ENOENT:
      return kNoent;
    case ENOSPC:
      return kNospc;
    case ENOTDIR:
      return kNotdir;
    case ENOTEMPTY:
      return kNotempty;
    case EPERM:
      return kPerm;
    case ESPIPE:
      return kSpipe;
    // A path that would leave the preopened directory.
    case EXDEV:
      return kNotcapable;
    default:
      return kIo;
  }
}

// A guest range, or none when it leaves memory (the call answers "fault").
std::span<uint8_t> guest(HostEnv& env, uint32_t ptr, uint64_t len) {
  // The memory is fetched anew for each range because the guest can grow it between calls, so the
  // returned span should not outlive the current host call.
  std::span<uint8_t> memory = env.instance->memory();
  // With 65536 bytes of memory, pointer 65532 and length 8 end at 65540, so the result is empty.
  // Callers compare the size with the length they asked for, which also lets a range of zero bytes
  // inside memory pass as valid.
  if (uint64_t{ptr} + len > memory.size()) return {};
  return memory.subspan(ptr, static_cast<size_t>(len));
}

template <class T>
bool store(HostEnv& env, uint32_t ptr, T value) {
  std::span<uint8_t> m = guest(env, ptr, sizeof(T));
  if (m.size() != sizeof(T)) return false;
  // Copied bytewise because a guest pointer need not be aligned for `T`.
  std::memcpy(m.data(), &value, sizeof(T));
  return true;
}

template <class T>
bool load(HostEnv& env, uint32_t ptr, T& value) {
  std::span<uint8_t> m = guest(env, ptr, sizeof(T));
  if (m.size() != sizeof(T)) return false;
  std::memcpy(&value, m.data(), sizeof(T));
  return true;
}

// The guest ended its own run.
struct Exited {
  // Thrown by `proc_exit` and caught by type in `call_body`. It is not derived from
  // `std::exception`, so the general handlers do not take an exit for a host failure.
  uint32_t code;
};

Wasi& wasi_of(HostEnv& env) {
  return *env.wasi;
}

Wasi::File* file(HostEnv& env, uint32_t fd) {
  Wasi& w = wasi_of(env);
  // Slots 0 to 2 exist but stay empty, so the standard streams give null here and callers treat
  // them separately. The returned pointer goes into the `fds` vector and is void once `add_file`
  // grows it.
  if (fd >= w.fds.size() || !w.fds[fd]) return nullptr;
  return &*w.fds[fd];
}

uint32_t args_sizes_get(HostEnv& env, Args a) {
  const std::string& name = wasi_of(env).program_name;
  // One argument, and the bytes its text needs with the closing zero: the name "abc" gives 1 and
  // 4.
  if (!store<uint32_t>(env, u32(a, 0), 1) ||
      !store<uint32_t>(env, u32(a, 1), static_cast<uint32_t>(name.size() + 1)))
    return kFault;
  return kSuccess;
}

uint32_t args_get(HostEnv& env, Args a) {
  const std::string& name = wasi_of(env).program_name;
  std::span<uint8_t> buf = guest(env, u32(a, 1), name.size() + 1);
  // The argument array has one entry, the address of the text buffer itself. The text is copied
  // with its closing zero, as `args_sizes_get` counted it.
  if (buf.size() != name.size() + 1 || !store<uint32_t>(env, u32(a, 0), u32(a, 1))) return kFault;
  std::memcpy(buf.data(), name.c_str(), name.size() + 1);
  return kSuccess;
}

uint32_t environ_sizes_get(HostEnv& env, Args a) {
  if (!store<uint32_t>(env, u32(a, 0), 0) || !store<uint32_t>(env, u32(a, 1), 0)) return kFault;
  return kSuccess;
}

uint32_t environ_get(HostEnv&, Args) {
  return kSuccess;
}

uint32_t clock_time_get(HostEnv& env, Args a) {
  // Clock 0 is the wall clock and any other id is served by the monotonic one. The requested
  // precision in slot 1 is not read.
  clockid_t id = u32(a, 0) == 0 ? CLOCK_REALTIME : CLOCK_MONOTONIC;
  timespec ts{};
  if (clock_gettime(id, &ts) != 0) return kInval;
  // Seconds and nanoseconds are joined into one count: 2 s and 5 ns give 2000000005.
  uint64_t ns = static_cast<uint64_t>(ts.tv_sec) * 1000000000u + static_cast<uint64_t>(ts.tv_nsec);
  return store<uint64_t>(env, u32(a, 2), ns) ? kSuccess : kFault;
}

uint32_t random_get(HostEnv& env, Args a) {
  std::span<uint8_t> buf = guest(env, u32(a, 0), u32(a, 1));
  if (buf.size() != u32(a, 1)) return kFault;
  size_t done = 0;
  // The kernel may deliver fewer bytes than asked for, so the loop goes on until the buffer is
  // full.
  while (done < buf.size()) {
    ssize_t n = getrandom(buf.data() + done, buf.size() - done, 0);
    if (n < 0) return kIo;
    done += static_cast<size_t>(n);
  }
  return kSuccess;
}

// The host descriptor of a guest one: the standard streams are the host's.
int host_fd(HostEnv& env, uint32_t fd) {
  if (fd <= 2) return static_cast<int>(fd);
  Wasi::File* f = file(env, fd);
  // A directory gives -1, so reading, writing or seeking on one is answered with "bad descriptor".
  return f && !f->directory ? f->host_fd : -1;
}

template <bool Write>
uint32_t fd_rw(HostEnv& env, Args a) {
  int fd = host_fd(env, u32(a, 0));
  if (fd < 0) return kBadf;
  // A plugin does not read the host's standard input.
  if (!Write && fd == 0) return store<uint32_t>(env, u32(a, 3), 0) ? kSuccess : kFault;
  uint64_t total = 0;
  // The guest passes an array of 8-byte entries, a buffer address followed by its length at +4.
  // The second entry therefore starts at +8 and its length is at +12.
  for (uint32_t i = 0; i < u32(a, 2); ++i) {
    uint32_t base = 0, len = 0;
    if (!load(env, u32(a, 1) + i * 8, base) || !load(env, u32(a, 1) + i * 8 + 4, len))
      return kFault;
    std::span<uint8_t> buf = guest(env, base, len);
    if (buf.size() != len) return kFault;
    ssize_t n = Write ? ::write(fd, buf.data(), buf.size()) : ::read(fd, buf.data(), buf.size());
    if (n < 0) return from_errno(errno);
    total += static_cast<uint64_t>(n);
    // A short transfer ends the call. If two buffers of 10 bytes are given and the first read
    // returns 4, the total is 4 and the second buffer stays untouched, so the guest sees no gap.
    if (static_cast<size_t>(n) < buf.size()) break;
  }
  return store<uint32_t>(env, u32(a, 3), static_cast<uint32_t>(total)) ? kSuccess : kFault;
}

uint32_t fd_close(HostEnv& env, Args a) {
  Wasi::File* f = file(env, u32(a, 0));
  // The preopened directory stays open for the whole run. Streams have no slot, so they cannot be
  // closed through this call either.
  if (f == nullptr || f->preopen) return kBadf;
  ::close(f->host_fd);
  // Emptying the slot frees the guest number for `add_file`. It comes after the close because `f`
  // points into the slot.
  wasi_of(env).fds[u32(a, 0)].reset();
  return kSuccess;
}

uint32_t fd_seek(HostEnv& env, Args a) {
  int fd = host_fd(env, u32(a, 0));
  if (fd < 0) return kBadf;
  int whence = u32(a, 2) == 0   ? SEEK_SET
               : u32(a, 2) == 1 ? SEEK_CUR
               : u32(a, 2) == 2 ? SEEK_END
                                : -1;
  if (whence < 0) return kInval;
  // The offset is an i64, so the full slot is used; the signed cast keeps a negative offset for
  // seeks from the current position or the end.
  off_t at = lseek(fd, static_cast<off_t>(a[1]), whence);
  if (at < 0) return from_errno(errno);
  return store<uint64_t>(env, u32(a, 3), static_cast<uint64_t>(at)) ? kSuccess : kFault;
}

uint32_t fd_fdstat_get(HostEnv& env, Args a) {
  uint32_t fd = u32(a, 0);
  uint8_t filetype = 0;
  if (fd <= 2) {
    filetype = 2;  // character device
  } else {
    Wasi::File* f = file(env, fd);
    if (f == nullptr) return kBadf;
    filetype = f->directory ? 3 : 4;
  }
  // Byte 0 is the file type, the words at 8 and 16 are the rights of the descriptor and those it
  // passes on, and the flags between stay zero. All rights are reported as present, so the real
  // limits show up when a call is made.
  uint8_t stat[24] = {};
  stat[0] = filetype;
  uint64_t all = ~uint64_t{0};
  std::memcpy(stat + 8, &all, 8);
  std::memcpy(stat + 16, &all, 8);
  std::span<uint8_t> out = guest(env, u32(a, 1), 24);
  if (out.size() != 24) return kFault;
  std::memcpy(out.data(), stat, 24);
  return kSuccess;
}

uint32_t fd_fdstat_set_flags(HostEnv& env, Args a) {
  if (host_fd(env, u32(a, 0)) < 0) return kBadf;
  // Clearing all flags is accepted without doing anything; any flag that is set is refused.
  return u32(a, 1) == 0 ? kSuccess : kNosys;
}

constexpr std::string_view kPreopenName = "/cwd";

uint32_t fd_prestat_get(HostEnv& env, Args a) {
  Wasi::File* f = file(env, u32(a, 0));
  // C libraries for this interface probe descriptors from 3 upward and stop at the first "bad
  // descriptor", so this answer also ends their search.
  if (f == nullptr || !f->preopen) return kBadf;
  // Tag 0 says the entry is a directory. The name length follows at +4, which is 4 for "/cwd".
  if (!store<uint32_t>(env, u32(a, 1), 0) ||
      !store<uint32_t>(env, u32(a, 1) + 4, static_cast<uint32_t>(kPreopenName.size())))
    return kFault;
  return kSuccess;
}

uint32_t fd_prestat_dir_name(HostEnv& env, Args a) {
  Wasi::File* f = file(env, u32(a, 0));
  if (f == nullptr || !f->preopen) return kBadf;
  if (u32(a, 2) < kPreopenName.size()) return kNametoolong;
  std::span<uint8_t> out = guest(env, u32(a, 1), kPreopenName.size());
  if (out.size() != kPreopenName.size()) return kFault;
  // The name goes out without a closing zero; the guest knows its length from `fd_prestat_get`.
  std::memcpy(out.data(), kPreopenName.data(), kPreopenName.size());
  return kSuccess;
}

bool write_filestat(HostEnv& env, uint32_t ptr, const struct stat& st) {
  uint8_t out[64] = {};
  uint64_t v[8] = {static_cast<uint64_t>(st.st_dev),
                   static_cast<uint64_t>(st.st_ino),
                   0,
                   static_cast<uint64_t>(st.st_nlink),
                   static_cast<uint64_t>(st.st_size),
                   static_cast<uint64_t>(st.st_atim.tv_sec) * 1000000000u + st.st_atim.tv_nsec,
                   static_cast<uint64_t>(st.st_mtim.tv_sec) * 1000000000u + st.st_mtim.tv_nsec,
                   static_cast<uint64_t>(st.st_ctim.tv_sec) * 1000000000u + st.st_ctim.tv_nsec};
  std::memcpy(out, v, 64);
  // The third 8-byte slot holds the file type in its first byte: 3 directory, 4 regular file, 7
  // symbolic link, 0 anything else. It is set after the copy of `v`, which would otherwise
  // overwrite it with zero.
  out[16] = S_ISDIR(st.st_mode) ? 3 : S_ISREG(st.st_mode) ? 4 : S_ISLNK(st.st_mode) ? 7 : 0;
  std::memset(out + 17, 0, 7);
  std::span<uint8_t> g = guest(env, ptr, 64);
  if (g.size() != 64) return false;
  std::memcpy(g.data(), out, 64);
  return true;
}

uint32_t fd_filestat_get(HostEnv& env, Args a) {
  uint32_t fd = u32(a, 0);
  int h = fd <= 2 ? static_cast<int>(fd) : -1;
  if (fd > 2) {
    Wasi::File* f = file(env, fd);
    if (f == nullptr) return kBadf;
    // Taken from the slot directly and not through `host_fd`, which refuses directories, while
    // asking for a directory's status is allowed.
    h = f->host_fd;
  }
  struct stat st {};
  if (fstat(h, &st) != 0) return from_errno(errno);
  return write_filestat(env, u32(a, 1), st) ? kSuccess : kFault;
}

// Opens `path` beneath the directory `dir_fd` refers to; the kernel refuses
// absolute paths and every step (`..`, a symbolic link) that leaves it.
int open_beneath(HostEnv& env, uint32_t dir_fd, uint32_t path_ptr, uint32_t path_len, int flags,
                 bool follow, uint32_t& error) {
  Wasi::File* dir = file(env, dir_fd);
  if (dir == nullptr || !dir->directory) {
    error = dir ? kNotdir : kBadf;
    return -1;
  }
  std::span<uint8_t> raw = guest(env, path_ptr, path_len);
  if (raw.size() != path_len) {
    error = kFault;
    return -1;
  }
  std::string path(raw.begin(), raw.end());
  // `c_str()` would end at an embedded zero, and the kernel would then open a shorter path than
  // the guest named.
  if (path.find('\0') != std::string::npos) {
    error = kInval;
    return -1;
  }
  open_how how{};
  how.flags = static_cast<uint64_t>(flags | O_CLOEXEC | (follow ? 0 : O_NOFOLLOW));
  // `openat2` rejects a mode given without O_CREAT, so it must be 0 in the other cases.
  how.mode = (flags & O_CREAT) ? 0666 : 0;
  // RESOLVE_BENEATH makes the kernel fail with EXDEV when a step would leave the directory, which
  // `from_errno` turns into "not capable".
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  long fd = syscall(SYS_openat2, dir->host_fd, path.c_str(), &how, sizeof how);
  if (fd < 0) {
    error = from_errno(errno);
    return -1;
  }
  return static_cast<int>(fd);
}

uint32_t add_file(HostEnv& env, int host, bool directory, uint32_t out_ptr) {
  // Takes over `host`: it ends up in the table, or is closed here when the guest's result pointer
  // is bad. The lowest free number from 3 is used, so after 4 is closed with 3 and 5 open, the
  // next file becomes 4.
  Wasi& w = wasi_of(env);
  uint32_t fd = 3;
  while (fd < w.fds.size() && w.fds[fd]) ++fd;
  if (fd == w.fds.size()) w.fds.emplace_back();
  w.fds[fd] = Wasi::File{host, directory, false};
  if (!store<uint32_t>(env, out_ptr, fd)) {
    ::close(host);
    w.fds[fd].reset();
    return kFault;
  }
  return kSuccess;
}

uint32_t path_open(HostEnv& env, Args a) {
  uint32_t oflags = u32(a, 4);
  uint64_t rights = a[5];
  uint32_t fdflags = u32(a, 7);
  // The guest states rights instead of an access mode. Having both groups gives O_RDWR, write
  // rights alone O_WRONLY, and neither group O_RDONLY.
  bool read = rights & ((1u << 1) | (1u << 14));               // fd_read, fd_readdir
  bool write = rights & ((1u << 6) | (1u << 4) | (1u << 22));  // fd_write, allocate, set size
  int flags = write ? (read ? O_RDWR : O_WRONLY) : O_RDONLY;
  if (oflags & 1) flags |= O_CREAT;
  // Replaces the flags gathered so far, since a directory cannot be opened for writing; the access
  // mode and O_CREAT from above are dropped.
  if (oflags & 2) flags = O_RDONLY | O_DIRECTORY;
  if (oflags & 4) flags |= O_EXCL;
  if (oflags & 8) flags |= O_TRUNC;
  if (fdflags & 1) flags |= O_APPEND;
  uint32_t error = kSuccess;
  int host = open_beneath(env, u32(a, 0), u32(a, 2), u32(a, 3), flags, u32(a, 1) & 1, error);
  if (host < 0) return error;
  struct stat st {};
  // Asked of the open descriptor, not of the path, so the answer belongs to the object that was
  // really opened.
  bool directory = fstat(host, &st) == 0 && S_ISDIR(st.st_mode);
  return add_file(env, host, directory, u32(a, 8));
}

uint32_t path_filestat_get(HostEnv& env, Args a) {
  uint32_t error = kSuccess;
  // O_PATH needs no read permission on the file. Without the follow bit, a link as the last
  // component is itself opened, so its own status is returned with type 7.
  int host = open_beneath(env, u32(a, 0), u32(a, 2), u32(a, 3), O_PATH, u32(a, 1) & 1, error);
  if (host < 0) return error;
  struct stat st {};
  int r = fstat(host, &st);
  // Saved at once because the close may change `errno`.
  int e = errno;
  ::close(host);
  if (r != 0) return from_errno(e);
  return write_filestat(env, u32(a, 4), st) ? kSuccess : kFault;
}

// The parent of the path's last component, opened beneath the directory,
// and that component (never "." or "..").
int open_parent(HostEnv& env, uint32_t dir_fd, uint32_t path_ptr, uint32_t path_len,
                std::string& leaf, uint32_t& error) {
  std::span<uint8_t> raw = guest(env, path_ptr, path_len);
  if (raw.size() != path_len) {
    error = kFault;
    return -1;
  }
  std::string path(raw.begin(), raw.end());
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  size_t slash = path.rfind('/');
  // "a/b/" loses its trailing slash and splits into parent "a/" and leaf "b"; a plain "b" gets the
  // parent ".". For "/b" the parent is "/", which the kernel refuses as absolute, and for "/" the
  // leaf is empty and gives "invalid".
  leaf = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string parent = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  if (leaf.empty() || leaf == "." || leaf == ".." || path.find('\0') != std::string::npos) {
    error = kInval;
    return -1;
  }
  Wasi::File* dir = file(env, dir_fd);
  if (dir == nullptr || !dir->directory) {
    error = dir ? kNotdir : kBadf;
    return -1;
  }
  open_how how{};
  how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  long fd = syscall(SYS_openat2, dir->host_fd, parent.c_str(), &how, sizeof how);
  if (fd < 0) {
    error = from_errno(errno);
    return -1;
  }
  return static_cast<int>(fd);
}

template <int Op>
uint32_t path_change(HostEnv& env, Args a) {
  std::string leaf;
  uint32_t error = kSuccess;
  int parent = open_parent(env, u32(a, 0), u32(a, 1), u32(a, 2), leaf, error);
  if (parent < 0) return error;
  // The leaf is a single name relative to an opened parent, so the call has no further directories
  // to walk. `unlinkat` removes a symbolic link itself and not its target.
  int r = Op == 0   ? mkdirat(parent, leaf.c_str(), 0777)
          : Op == 1 ? unlinkat(parent, leaf.c_str(), 0)
                    : unlinkat(parent, leaf.c_str(), AT_REMOVEDIR);
  int e = errno;
  ::close(parent);
  return r == 0 ? kSuccess : from_errno(e);
}

uint32_t proc_exit(HostEnv&, Args a) {
  // The exception unwinds to `call_body`, which makes a trap of it, so control does not return to
  // the guest code after the exit call.
  throw Exited{u32(a, 0)};
}
uint32_t sched_yield(HostEnv&, Args) {
  return kSuccess;
}
uint32_t not_supported(HostEnv&, Args) {
  return kNosys;
}

using Body = uint32_t (*)(HostEnv&, Args);

template <Body F>
engine::HostReply call_body(void* data, engine::Instance&, const uint64_t* args) noexcept {
  // The function is `noexcept`, so an exception that got past it would end the process. An exit
  // becomes Trap, which `transform` returns as the plugin's error, while any other exception
  // becomes Stop, which ends the compilation.
  auto& env = *static_cast<HostEnv*>(data);
  try {
    return {F(env, args), engine::Outcome::Ok};
  } catch (const Exited& e) {
    env.stop_message = "the plugin exited with code " + std::to_string(e.code);
    return {0, engine::Outcome::Trap};
  } catch (const std::exception& e) {
    env.stop_message = e.what();
  } catch (...) {
    env.stop_message = "internal error: unknown exception in the system interface";
  }
  return {0, engine::Outcome::Stop};
}

struct Row {
  std::string_view name;
  // The order of the letters matches the slots a body reads: in "iiiiiIIii" the sixth is an i64,
  // which is why `path_open` reads `a[5]` unshortened.
  std::string_view params;  // 'i' i32, 'I' i64
  bool result;
  engine::HostFunction function;
};

constexpr Row kRows[] = {
    {"args_get", "ii", true, call_body<args_get>},
    {"args_sizes_get", "ii", true, call_body<args_sizes_get>},
    {"environ_get", "ii", true, call_body<environ_get>},
    {"environ_sizes_get", "ii", true, call_body<environ_sizes_get>},
    {"clock_time_get", "iIi", true, call_body<clock_time_get>},
    {"random_get", "ii", true, call_body<random_get>},
    {"fd_write", "iiii", true, call_body<fd_rw<true>>},
    {"fd_read", "iiii", true, call_body<fd_rw<false>>},
    {"fd_close", "i", true, call_body<fd_close>},
    {"fd_seek", "iIii", true, call_body<fd_seek>},
    {"fd_fdstat_get", "ii", true, call_body<fd_fdstat_get>},
    {"fd_fdstat_set_flags", "ii", true, call_body<fd_fdstat_set_flags>},
    {"fd_prestat_get", "ii", true, call_body<fd_prestat_get>},
    {"fd_prestat_dir_name", "iii", true, call_body<fd_prestat_dir_name>},
    {"fd_filestat_get", "ii", true, call_body<fd_filestat_get>},
    {"path_open", "iiiiiIIii", true, call_body<path_open>},
    {"path_filestat_get", "iiiii", true, call_body<path_filestat_get>},
    {"path_create_directory", "iii", true, call_body<path_change<0>>},
    {"path_unlink_file", "iii", true, call_body<path_change<1>>},
    {"path_remove_directory", "iii", true, call_body<path_change<2>>},
    {"proc_exit", "i", false, call_body<proc_exit>},
    {"sched_yield", "", true, call_body<sched_yield>},
};

FunctionType type_of(const Row& r) {
  FunctionType t;
  // 0x7e and 0x7f are the Wasm type codes of i64 and i32.
  for (char c : r.params) t.params.push_back(c == 'I' ? 0x7e : 0x7f);
  if (r.result) t.results.push_back(0x7f);
  return t;
}

}  // namespace

Wasi::Wasi(std::string name) : program_name(std::move(name)) {
  // Reserves 0 to 2 for the streams, so the working directory becomes descriptor 3. If it cannot
  // be found or opened, the table has no directory and path calls have nothing to start from.
  fds.resize(3);
  char cwd[PATH_MAX];
  if (getcwd(cwd, sizeof cwd) == nullptr) return;
  int dir = open(cwd, O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) fds.push_back(File{dir, true, true});
}

Wasi::~Wasi() {
  // The bound keeps the host's own standard streams open and skips the default of -1.
  for (auto& f : fds)
    if (f && f->host_fd > 2) ::close(f->host_fd);
}

std::optional<FunctionType> Wasi::function_type(std::string_view name) {
  for (const Row& r : kRows)
    if (r.name == name) return type_of(r);
  return std::nullopt;
}

std::vector<engine::HostImport> Wasi::imports(const ModuleInfo& info, HostEnv& env) {
  std::vector<engine::HostImport> out;
  for (const ModuleImport& i : info.imports) {
    if (i.module != kWasiModule || i.kind != 0) continue;
    const Row* row = nullptr;
    for (const Row& r : kRows)
      if (r.name == i.name) row = &r;
    if (row != nullptr) {
      // The entry carries `&env` as the data pointer that `call_body` casts back, so `env` must
      // live as long as an instance using these imports.
      out.push_back({kWasiModule, row->name, static_cast<uint8_t>(row->params.size()), row->result,
                     row->function, &env});
    } else if (i.type.params.size() <= 16 && i.type.results.size() == 1 &&
               i.type.results[0] == 0x7f) {
      // A function without a row gets a stub if it has at most 16 parameters and one i32 result.
      // Other shapes are left out, and `check_imports` then reports them as not defined.
      out.push_back({kWasiModule, i.name, static_cast<uint8_t>(i.type.params.size()), true,
                     call_body<not_supported>, &env});
    }
  }
  return out;
}

}  // namespace quarn::plugin_runner
