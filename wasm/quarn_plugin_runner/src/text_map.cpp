#include "quarn/plugin_runner/text_map.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "archive_program.h"

namespace quarn::plugin_runner {

namespace {

uint64_t diffuse(uint64_t x) {
  x *= 0x6eed0e9da4d94a4fULL;
  uint64_t a = x >> 32;
  uint64_t b = x >> 60;
  x ^= a >> b;
  x *= 0x6eed0e9da4d94a4fULL;
  return x;
}

// Up to eight bytes, little-endian.
uint64_t read_word(const uint8_t* p, size_t n) {
  uint64_t v = 0;
  for (size_t i = 0; i < n; ++i) v |= uint64_t{p[i]} << (8 * i);
  return v;
}

// The key bytes followed by 0xFF, with an optional 4-byte seed in front.
uint64_t key_hash(std::string_view key, const uint32_t* seed) {
  std::vector<uint8_t> buf;
  buf.reserve(key.size() + 5);
  if (seed != nullptr)
    for (int i = 0; i < 4; ++i) buf.push_back(static_cast<uint8_t>(*seed >> (8 * i)));
  buf.insert(buf.end(), key.begin(), key.end());
  buf.push_back(0xff);
  return sea_hash(buf, kTextMapSeeds);
}

}  // namespace

uint64_t sea_hash(std::span<const uint8_t> bytes, SeaHashSeeds seeds) {
  uint64_t lane[4] = {seeds.a, seeds.b, seeds.c, seeds.d};
  const uint8_t* p = bytes.data();
  size_t n = bytes.size();
  // Words go to the four lanes in turn; the last, short word is zero-extended.
  size_t k = 0;
  while (n > 0) {
    size_t take = n < 8 ? n : 8;
    lane[k] = diffuse(lane[k] ^ read_word(p, take));
    k = (k + 1) & 3;
    p += take;
    n -= take;
  }
  uint64_t a = lane[0] ^ lane[1];
  uint64_t c = lane[2] ^ lane[3];
  return diffuse(a ^ c ^ static_cast<uint64_t>(bytes.size()));
}

PluginSerializedBytes serialize_text_map(
    std::span<const std::pair<std::string, std::string>> entries) {
  uint32_t n = static_cast<uint32_t>(entries.size());
  std::vector<uint32_t> disp(n, 0xFFFFFFFFu);
  std::vector<uint32_t> slot_of(n, 0);  // entry -> index
  if (n != 0) {
    std::vector<uint32_t> bucket(n), count(n, 0);
    for (uint32_t i = 0; i < n; ++i) {
      bucket[i] = static_cast<uint32_t>(key_hash(entries[i].first, nullptr) % n);
      ++count[bucket[i]];
    }
    std::vector<uint32_t> order(n);
    for (uint32_t i = 0; i < n; ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](uint32_t x, uint32_t y) {
      if (count[bucket[x]] != count[bucket[y]]) return count[bucket[x]] > count[bucket[y]];
      return bucket[x] < bucket[y];
    });
    std::vector<bool> taken(n, false);
    uint32_t first_free = 0;
    for (uint32_t at = 0; at < n;) {
      uint32_t b = bucket[order[at]];
      uint32_t len = count[b];
      if (len == 1) {
        while (taken[first_free]) ++first_free;
        taken[first_free] = true;
        slot_of[order[at]] = first_free;
        disp[b] = first_free;
        ++first_free;
      } else {
        std::vector<uint32_t> picked(len);
        for (uint64_t s = 0x80000000u; s <= 0xFFFFFFFFu; ++s) {
          uint32_t seed = static_cast<uint32_t>(s);
          bool ok = true;
          for (uint32_t j = 0; j < len && ok; ++j) {
            uint32_t idx = static_cast<uint32_t>(key_hash(entries[order[at + j]].first, &seed) % n);
            ok = !taken[idx] &&
                 std::find(picked.begin(), picked.begin() + j, idx) == picked.begin() + j;
            picked[j] = idx;
          }
          if (!ok) continue;
          for (uint32_t j = 0; j < len; ++j) {
            taken[picked[j]] = true;
            slot_of[order[at + j]] = picked[j];
          }
          disp[b] = seed;
          break;
        }
      }
      at += len;
    }
  }
  std::vector<uint32_t> entry_at(n);
  for (uint32_t i = 0; i < n; ++i) entry_at[slot_of[i]] = i;

  detail::ArchiveBuffer w;
  uint32_t disp_at = w.reserve(4, uint64_t{4} * n);
  for (uint32_t i = 0; i < n; ++i) w.put_u32(disp_at + 4 * i, disp[i]);
  std::vector<std::pair<uint32_t, uint32_t>> bytes(n);
  for (uint32_t i = 0; i < n; ++i) {
    const auto& e = entries[entry_at[i]];
    bytes[i].first = e.first.size() >= 8 ? w.append_bytes(e.first) : 0;
    bytes[i].second = e.second.size() >= 8 ? w.append_bytes(e.second) : 0;
  }
  uint32_t table = w.reserve(4, uint64_t{16} * n);
  for (uint32_t i = 0; i < n; ++i) {
    const auto& e = entries[entry_at[i]];
    w.put_text(table + 16 * i, e.first, bytes[i].first);
    w.put_text(table + 16 * i + 8, e.second, bytes[i].second);
  }
  uint32_t root = w.reserve(4, 12);
  w.put_u32(root, n);
  w.put_rel(root + 4, disp_at);
  w.put_rel(root + 8, table);
  return std::move(w.out);
}

std::optional<std::string> text_map_lookup(std::span<const uint8_t> archive, std::string_view key) {
  if (archive.size() < 12 || archive.size() > detail::ArchiveBuffer::kMaxArchive)
    return std::nullopt;
  try {
    detail::ByteReader r(archive.data(), static_cast<uint32_t>(archive.size()));
    uint32_t root = r.size() - 12;
    uint32_t n = r.get_u32(root);
    if (n == 0) return std::nullopt;
    uint32_t disp = r.follow_array(root + 4, 4, n);
    uint32_t table = r.follow_array(root + 8, 16, n);
    uint32_t d = r.get_u32(disp + 4 * static_cast<uint32_t>(key_hash(key, nullptr) % n));
    if (d == 0xFFFFFFFFu) return std::nullopt;
    uint32_t idx = d < 0x80000000u ? d : static_cast<uint32_t>(key_hash(key, &d) % n);
    if (idx >= n) return std::nullopt;
    if (r.get_text(table + 16 * idx) != key) return std::nullopt;
    return std::string(r.get_text(table + 16 * idx + 8));
  } catch (const detail::Unreadable&) {
    return std::nullopt;
  }
}

}  // namespace quarn::plugin_runner
