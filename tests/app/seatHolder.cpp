// A copy of the program that takes the seat and then dies without letting it go, as a copy
// killed by a power cut or the task manager does.
#include <QCoreApplication>
#include <QLockFile>
#include <QStringList>
#include <cstdio>

#include "support/testSystem.h"

int main(int argc, char** argv) {
    const QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2) return 2;
    QLockFile lock(arguments.at(1));
    lock.setStaleLockTime(0);
    if (!lock.tryLock(0)) return 3;
    std::fflush(stdout);
    trigtest::test::dieAtOnce();
}
