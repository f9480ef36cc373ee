/*
 * Computes the 32-byte BLAKE3 hash of a byte span and turns bytes into hex text. The input is cut
 * into chunks of 1024 bytes, each compressed block by block, and the chunks' values are joined in
 * pairs up a binary tree. chunk_node and parent_node stop before their last compression, because
 * only the caller knows whether a node is the top one, which needs another flag. No state is kept
 * between calls.
 */
#include "blake3.h"

#include <cstring>
#include <vector>

namespace quarn::plugin_runner {
namespace {

constexpr uint32_t kIv[8] = {0x6A09E667, 0xBB67AE85, 0x3C6EF372, 0xA54FF53A,
                             0x510E527F, 0x9B05688C, 0x1F83D9AB, 0x5BE0CD19};
constexpr uint8_t kPermutation[16] = {2, 6, 3, 10, 7, 0, 4, 13, 1, 11, 12, 5, 9, 14, 15, 8};
// Bits that are combined: the last block of a one-block input takes 1 | 2 | 8, which is 11.
constexpr uint32_t kChunkStart = 1, kChunkEnd = 2, kParent = 4, kRoot = 8;
constexpr size_t kBlockLen = 64, kChunkLen = 1024;

// `n` must be 1 to 31, since a shift by 32 is undefined; the callers use 16, 12, 8 and 7.
uint32_t rotr(uint32_t x, int n) {
  return (x >> n) | (x << (32 - n));
}

void g(uint32_t* s, int a, int b, int c, int d, uint32_t x, uint32_t y) {
  s[a] = s[a] + s[b] + x;
  s[d] = rotr(s[d] ^ s[a], 16);
  s[c] = s[c] + s[d];
  s[b] = rotr(s[b] ^ s[c], 12);
  s[a] = s[a] + s[b] + y;
  s[d] = rotr(s[d] ^ s[a], 8);
  s[c] = s[c] + s[d];
  s[b] = rotr(s[b] ^ s[c], 7);
}

// The compression function: the first eight words of its output.
void compress(const uint32_t cv[8], const uint32_t block[16], uint64_t counter, uint32_t len,
              uint32_t flags, uint32_t out[8]) {
  // The inputs are copied into `s` and `m` before `out` is written, so `out` may be the same array
  // as `cv`, as chunk_node has it.
  uint32_t s[16] = {cv[0],
                    cv[1],
                    cv[2],
                    cv[3],
                    cv[4],
                    cv[5],
                    cv[6],
                    cv[7],
                    kIv[0],
                    kIv[1],
                    kIv[2],
                    kIv[3],
                    static_cast<uint32_t>(counter),
                    static_cast<uint32_t>(counter >> 32),
                    len,
                    flags};
  uint32_t m[16];
  std::memcpy(m, block, sizeof m);
  for (int round = 0; round < 7; ++round) {
    // Four calls mix the columns of the 4 by 4 state, the next four its diagonals.
    g(s, 0, 4, 8, 12, m[0], m[1]);
    g(s, 1, 5, 9, 13, m[2], m[3]);
    g(s, 2, 6, 10, 14, m[4], m[5]);
    g(s, 3, 7, 11, 15, m[6], m[7]);
    g(s, 0, 5, 10, 15, m[8], m[9]);
    g(s, 1, 6, 11, 12, m[10], m[11]);
    g(s, 2, 7, 8, 13, m[12], m[13]);
    g(s, 3, 4, 9, 14, m[14], m[15]);
    // A second array is needed: permuting in place would overwrite words still to be read.
    uint32_t p[16];
    for (int i = 0; i < 16; ++i) p[i] = m[kPermutation[i]];
    std::memcpy(m, p, sizeof m);
  }
  for (int i = 0; i < 8; ++i) out[i] = s[i] ^ s[i + 8];
}

// `len` is at most 64. The rest is zero, and words are little-endian on every host. The true
// length goes to compress separately, so padding and real zeros hash differently.
void load_block(const uint8_t* bytes, size_t len, uint32_t block[16]) {
  uint8_t padded[kBlockLen] = {};
  std::memcpy(padded, bytes, len);
  for (int i = 0; i < 16; ++i)
    block[i] = uint32_t{padded[4 * i]} | uint32_t{padded[4 * i + 1]} << 8 |
               uint32_t{padded[4 * i + 2]} << 16 | uint32_t{padded[4 * i + 3]} << 24;
}

// What the last compression of a chunk or parent takes: the root flag is
// added only to the tree's top node.
struct Node {
  uint32_t cv[8];
  uint32_t block[16];
  uint64_t counter;
  uint32_t len;
  uint32_t flags;
  void chaining_value(uint32_t out[8]) const { compress(cv, block, counter, len, flags, out); }
};

Node chunk_node(const uint8_t* bytes, size_t len, uint64_t index) {
  uint32_t cv[8];
  std::memcpy(cv, kIv, sizeof cv);
  // Empty input still has one block, of length 0. For 65 bytes there are two, of 64 and 1.
  size_t blocks = len == 0 ? 1 : (len + kBlockLen - 1) / kBlockLen;
  for (size_t b = 0;; ++b) {
    size_t at = b * kBlockLen;
    size_t n = std::min(kBlockLen, len - at);
    uint32_t flags = (b == 0 ? kChunkStart : 0) | (b + 1 == blocks ? kChunkEnd : 0);
    Node node;
    load_block(bytes + at, n, node.block);
    if (b + 1 == blocks) {
      std::memcpy(node.cv, cv, sizeof cv);
      // The chunk's index enters each of its compressions, so equal chunks at different places
      // give different values.
      node.counter = index;
      node.len = static_cast<uint32_t>(n);
      node.flags = flags;
      return node;
    }
    compress(cv, node.block, index, kBlockLen, flags, cv);
  }
}

Node parent_node(const uint32_t left[8], const uint32_t right[8]) {
  Node node;
  std::memcpy(node.cv, kIv, sizeof node.cv);
  std::memcpy(node.block, left, 32);
  std::memcpy(node.block + 8, right, 32);
  node.counter = 0;
  node.len = kBlockLen;
  node.flags = kParent;
  return node;
}

}  // namespace

std::array<uint8_t, 32> blake3(std::span<const uint8_t> bytes) {
  // Chunks are merged as they come: the stack holds one value per set bit of
  // the number of chunks so far, and the last chunk closes the tree.
  std::vector<std::array<uint32_t, 8>> stack;
  size_t chunks = bytes.empty() ? 1 : (bytes.size() + kChunkLen - 1) / kChunkLen;
  Node last{};
  for (uint64_t i = 0; i < chunks; ++i) {
    size_t at = i * kChunkLen;
    Node node = chunk_node(bytes.data() + at, std::min(kChunkLen, bytes.size() - at), i);
    // The last chunk stays uncompressed, as it is the root when it is the only one.
    if (i + 1 == chunks) {
      last = node;
      break;
    }
    std::array<uint32_t, 8> cv;
    node.chaining_value(cv.data());
    // Merge while the count of finished chunks is even at each level.
    for (uint64_t total = i + 1; (total & 1) == 0; total >>= 1) {
      uint32_t merged[8];
      // The stacked value is the older one and so goes left. After the fourth chunk, total is 4,
      // then 2: two merges leave one value for all four.
      parent_node(stack.back().data(), cv.data()).chaining_value(merged);
      stack.pop_back();
      std::memcpy(cv.data(), merged, sizeof merged);
    }
    stack.push_back(cv);
  }
  // Joins what is left from right to left. With three chunks, the stacked value of the first two
  // becomes the left child and the third chunk the right.
  while (!stack.empty()) {
    uint32_t right[8];
    last.chaining_value(right);
    last = parent_node(stack.back().data(), right);
    stack.pop_back();
  }
  uint32_t out[8];
  // The counter is 0 here in both cases: a lone chunk has index 0, and parents carry 0.
  compress(last.cv, last.block, last.counter, last.len, last.flags | kRoot, out);
  std::array<uint8_t, 32> hash;
  for (int i = 0; i < 8; ++i)
    for (int k = 0; k < 4; ++k) hash[4 * i + k] = static_cast<uint8_t>(out[i] >> (8 * k));
  return hash;
}

// Gives two lower-case digits per byte, high half first: 0xA5 becomes "a5".
std::string hex_of(std::span<const uint8_t> hash) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(hash.size() * 2);
  for (uint8_t b : hash) {
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

}  // namespace quarn::plugin_runner
