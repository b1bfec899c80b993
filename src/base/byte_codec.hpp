#pragma once

#include "base/decoded.hpp"
#include "base/result.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quillnest {

// The sync's own binary form: numbers as LEB128 varints (signed ones zigzag-mapped first), texts
// as a length followed by their UTF-8 bytes. A snapshot of a whole diary reads in one pass with
// no tree of values built on the way.
class ByteWriter {
  public:
    void byte(std::uint8_t value);
    void unsigned_number(std::uint64_t value);
    void signed_number(std::int64_t value);
    void text(std::string_view value);
    // Any bytes, with their length first.
    void bytes(std::string_view value);

    // What was written, leaving the writer empty for more.
    [[nodiscard]] std::string take() {
        std::string bytes = std::move(m_bytes);
        m_bytes.clear();
        return bytes;
    }

  private:
    std::string m_bytes;
};

// Reads what a ByteWriter wrote, each call consuming its value or answering why the bytes do not
// hold one. A reader never reads past the end and never trusts a count further than the bytes
// left could hold.
class ByteReader {
  public:
    explicit ByteReader(std::string_view bytes) : m_bytes(bytes) {}
    // The reader only looks at the bytes: they must outlive it.
    explicit ByteReader(std::string&& bytes) = delete;

    Decoded<std::uint8_t> byte();
    Decoded<std::uint64_t> unsigned_number();
    Decoded<std::int64_t> signed_number();
    // Well-formed UTF-8 only; the view is into the reader's bytes.
    Decoded<std::string_view> text();
    // What `ByteWriter::bytes` wrote; the view is into the reader's bytes.
    Decoded<std::string_view> bytes();
    // A number of items that follow, each at least `smallest_item` bytes long.
    Decoded<std::size_t> count(std::size_t smallest_item);

    [[nodiscard]] bool at_end() const { return m_at == m_bytes.size(); }

  private:
    std::string_view m_bytes;
    std::size_t m_at = 0;
};

}  // namespace quillnest
