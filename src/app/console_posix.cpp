#include "app/console.h"

#include <QString>

namespace trigtest {

QStringList commandLineArguments(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

void useParentConsole() {}

}  // namespace trigtest
