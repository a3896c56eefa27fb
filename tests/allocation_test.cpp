// Nothing is allocated while the game runs: every frame, ping, move and maze
// switch works in the program's fixed arrays.
#include "game_fixture.h"
#include "sonar/sonar.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<long> allocations{0};

} // namespace

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's own hook, called on every malloc and operator new.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*, size_t),
                                                         void (*onFree)(const volatile void*));

namespace {
void countMalloc(const volatile void*, size_t)
{
    ++allocations;
}
void ignoreFree(const volatile void*)
{
}
const bool hooked = __sanitizer_install_malloc_and_free_hooks(countMalloc, ignoreFree) != 0;
} // namespace
#else
// Without the sanitizer's hooks, count what goes through operator new.
void* operator new(std::size_t size)
{
    ++allocations;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
namespace {
const bool hooked = true;
} // namespace
#endif

namespace {

void playAWhile()
{
    winReshapeFcn(640, 480);
    for (unsigned char c : {'d', 'd', 's', 'x', 'w', 'a'}) {
        key(c, 0, 0);
        drawMap();
    }
    key(' ', 0, 0);
    for (int step = 0; step < 600; ++step) {
        fake::deliverIdle();
        drawMap();
        if (step % 50 == 0)
            key("wasd"[step / 50 % 4], 0, 0);
    }
    mapSubMenu(2);
    drawMap();
    key(' ', 0, 0);
    for (int step = 0; step < 300; ++step) {
        fake::deliverIdle();
        drawMap();
    }
    mapSubMenu(1);
    winReshapeFcn(800, 600);
    mainMenu(0);
    drawMap();
}

TEST(Allocation, NoneAfterStartUp)
{
    ASSERT_TRUE(hooked);
    resetGame();
    fake::recording = false; // the fake's own record would allocate
    char name[] = "sonar-maze";
    char* argv[] = {name, nullptr};
    sonarMazeMain(1, argv);

    const long before = allocations.load();
    playAWhile();
    const long during = allocations.load() - before;
    EXPECT_EQ(during, 0);

    volatile int* probe = new int(7); // the counter does see allocations
    EXPECT_GT(allocations.load(), before + during);
    delete probe;
}

} // namespace
