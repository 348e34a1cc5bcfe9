#include <QApplication>
#include <QCoreApplication>
#include <QStringList>

#include "app/console.h"
#include "app/startOptions.h"
#include "app/terminalStart.h"
#include "app/windowStart.h"

int main(int argc, char** argv) {
    const QStringList arguments = trigtest::commandLineArguments(argc, argv);
    // Exports and help run over ssh and from scheduled jobs: no display, so no QApplication.
    if (!trigtest::needsWindows(trigtest::StartOptionsParser().preliminaryMode(arguments))) {
        trigtest::useParentConsole();
        QCoreApplication app(argc, argv);
        return trigtest::runWithoutWindows(app);
    }
    QApplication app(argc, argv);
    return trigtest::runWithWindows(app);
}
