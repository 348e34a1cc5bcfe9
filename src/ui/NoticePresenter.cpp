#include "ui/NoticePresenter.h"

#include <QLabel>
#include <QMessageBox>

namespace trigtest {

std::unique_ptr<QMessageBox> noticeBox(const Notice& notice, QWidget* parent) {
    const auto buttons = notice.buttons == Notice::Buttons::OkCancel
                             ? QMessageBox::Ok | QMessageBox::Cancel
                             : QMessageBox::StandardButtons(QMessageBox::Ok);
    const QMessageBox::Icon icon =
        notice.icon == Notice::Icon::Information ? QMessageBox::Information : QMessageBox::Warning;
    auto box = std::make_unique<QMessageBox>(icon, QString::fromStdString(notice.title),
                                             QString::fromStdString(notice.text), buttons, parent);
    box->setDefaultButton(QMessageBox::Ok);
    if (!notice.spoken.empty()) {
        const QString spoken = QString::fromStdString(notice.spoken);
        // Readers present an alert by the text of its label and then the box's description:
        // the spoken form goes in one of them, or it is heard twice.
        if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
            label->setAccessibleName(spoken);
        else
            box->setAccessibleDescription(spoken);
    }
    return box;
}

void MessageBoxPresenter::present(const Notice& notice, QWidget* parent) {
    noticeBox(notice, parent)->exec();
}

}  // namespace trigtest
