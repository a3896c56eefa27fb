// Long random sequences of input, replayed deterministically from a seed,
// never take the game out of the states it may be in.
#include "support/event_stream.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

unsigned long envOr(const char* name, unsigned long fallback)
{
    const char* v = std::getenv(name);
    return v && *v ? std::strtoul(v, nullptr, 10) : fallback;
}

bool fails(const std::vector<std::uint8_t>& bytes)
{
    return playBytes(bytes.data(), bytes.size()) >= 0;
}

// Drops runs of events, longest first, while the sequence still fails.
std::vector<std::uint8_t> shrink(std::vector<std::uint8_t> bytes)
{
    for (size_t chunk = bytes.size() / 2 & ~size_t{1}; chunk >= 2; chunk = chunk / 2 & ~size_t{1})
        for (size_t at = 0; at + chunk <= bytes.size();) {
            std::vector<std::uint8_t> shorter(bytes.begin(), bytes.begin() + at);
            shorter.insert(shorter.end(), bytes.begin() + at + chunk, bytes.end());
            if (fails(shorter))
                bytes = std::move(shorter);
            else
                at += chunk;
        }
    return bytes;
}

TEST(RandomEvents, EveryEventLeavesTheGameSound)
{
    const unsigned long seed = envOr("SONAR_SEED", 20261216);
    const unsigned long events = envOr("SONAR_EVENTS", 100000);
    std::printf("random events: seed %lu, %lu events (SONAR_SEED, SONAR_EVENTS to change)\n", seed, events);

    std::mt19937 random(static_cast<std::mt19937::result_type>(seed));
    std::vector<std::uint8_t> bytes;
    bytes.reserve(events * 2);
    while (bytes.size() < events * 2) {
        if (random() % 100 < 3) { // now and then a long quiet spell, so pings grow large and end
            for (unsigned run = 50 + random() % 650; run > 0 && bytes.size() < events * 2; --run) {
                bytes.push_back(128);
                bytes.push_back(0);
            }
        } else {
            bytes.push_back(static_cast<std::uint8_t>(random()));
            bytes.push_back(static_cast<std::uint8_t>(random()));
        }
    }

    std::string violation;
    EventPlayer player;
    const long failedAt = playBytes(bytes.data(), bytes.size(), &violation, &player);
    std::printf("pings ended %d, events with a full store %d, with the goal reached %d\n", player.pingsEnded,
                player.fullStores, player.goalsReached);
    if (failedAt < 0)
        return;
    bytes.resize(static_cast<size_t>(failedAt + 1) * 2);
    const std::vector<std::uint8_t> shortest = shrink(bytes);
    std::string replay;
    for (size_t i = 0; i + 1 < shortest.size(); i += 2)
        replay += "  " + describe(decodeEvent(shortest[i], shortest[i + 1])) + "\n";
    ADD_FAILURE() << "seed " << seed << ": event " << failedAt << " broke the game: " << violation << "\n"
                  << "a shortest failing sequence, " << shortest.size() / 2 << " events:\n" << replay;
}

} // namespace
