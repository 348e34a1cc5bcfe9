#include <QApplication>
#include <QMessageBox>
#include <memory>

#include "store/RecordStore.h"
#include "store/StoreError.h"
#include "store/storeDirectory.h"
#include "ui/NoticePresenter.h"
#include "ui/Program.h"
#include "ui/appearance.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("trigtest");
    QGuiApplication::setDesktopFileName("trigtest");
    trigtest::setUpAppearance(app);

    std::unique_ptr<trigtest::RecordStore> store;
    try {
        store = std::make_unique<trigtest::RecordStore>(trigtest::defaultStoreDirectory());
    } catch (const trigtest::StoreError& error) {
        QMessageBox::warning(nullptr, "Ошибка запуска",
                             QString("Не удалось открыть папку с файлами программы.\n%1").arg(error.what()));
        return 1;
    }

    trigtest::MessageBoxPresenter presenter;
    trigtest::AppContext context;
    context.store = store.get();
    context.presenter = &presenter;
    trigtest::Program program(context);
    program.start();
    return app.exec();
}
