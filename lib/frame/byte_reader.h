// byte_reader.h: bounded little- and big-endian reads over untrusted bytes;
// every read outside the span fails instead of touching memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace mv {

class ByteReader {
public:
    ByteReader(const uint8_t* bytes, size_t size) : bytes_(bytes), size_(size) {}

    size_t size() const { return size_; }
    const uint8_t* data() const { return bytes_; }
    bool has(size_t offset, size_t count) const {
        return offset <= size_ && count <= size_ - offset;
    }
    // A pointer to `count` bytes at `offset`, or none when they do not all lie inside.
    const uint8_t* span(size_t offset, size_t count) const {
        return has(offset, count) ? bytes_ + offset : nullptr;
    }
    bool u8(size_t offset, uint8_t& out) const {
        if (!has(offset, 1)) return false;
        out = bytes_[offset];
        return true;
    }
    bool u16le(size_t offset, uint16_t& out) const {
        if (!has(offset, 2)) return false;
        out = static_cast<uint16_t>(bytes_[offset] | bytes_[offset + 1] << 8);
        return true;
    }
    bool u32le(size_t offset, uint32_t& out) const {
        if (!has(offset, 4)) return false;
        out = static_cast<uint32_t>(bytes_[offset]) | static_cast<uint32_t>(bytes_[offset + 1]) << 8 |
              static_cast<uint32_t>(bytes_[offset + 2]) << 16 |
              static_cast<uint32_t>(bytes_[offset + 3]) << 24;
        return true;
    }
    bool i32le(size_t offset, int32_t& out) const {
        uint32_t u = 0;
        if (!u32le(offset, u)) return false;
        std::memcpy(&out, &u, 4);
        return true;
    }

private:
    const uint8_t* bytes_;
    size_t size_;
};

inline void putU32le(uint8_t* out, uint32_t value) {
    out[0] = static_cast<uint8_t>(value);
    out[1] = static_cast<uint8_t>(value >> 8);
    out[2] = static_cast<uint8_t>(value >> 16);
    out[3] = static_cast<uint8_t>(value >> 24);
}

}  // namespace mv
