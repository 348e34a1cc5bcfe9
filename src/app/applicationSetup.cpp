/*
 * Sets process-wide Qt state: the application's name and version, and the translator for Qt's own
 * texts.
 */
#include "app/applicationSetup.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace trigtest {

void nameApplication() {
    QCoreApplication::setApplicationName("trigtest");
    QCoreApplication::setApplicationVersion(TRIGTEST_VERSION);
}

bool loadQtTranslation(QCoreApplication& app) {
    // The app owns the translator, which has to outlive its installation; a failed load deletes
    // it.
    auto* translator = new QTranslator(&app);
    if (!translator->load("qtbase_ru", QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

}  // namespace trigtest
