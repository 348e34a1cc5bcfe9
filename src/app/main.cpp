#include <QCoreApplication>
#include <QStringList>
#include <string>

#include "app/console.h"
#include "app/startOptions.h"
#include "app/terminalStart.h"
#include "app/windowsModule.h"

int main(int argc, char** argv) {
    const QStringList arguments = trigtest::commandLineArguments(argc, argv);
    // Exports and help run over ssh and from scheduled jobs: no display, so no QApplication,
    // and the windows' module is never loaded.
    if (!trigtest::needsWindows(trigtest::StartOptionsParser().preliminaryMode(arguments))) {
        trigtest::useParentConsole();
        QCoreApplication app(argc, argv);
        return trigtest::runWithoutWindows(app);
    }
    std::string error;
    const trigtest::WindowsEntry runWindows = trigtest::loadWindowsModule(error);
    if (runWindows == nullptr) {
        trigtest::useParentConsole();
        trigtest::reportStartFailure(error);
        return 1;
    }
    return runWindows(&argc, argv);
}
