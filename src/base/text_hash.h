// The hash of a token's bytes that the tables of item texts probe by: the
// counter's table of stored items (command m) and the miner's table of
// transaction items (command f). Tokens are short and every token of a
// capture or transaction file is hashed, so the bytes are taken eight at a
// time and the last few as one overlapping word.
#ifndef VEXMOR_BASE_TEXT_HASH_H_
#define VEXMOR_BASE_TEXT_HASH_H_

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace vexmor {

namespace text_hash_internal {

inline uint64_t Mix(uint64_t hash, uint64_t word) {
  return (hash ^ word) * 0x9E3779B97F4A7C15ull + (hash >> 28);
}

template <typename Word>
Word Load(const char* bytes) {
  Word word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

// The last bytes of a text whose size is not a multiple of eight, as one
// word: its last eight bytes, or its few bytes read overlapping.
inline uint64_t Tail(const char* bytes, size_t size) {
  if (size >= 8) return Load<uint64_t>(bytes + size - 8);
  if (size >= 4) return Load<uint32_t>(bytes) | uint64_t{Load<uint32_t>(bytes + size - 4)} << 32;
  const auto byte = [bytes](size_t at) { return uint64_t{static_cast<unsigned char>(bytes[at])}; };
  return byte(0) | byte(size / 2) << 8 | byte(size - 1) << 16;
}

}  // namespace text_hash_internal

// A table takes its slot from the low bits and may keep the high half as a
// tag. REQUIRES: `text` is not empty.
inline uint64_t TextHash(std::string_view text) {
  using namespace text_hash_internal;
  assert(!text.empty());
  const char* bytes = text.data();
  const size_t size = text.size();
  uint64_t hash = Mix(size, 0);
  size_t at = 0;
  for (; at + 8 <= size; at += 8) hash = Mix(hash, Load<uint64_t>(bytes + at));
  if (at < size) hash = Mix(hash, Tail(bytes, size));
  // A product's high bits hold what its word's last bytes changed: they are
  // folded down onto the low bits, which pick the slot.
  hash ^= hash >> 29;
  hash *= 0xBF58476D1CE4E5B9ull;
  return hash ^ (hash >> 32);
}

}  // namespace vexmor

#endif  // VEXMOR_BASE_TEXT_HASH_H_
