// Races on purpose. The tsan build runs it to prove that the thread checker is really there
// and stops the process at its first report: a clean run of the suite means nothing if the
// binaries were built without it or if its reports only print and let the tests go on.

#include <cstdio>
#include <thread>

namespace {
int shared = 0; // written by both threads below, with nothing ordering the writes
}

int main() {
    std::thread first([] { shared = shared + 1; });
    std::thread second([] { shared = shared + 2; });
    first.join();
    second.join();
    // Only reached when the checker let the race pass.
    std::printf("the race went unreported (%d)\n", shared);
    return 0;
}
