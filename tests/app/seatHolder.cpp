// A copy of the program that takes the seat and then dies without letting it go, as a copy
// killed by a power cut or the task manager does.
#include <QLockFile>
#include <QString>
#include <csignal>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    QLockFile lock(QString::fromLocal8Bit(argv[1]));
    lock.setStaleLockTime(0);
    if (!lock.tryLock(0)) return 3;
    std::fflush(stdout);
    std::raise(SIGKILL);
    return 4;
}
