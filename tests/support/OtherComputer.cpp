// Makes the process it is loaded into (LD_PRELOAD) another computer for the database files it
// shares with the rest of this one: its maps of a write-ahead log's index ("<file>-shm") are
// its own, as memory is on two computers, while the files' contents and their locks stay
// shared, as on a network share whose byte-range locks work. What one program writes into
// such an index, no other program sees.
#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>
#include <cstdio>
#include <cstring>

namespace {

bool indexOfALog(int fd)
{
    char link[64];
    char target[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, target, sizeof target - 1);
    return n > 4 && std::memcmp(target + n - 4, "-shm", 4) == 0;
}

using MapFunction = void* (*)(void*, size_t, int, int, int, off_t);

}   // namespace

extern "C" void* mmap(void* address, size_t length, int protection, int flags, int fd, off_t offset)
{
    static const auto system = reinterpret_cast<MapFunction>(dlsym(RTLD_NEXT, "mmap"));
    if (fd >= 0 && (flags & MAP_SHARED) && indexOfALog(fd)) flags = (flags & ~MAP_SHARED) | MAP_PRIVATE;
    return system(address, length, protection, flags, fd, offset);
}

extern "C" void* mmap64(void* address, size_t length, int protection, int flags, int fd, off_t offset)
{
    return mmap(address, length, protection, flags, fd, offset);
}
