/*
 * Reads a capture stream one block at a time and hands out one packet per Next call. Next loops
 * over ReadBlock, which settles the byte order, checks the length and leaves the block's body in
 * block_. AddInterface and Packet then decode that body through Get16 and Get32, which swap bytes
 * according to swapped_. A packet is resolved against interfaces_, so the interface's block must
 * come before it in the same section. packet->data points into block_, so it holds only until the
 * next call of Next.
 */
#include "traffic/pcapng_reader.h"

#include <cstring>

namespace vexmor {

namespace {

// Its bytes read the same in either order, so ReadBlock can recognise it before it knows the
// section's byte order.
constexpr uint32_t kSectionHeader = 0x0a0d0d0a;
constexpr uint32_t kInterfaceDescription = 1;
constexpr uint32_t kObsoletePacket = 2;
constexpr uint32_t kSimplePacket = 3;
constexpr uint32_t kEnhancedPacket = 6;
constexpr uint32_t kByteOrderMagic = 0x1a2b3c4d;
// A block longer than this is taken for a corrupt length.
constexpr uint32_t kMaxBlock = 64u << 20;
constexpr int64_t kMaxTime = int64_t{1} << 62;

uint32_t Swap32(uint32_t v) { return __builtin_bswap32(v); }

}  // namespace

PcapngReader::PcapngReader(FILE* stream, std::string name)
    : stream_(stream), name_(std::move(name)) {}

// The reader owns the stream it was given.
PcapngReader::~PcapngReader() { std::fclose(stream_); }

// No bounds check: the caller must have made sure that the bytes lie within block_. The copy
// allows any alignment of `at`.
uint16_t PcapngReader::Get16(size_t at) const {
  uint16_t v;
  std::memcpy(&v, block_.data() + at, 2);
  return swapped_ ? __builtin_bswap16(v) : v;
}

uint32_t PcapngReader::Get32(size_t at) const {
  uint32_t v;
  std::memcpy(&v, block_.data() + at, 4);
  return swapped_ ? Swap32(v) : v;
}

// Reads the next block's type and body (without its trailing length).
// False at the end of the stream, with warning_ set when it came in the
// middle of a block or the block is malformed.
bool PcapngReader::ReadBlock(uint32_t* type) {
  uint32_t header[3];
  const size_t got = std::fread(header, 1, 8, stream_);
  // Nothing read and no stream error is the normal end, which sets no warning_; a partial header
  // or a read error does.
  if (got == 0 && !std::ferror(stream_)) return false;
  if (got < 8) {
    warning_ = name_ + " ends in the middle of a block";
    return false;
  }
  *type = header[0];
  if (*type == kSectionHeader) {
    // The length can't be decoded until the magic after it has shown the byte order, so these four
    // bytes are taken early.
    if (std::fread(&header[2], 1, 4, stream_) < 4) {
      warning_ = name_ + " ends in the middle of a block";
      return false;
    }
    if (header[2] != kByteOrderMagic && Swap32(header[2]) != kByteOrderMagic) {
      warning_ = name_ + " has a section header of unknown byte order; reading stopped there";
      return false;
    }
    // Holds for each following block until the next section header.
    swapped_ = header[2] != kByteOrderMagic;
  } else if (swapped_) {
    *type = Swap32(*type);
  }
  const uint32_t total = swapped_ ? Swap32(header[1]) : header[1];
  const uint32_t read_already = *type == kSectionHeader ? 12 : 8;
  // The length counts the whole block: the header, the body and the trailing length. The lower
  // bound keeps the subtraction below from wrapping: 28 for a section header leaves 28 - 12 - 4 =
  // 12 bytes of body.
  if (total < read_already + 4 || total % 4 != 0 || total > kMaxBlock) {
    warning_ = name_ + " has a block of a wrong length; reading stopped there";
    return false;
  }
  const size_t body = total - read_already - 4;
  // The trailing length is read too, so that the stream stands at the next block, and is then cut
  // off.
  block_.resize(body + 4);
  if (std::fread(block_.data(), 1, body + 4, stream_) < body + 4) {
    warning_ = name_ + " ends in the middle of a block";
    return false;
  }
  block_.resize(body);
  return true;
}

void PcapngReader::AddInterface() {
  if (block_.size() < 8) return;
  // Microsecond stamps without an offset, unless an option below says otherwise.
  Interface interface { Get16(0), Get32(4), 1000000, 0 };
  for (size_t at = 8; at + 4 <= block_.size();) {
    const uint16_t code = Get16(at);
    const uint16_t length = Get16(at + 2);
    if (code == 0 || at + 4 + length > block_.size()) break;
    if (code == 9 && length >= 1) {  // if_tsresol
      const uint8_t resolution = block_[at + 4];
      const int exponent = resolution & 0x7f;
      const bool binary = (resolution & 0x80) != 0;
      // 2^63 and 10^19 are the largest such powers that fit in 64 bits; a larger exponent leaves
      // the rate as it was. 0x06 gives 10^6 units a second, 0x8a gives 2^10.
      if (binary ? exponent <= 63 : exponent <= 19) {
        uint64_t units = 1;
        for (int i = 0; i < exponent; ++i) units *= binary ? 2 : 10;
        interface.units_per_second = units;
      }
    }
    if (code == 14 && length >= 8) {  // if_tsoffset, in seconds
      int64_t offset;
      std::memcpy(&offset, block_.data() + at + 4, 8);
      interface.offset_s = swapped_ ? static_cast<int64_t>(__builtin_bswap64(offset)) : offset;
    }
    // Values are padded to four bytes: a length of 5 moves on by 4 + 8 = 12.
    at += 4 + ((length + 3u) & ~3u);
  }
  interfaces_.push_back(interface);
}

// The packet of an enhanced, simple or obsolete packet block.
bool PcapngReader::Packet(uint32_t type, CapturedPacket* packet) {
  // A simple packet carries neither an interface nor a stamp, so it keeps interface 0 and stamp 0.
  uint32_t id = 0, high = 0, low = 0;
  size_t data = 0;
  if (type == kSimplePacket) {
    if (block_.size() < 4) return false;
    packet->length = Get32(0);
    data = 4;
    packet->captured = static_cast<uint32_t>(block_.size() - 4);
    // Drops the padding: 64 bytes of data with a length of 61 give 61.
    if (packet->captured > packet->length) packet->captured = packet->length;
  } else {
    const size_t head = 20;
    if (block_.size() < head) return false;
    id = type == kEnhancedPacket ? Get32(0) : Get16(0);
    high = Get32(4);
    low = Get32(8);
    packet->captured = Get32(12);
    packet->length = Get32(16);
    data = head;
    if (packet->captured > block_.size() - head) return false;
  }
  if (id >= interfaces_.size()) return false;
  const Interface& interface = interfaces_[id];
  // A snapshot length of 0 sets no limit.
  if (type == kSimplePacket && interface.snap_length != 0 &&
      packet->captured > interface.snap_length)
    packet->captured = interface.snap_length;
  const uint64_t stamp = static_cast<uint64_t>(high) << 32 | low;
  const uint64_t units = interface.units_per_second;
  const __int128 seconds = static_cast<__int128>(stamp / units) + interface.offset_s;
  // The remainder times 1000000 can pass 64 bits, hence the wider type. With 10^9 units a second,
  // stamp 1500000000 gives 1 second and 500000 microseconds.
  const __int128 micros = static_cast<unsigned __int128>(stamp % units) * 1000000u / units;
  // Kept within [0, 2^62] microseconds, so that any two stamps subtract.
  const __int128 time_us = seconds * 1000000 + micros;
  packet->time_us = static_cast<int64_t>(time_us < 0 ? 0 : time_us > kMaxTime ? kMaxTime : time_us);
  packet->link_type = interface.link_type;
  packet->data = block_.data() + data;
  return true;
}

bool PcapngReader::Next(CapturedPacket* packet) {
  uint32_t type;
  while (ReadBlock(&type)) {
    switch (type) {
      case kSectionHeader:
        interfaces_.clear();  // a new section numbers its interfaces anew
        break;
      case kInterfaceDescription:
        AddInterface();
        break;
      case kEnhancedPacket:
      case kObsoletePacket:
      case kSimplePacket:
        if (Packet(type, packet)) return true;
        warning_ = name_ + " has a malformed packet block; reading stopped there";
        return false;
      default:
        break;
    }
  }
  return false;
}

}  // namespace vexmor
