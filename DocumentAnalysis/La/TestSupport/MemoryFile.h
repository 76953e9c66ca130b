/*
 * Backs the file interface with one byte vector and one position shared by Read, Write and Seek,
 * so whoever writes and then reads the same object must seek back first. The position starts at 0
 * even when the file is built from bytes.
 */
#pragma once

// A file in memory for archives in tests and fuzz harnesses: bytes written are kept,
// bytes read come from the buffer.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "OxObj/File.h"

class CMemoryFile : public OxObj::CBaseFile {
public:
    CMemoryFile() = default;
    explicit CMemoryFile(std::vector<std::uint8_t> bytes) : bytes(std::move(bytes)) {}

    const std::vector<std::uint8_t>& Bytes() const { return bytes; }

    OxObj::CUnicodeString GetFileName() const override { return OxObj::CUnicodeString(u"<memory>"); }
    int Read(void* buffer, int count) override {
        // With 10 bytes, position 8 and count 4, two bytes are taken. The outer max covers a
        // position left past the end by SetLength, where the difference is negative and the read
        // returns 0.
        const long long taken = std::max<long long>(0, std::min<long long>(count, Size() - position));
        if (taken > 0) {
            std::memcpy(buffer, bytes.data() + position, static_cast<size_t>(taken));
        }
        position += taken;
        return static_cast<int>(taken);
    }
    void Write(const void* buffer, int count) override {
        // Four bytes written at position 8 of 10 overwrite two and make the length 12.
        if (position + count > Size()) {
            bytes.resize(static_cast<size_t>(position + count));
        }
        std::memcpy(bytes.data() + position, buffer, static_cast<size_t>(count));
        position += count;
    }
    long long GetPosition() const override { return position; }
    long long Seek(long long offset, int origin) override {
        // Origin 0 counts from the start, 1 from the position and every other value from the end.
        const long long base = origin == 0 ? 0 : origin == 1 ? position : Size();
        position = std::clamp(base + offset, 0LL, Size());
        return position;
    }
    void SetLength(long long length) override { bytes.resize(static_cast<size_t>(length)); }
    long long GetLength() const override { return Size(); }
    void Abort() override {}
    void Flush() override {}
    void Close() override {}

private:
    std::vector<std::uint8_t> bytes;
    long long position = 0;

    long long Size() const { return static_cast<long long>(bytes.size()); }
};
