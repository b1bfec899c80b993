/*
 * Orders changes made on different devices whose wall clocks may disagree. HybridClock issues
 * rising stamps, and observing a foreign reading lifts the next tick above it. VersionVector keeps
 * one highest reading per device, which add and merge change only through raise.
 */
#include "sync/stamp.hpp"

#include "base/random_id.hpp"

#include <algorithm>
#include <limits>

namespace quillnest {

std::string new_device_id() {
    // The record codec's read_devices rejects ids of any other length than 32 digits.
    return random_hex(16);
}

bool VersionVector::covers(const Stamp& stamp) const {
    const auto found = m_readings.find(stamp.device);
    // An unknown device covers nothing; holding (5, 2) covers (4, 9) but not (5, 3).
    return found != m_readings.end() &&
           found->second >= Reading{.ms = stamp.ms, .counter = stamp.counter};
}

bool VersionVector::includes(const VersionVector& other) const {
    return std::ranges::all_of(other.m_readings, [&](const auto& reading) {
        const auto found = m_readings.find(reading.first);
        return found != m_readings.end() && found->second >= reading.second;
    });
}

void VersionVector::add(const Stamp& stamp) {
    raise(stamp.device, Reading{.ms = stamp.ms, .counter = stamp.counter});
}

void VersionVector::merge(const VersionVector& other) {
    for (const auto& [device, reading] : other.m_readings) {
        raise(device, reading);
    }
}

void VersionVector::raise(const std::string& device, Reading reading) {
    auto [place, added] = m_readings.try_emplace(device, reading);
    // try_emplace leaves an existing reading alone, so a later one must replace it here.
    if (!added && place->second < reading) {
        place->second = reading;
    }
}

Stamp HybridClock::tick(std::int64_t wall_ms, const std::string& device) {
    // From (100, 3), wall time 90 gives (100, 4) and 101 gives (101, 0).
    if (wall_ms > m_ms) {
        m_ms = wall_ms;
        m_counter = 0;
    } else if (m_counter == std::numeric_limits<std::uint32_t>::max()) {
        // The counter never wraps: the reading moves to the next millisecond instead.
        ++m_ms;
        m_counter = 0;
    } else {
        ++m_counter;
    }
    return Stamp{.ms = m_ms, .counter = m_counter, .device = device};
}

void HybridClock::observe(const Stamp& seen) {
    // Adopts the reading unchanged; the next tick steps past it.
    if (seen.ms > m_ms || (seen.ms == m_ms && seen.counter > m_counter)) {
        m_ms = seen.ms;
        m_counter = seen.counter;
    }
}

HybridClock later_clock(const HybridClock& one, const HybridClock& other) {
    return std::pair(one.ms(), one.counter()) >= std::pair(other.ms(), other.counter()) ? one
                                                                                        : other;
}

}  // namespace quillnest
