#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <utility>

class QComboBox;
class QLineEdit;

namespace trigtest {

// "В класс…": the class for the students chosen in a table, one of those in use or a new
// name typed; an empty name takes them out of their class.
class ClassChoiceDialog : public QDialog {
public:
    ClassChoiceDialog(const QStringList& classes, int students, QWidget* parent = nullptr);
    QString className() const;

private:
    QComboBox* m_class;
};

// Renames a class in use: its students go to the new name (one in use merges the two).
class ClassRenameDialog : public QDialog {
public:
    ClassRenameDialog(const QStringList& classes, QWidget* parent = nullptr);
    QString from() const;
    QString to() const;

private:
    QComboBox* m_from;
    QLineEdit* m_to;
};

// Removes a class in use: its students are left in no class.
class ClassRemoveDialog : public QDialog {
public:
    ClassRemoveDialog(const QStringList& classes, QWidget* parent = nullptr);
    QString className() const;

private:
    QComboBox* m_class;
};

// Each returns nullopt when the teacher cancels.
using ClassChoiceAsker =
    std::function<std::optional<QString>(QWidget* parent, const QStringList& classes, int students)>;
using ClassRenameAsker =
    std::function<std::optional<std::pair<QString, QString>>(QWidget* parent, const QStringList& classes)>;
using ClassRemoveAsker = std::function<std::optional<QString>(QWidget* parent, const QStringList& classes)>;

std::optional<QString> askClassWithDialog(QWidget* parent, const QStringList& classes, int students);
std::optional<std::pair<QString, QString>> askClassRenameWithDialog(QWidget* parent,
                                                                    const QStringList& classes);
std::optional<QString> askClassRemovalWithDialog(QWidget* parent, const QStringList& classes);

}  // namespace trigtest
