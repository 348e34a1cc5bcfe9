// A copy of the program that takes the seat and then dies without letting it go, as a copy
// killed by a power cut or the task manager does.
#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

#include "app/seatLock.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#endif

int main(int argc, char** argv) {
    const QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2) return 2;
    const trigtest::SeatClaim seat = trigtest::claimSeat(arguments.at(1));
    if (!seat.lock) return 3;
    std::fflush(stdout);
#ifdef _WIN32
    // As the task manager ends a program: no destructor runs. 137 tells it from a normal end.
    TerminateProcess(GetCurrentProcess(), 137);
#else
    std::raise(SIGKILL);
#endif
    return 4;
}
