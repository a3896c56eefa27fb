// libFuzzer: any byte stream, read as events, leaves the game sound.
#include "support/event_stream.h"

#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string violation;
    const long at = playBytes(data, size, &violation);
    if (at >= 0) {
        std::fprintf(stderr, "event %ld broke the game: %s\n", at, violation.c_str());
        std::abort();
    }
    return 0;
}
