#include "ui/NoticePresenter.h"

#include <QMessageBox>

namespace trigtest {

void MessageBoxPresenter::present(const Notice& notice, QWidget* parent) {
    const auto buttons = notice.buttons == Notice::Buttons::OkCancel
                             ? QMessageBox::Ok | QMessageBox::Cancel
                             : QMessageBox::StandardButtons(QMessageBox::Ok);
    QMessageBox box(QMessageBox::Warning, QString::fromStdString(notice.title),
                    QString::fromStdString(notice.text), buttons, parent);
    box.setDefaultButton(QMessageBox::Ok);
    box.exec();
}

}  // namespace trigtest
