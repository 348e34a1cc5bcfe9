/*
 * Three small modal dialogs ask for a class to assign, rename or remove, and hand back only what
 * was entered; the classes themselves are not touched here. Each constructor builds a form from
 * the list it is given, adds a note on what the action does to the students, and ends with a pair
 * of buttons. The functions at the end run a dialog on the stack and read its getters only after
 * it is accepted, so a cancel never looks like an empty name.
 */
#include "ui/classDialogs.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "store/classList.h"

namespace trigtest {

namespace {

// Makes the class list for all three dialogs. With editable false the box has no line edit
// (lineEdit() returns null), so the length limit must stay inside the branch.
QComboBox* classBox(const QStringList& classes, bool editable, QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->setEditable(editable);
    box->addItems(classes);
    if (editable) {
        // Pressing Enter in the field would otherwise add the typed text to the list as if it were
        // a class in use.
        box->setInsertPolicy(QComboBox::NoInsert);
        // The field takes 8 UTF-16 units more than the name limit, counted before the getter trims
        // the text, so it does not enforce the limit by itself.
        box->lineEdit()->setMaxLength(static_cast<int>(classNameMaxCharacters) + 8);
    }
    return box;
}

// The buttons keep their standard Ok and Cancel roles whatever they are called, and these two
// connections are what ends exec() with Accepted or Rejected.
QDialogButtonBox* okCancel(QDialog* dialog, const QString& ok) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(ok);
    buttons->button(QDialogButtonBox::Ok)->setAccessibleName(ok);
    buttons->button(QDialogButtonBox::Cancel)->setText("Отмена");
    buttons->button(QDialogButtonBox::Cancel)->setAccessibleName("Отмена");
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

QLabel* note(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    // Without wrapping, the whole sentence on one line would set the dialog's least width.
    label->setWordWrap(true);
    label->setAccessibleName(text);
    return label;
}

}  // namespace

ClassChoiceDialog::ClassChoiceDialog(const QStringList& classes, int students, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle("В класс");
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_class = classBox(classes, true, this);
    m_class->setObjectName("className");
    // Filling the box has made the first class current; unless the text is cleared, pressing the
    // button at once would move the students there.
    m_class->setCurrentText({});
    m_class->setAccessibleName("Класс");
    m_class->setAccessibleDescription("Выберите класс из списка или введите новое имя, например 7А");
    form->addRow(QString("&Класс для выбранных учеников (%1):").arg(students), m_class);
    layout->addLayout(form);
    layout->addWidget(note("Пустое поле убирает выбранных учеников из их класса.", this));
    layout->addWidget(okCancel(this, "Перевести"));
}

// Spaces alone count as an empty name, and " 7А " is returned as "7А".
QString ClassChoiceDialog::className() const { return m_class->currentText().trimmed(); }

ClassRenameDialog::ClassRenameDialog(const QStringList& classes, QWidget* parent) : QDialog(parent) {
    setWindowTitle("Переименовать класс");
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_from = classBox(classes, false, this);
    m_from->setObjectName("renamedClass");
    m_from->setAccessibleName("Класс");
    m_to = new QLineEdit(this);
    m_to->setObjectName("newClassName");
    m_to->setAccessibleName("Новое имя класса");
    m_to->setMaxLength(static_cast<int>(classNameMaxCharacters) + 8);
    form->addRow("&Класс:", m_from);
    form->addRow("&Новое имя:", m_to);
    layout->addLayout(form);
    layout->addWidget(note("Если такой класс уже есть, ученики двух классов окажутся в одном.", this));
    layout->addWidget(okCancel(this, "Переименовать"));
}

// Returned exactly as listed, so that it still matches the stored name; only the newly typed name
// is trimmed.
QString ClassRenameDialog::from() const { return m_from->currentText(); }
QString ClassRenameDialog::to() const { return m_to->text().trimmed(); }

ClassRemoveDialog::ClassRemoveDialog(const QStringList& classes, QWidget* parent) : QDialog(parent) {
    setWindowTitle("Удалить класс");
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_class = classBox(classes, false, this);
    m_class->setObjectName("removedClass");
    m_class->setAccessibleName("Класс");
    form->addRow("&Класс:", m_class);
    layout->addLayout(form);
    layout->addWidget(note("Ученики этого класса останутся без класса; их результаты не изменятся.", this));
    layout->addWidget(okCancel(this, "Удалить"));
}

QString ClassRemoveDialog::className() const { return m_class->currentText(); }

// Three outcomes must stay apart: nullopt for a cancel, an empty string to take the students out
// of their class, and a name to move them.
std::optional<QString> askClassWithDialog(QWidget* parent, const QStringList& classes, int students) {
    ClassChoiceDialog dialog(classes, students, parent);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.className();
}

// The pair holds the old name first, then the new one; both are QString, so swapping them would
// still compile.
std::optional<std::pair<QString, QString>> askClassRenameWithDialog(QWidget* parent,
                                                                    const QStringList& classes) {
    ClassRenameDialog dialog(classes, parent);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return std::make_pair(dialog.from(), dialog.to());
}

std::optional<QString> askClassRemovalWithDialog(QWidget* parent, const QStringList& classes) {
    ClassRemoveDialog dialog(classes, parent);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.className();
}

}  // namespace trigtest
