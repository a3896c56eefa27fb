// Long random sequences of input, replayed deterministically from a seed,
// never take the game out of the states it may be in.
#include "support/event_stream.h"
#include "support/maze_search.h"
#include "support/maze_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// A plain count of digits, or the fallback when unset; anything else (1e7,
// 10k, -5) stops the test with a message rather than being read as another number.
unsigned long envOr(const char* name, unsigned long fallback)
{
    const char* v = std::getenv(name);
    if (!v || !*v)
        return fallback;
    if (std::strspn(v, "0123456789") != std::strlen(v) || std::strlen(v) > 18) {
        ADD_FAILURE() << name << "=" << v << " is not a plain count of digits";
        return 0;
    }
    return std::strtoul(v, nullptr, 10);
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

bool sameEvent(const Event& a, const Event& b)
{
    return a.kind == b.kind && a.a == b.a && a.b == b.b;
}

// The streams written here by hand, and the fuzzer's corpus, mean what they
// say only if the two directions agree.
TEST(EventBytes, EveryPairOfBytesEncodesBackToTheEventItDecodesTo)
{
    for (int kind = 0; kind < 256; ++kind)
        for (int value = 0; value < 256; ++value) {
            const Event e = decodeEvent(static_cast<std::uint8_t>(kind), static_cast<std::uint8_t>(value));
            const std::array<std::uint8_t, 2> bytes = encodeEvent(e);
            const Event back = decodeEvent(bytes[0], bytes[1]);
            ASSERT_TRUE(sameEvent(back, e))
                << "bytes " << kind << ", " << value << " decode to " << describe(e) << ", which encodes to "
                << int(bytes[0]) << ", " << int(bytes[1]) << ": " << describe(back);
        }
}

TEST(EventBytes, AnEventNoBytesDecodeToIsRefused)
{
    const Event refused[] = {{Event::MENU, 7, 0},
                             {Event::ROOT_MENU, 6, 0},
                             {Event::RESHAPE, 800, 600},
                             {Event::KEY, 256, 0},
                             {Event::KEY, -1, 0}};
    for (const Event& e : refused)
        EXPECT_THROW(encodeEvent(e), std::invalid_argument) << describe(e);
}

TEST(RandomEvents, EveryEventLeavesTheGameSound)
{
    const unsigned long seed = envOr("SONAR_SEED", 20261216);
    const unsigned long events = envOr("SONAR_EVENTS", 100000);
    if (HasFailure())
        return;
    std::printf("random events: seed %lu, %lu events (SONAR_SEED, SONAR_EVENTS to change)\n", seed, events);

    // Random walks seldom get far, so now and then a maze is chosen and walked
    // to its goal; the events that follow start from there.
    std::vector<std::uint8_t> toGoal[2];
    const auto add = [](std::vector<std::uint8_t>& bytes, const Event& e) {
        const std::array<std::uint8_t, 2> pair = encodeEvent(e);
        bytes.insert(bytes.end(), pair.begin(), pair.end());
    };
    const std::array<std::uint8_t, 2> idle = encodeEvent(Event{Event::IDLE, 0, 0});
    for (int maze = 0; maze < 2; ++maze) {
        add(toGoal[maze], Event{Event::MENU, MAZE_TABLES[maze].menuValue, 0});
        for (char c : searchMaze(maze + 1).routeToGoal)
            add(toGoal[maze], Event{Event::KEY, c, 0});
    }
    std::mt19937 random(static_cast<std::mt19937::result_type>(seed));
    std::vector<std::uint8_t> bytes;
    bytes.reserve(events * 2);
    while (bytes.size() < events * 2) {
        if (random() % 1000 < 2) {
            const std::vector<std::uint8_t>& walk = toGoal[random() % 2];
            bytes.insert(bytes.end(), walk.begin(), walk.begin() + std::min(walk.size(), events * 2 - bytes.size()));
        } else if (random() % 100 < 3) { // now and then a long quiet spell, so pings grow large and end
            for (unsigned run = 50 + random() % 650; run > 0 && bytes.size() < events * 2; --run) {
                bytes.insert(bytes.end(), idle.begin(), idle.end());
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
    // A stream that never gets there tests nothing there. At the default
    // 100,000 events the seed gives 52, 28,475 and 19,006; the floors are a
    // fraction of that, in proportion to the events, for any seed.
    if (failedAt < 0) {
        EXPECT_GE(player.pingsEnded, static_cast<long>(events / 5000)) << "too few pings ran to their end";
        EXPECT_GE(player.fullStores, static_cast<long>(events / 20)) << "too few events met a full echo store";
        EXPECT_GE(player.goalsReached, static_cast<long>(events / 20)) << "too few events ran with the goal reached";
        return;
    }
    bytes.resize(static_cast<size_t>(failedAt + 1) * 2);
    const std::vector<std::uint8_t> shortest = shrink(bytes);
    std::string replay;
    for (size_t i = 0; i + 1 < shortest.size(); i += 2)
        replay += "  " + describe(decodeEvent(shortest[i], shortest[i + 1])) + "\n";
    ADD_FAILURE() << "seed " << seed << ": event " << failedAt << " broke the game: " << violation << "\n"
                  << "a shortest failing sequence, " << shortest.size() / 2 << " events:\n"
                  << replay;
}

} // namespace
