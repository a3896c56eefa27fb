// Preloaded into the game by the memory soak. Resident memory moves in steps
// of its own (malloc reuses holes, Mesa grows its pools), so a leak of a few
// hundred bytes a frame hides in it; the bytes malloc holds live do not.
// A thread of ours publishes them, since the game has no way to say them.
#include <fcntl.h>
#include <malloc.h>
#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace {

std::int64_t* published = nullptr;

void* publishLiveBytes(void*)
{
    for (;;) {
        const struct mallinfo2 info = mallinfo2();
        __atomic_store_n(published, static_cast<std::int64_t>(info.uordblks + info.hblkhd), __ATOMIC_RELEASE);
        usleep(20000);
    }
    return nullptr;
}

__attribute__((constructor)) void startHeapProbe()
{
    const char* path = std::getenv("SONAR_HEAP_PROBE");
    if (!path)
        return;
    const int fd = open(path, O_RDWR);
    if (fd < 0)
        return;
    void* shared = mmap(nullptr, sizeof *published, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    if (shared == MAP_FAILED)
        return;
    published = static_cast<std::int64_t*>(shared);
    pthread_t thread;
    if (pthread_create(&thread, nullptr, publishLiveBytes, nullptr) == 0)
        pthread_detach(thread);
}

} // namespace
