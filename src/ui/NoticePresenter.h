#pragma once

#include <memory>

#include "common/Notice.h"

class QMessageBox;
class QWidget;

namespace trigtest {

// Shows a Notice and returns once the student has closed it. Windows get one passed in,
// so tests record notices instead of waiting on a modal box.
class NoticePresenter {
public:
    virtual ~NoticePresenter() = default;
    virtual void present(const Notice& notice, QWidget* parent) = 0;
};

// The box the program's presenter shows for a notice, not yet open.
std::unique_ptr<QMessageBox> noticeBox(const Notice& notice, QWidget* parent);

// The program's presenter: a QMessageBox with the notice's icon.
class MessageBoxPresenter : public NoticePresenter {
public:
    void present(const Notice& notice, QWidget* parent) override;
};

}  // namespace trigtest
