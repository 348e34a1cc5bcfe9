#include <QApplication>
#include <QCoreApplication>
#include <QStringList>

#include "app/startOptions.h"
#include "app/terminalStart.h"
#include "app/windowStart.h"

int main(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    // Exports and help run over ssh and from scheduled jobs: no display, so no QApplication.
    if (!trigtest::needsWindows(trigtest::StartOptionsParser().preliminaryMode(arguments))) {
        QCoreApplication app(argc, argv);
        return trigtest::runWithoutWindows(app);
    }
    QApplication app(argc, argv);
    return trigtest::runWithWindows(app);
}
