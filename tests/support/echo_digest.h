// One number for the echo store's contents, computed alike by the desktop's
// test hook and by the page's (tests/web), so the two can be compared per frame.
#pragma once

#include "sonar/sonar.h"

#include <cstdint>
#include <cstring>

// FNV-1a over each echo's x, y and brightness bits, in order.
inline unsigned long echoDigest(const SonarPoint* echoes, int count)
{
    std::uint32_t hash = 2166136261u;
    for (int i = 0; i < count; ++i) {
        std::uint32_t words[3];
        std::memcpy(&words[0], &echoes[i].x, 4);
        std::memcpy(&words[1], &echoes[i].y, 4);
        std::memcpy(&words[2], &echoes[i].brightness, 4);
        for (std::uint32_t word : words)
            for (int byte = 0; byte < 4; ++byte)
                hash = (hash ^ ((word >> (8 * byte)) & 255u)) * 16777619u;
    }
    return hash;
}
