#pragma once

#include <compare>
#include <cstdint>
#include <map>
#include <string>

namespace quillnest {

// A hybrid logical clock reading: wall-clock milliseconds, a counter for readings within one
// millisecond (or while the wall clock lags behind a reading already seen), and the device that
// took it, which breaks ties. Readings of one device are totally ordered by (ms, counter).
struct Stamp {
    std::int64_t ms = 0;
    std::uint32_t counter = 0;
    std::string device;

    friend auto operator<=>(const Stamp&, const Stamp&) = default;
    friend bool operator==(const Stamp&, const Stamp&) = default;
};

// A new device id: 32 random hexadecimal digits.
std::string new_device_id();

// For each device, the latest of its readings that a state has taken in. A device's readings
// are taken in order, so holding a reading means having seen every earlier one of that device.
class VersionVector {
  public:
    struct Reading {
        std::int64_t ms = 0;
        std::uint32_t counter = 0;
        friend auto operator<=>(const Reading&, const Reading&) = default;
        friend bool operator==(const Reading&, const Reading&) = default;
    };

    [[nodiscard]] bool covers(const Stamp& stamp) const;
    // Whether every reading of `other` is covered.
    [[nodiscard]] bool includes(const VersionVector& other) const;
    void add(const Stamp& stamp);
    void merge(const VersionVector& other);
    [[nodiscard]] bool empty() const { return m_readings.empty(); }
    [[nodiscard]] const std::map<std::string, Reading, std::less<>>& readings() const {
        return m_readings;
    }

    friend bool operator==(const VersionVector&, const VersionVector&) = default;

  private:
    void raise(const std::string& device, Reading reading);

    std::map<std::string, Reading, std::less<>> m_readings;
};

// The clock of one device. It never goes backwards, and moves up to the highest reading it has
// seen from any device, so that a change made after seeing another always stamps higher.
class HybridClock {
  public:
    HybridClock() = default;
    HybridClock(std::int64_t ms, std::uint32_t counter) : m_ms(ms), m_counter(counter) {}

    // A new reading, later than every reading taken or seen so far.
    Stamp tick(std::int64_t wall_ms, const std::string& device);
    // Takes in a reading seen in another device's change.
    void observe(const Stamp& seen);

    [[nodiscard]] std::int64_t ms() const { return m_ms; }
    [[nodiscard]] std::uint32_t counter() const { return m_counter; }

  private:
    std::int64_t m_ms = 0;
    std::uint32_t m_counter = 0;
};

// The later of two clocks' readings.
HybridClock later_clock(const HybridClock& one, const HybridClock& other);

}  // namespace quillnest
