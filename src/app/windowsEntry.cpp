#include <QApplication>

#include "app/windowStart.h"

// The only name the windows' module exports: the program calls it with its own arguments.
#if defined(_WIN32)
#define TRIGTEST_MODULE_EXPORT __declspec(dllexport)
#else
#define TRIGTEST_MODULE_EXPORT __attribute__((visibility("default")))
#endif

extern "C" TRIGTEST_MODULE_EXPORT int trigtestRunWindows(int* argc, char** argv) {
    QApplication app(*argc, argv);
    return trigtest::runWithWindows(app);
}
