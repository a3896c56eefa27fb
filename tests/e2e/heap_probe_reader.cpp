// The live heap bytes that tests/hooks/heap_probe.cpp, preloaded into the
// game, publishes into a shared word.
#include "x_session.h"
#include "x_session_internal.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <stdexcept>

// Must run before the game starts, because startGame passes heapProbePath_ to the game in its
// environment.
void GameSession::openHeapProbe()
{
    heapProbePath_ = session::temporaryPath("sonar-heap-XXXXXX");
    const int fd = open(heapProbePath_.c_str(), O_RDWR);
    if (fd < 0)
        throw std::runtime_error("cannot open the heap probe's file " + heapProbePath_);
    void* shared = MAP_FAILED;
    // A new temporary file is empty, and reading a mapping beyond the end of its file raises
    // SIGBUS, so it is first grown to the eight bytes of one counter.
    if (ftruncate(fd, sizeof(std::int64_t)) == 0)
        shared = mmap(nullptr, sizeof(std::int64_t), PROT_READ, MAP_SHARED, fd, 0);
    // The mapping stays valid after its descriptor is closed.
    close(fd);
    if (shared == MAP_FAILED)
        throw std::runtime_error("cannot map the heap probe's file");
    heapBytes_ = static_cast<const std::int64_t*>(shared);
}

void GameSession::closeHeapProbe()
{
    if (heapBytes_)
        munmap(const_cast<std::int64_t*>(heapBytes_), sizeof(std::int64_t));
    heapBytes_ = nullptr;
    if (!heapProbePath_.empty())
        unlink(heapProbePath_.c_str());
    heapProbePath_.clear();
}

long long GameSession::liveHeapBytes() const
{
    // Without a mapped probe the answer is -1, which callers must tell apart from a byte count.
    if (!heapBytes_)
        return -1;
    session::pause(100); // the probe publishes every 20 ms
    return __atomic_load_n(heapBytes_, __ATOMIC_ACQUIRE);
}
