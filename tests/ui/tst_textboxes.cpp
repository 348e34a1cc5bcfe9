#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QtTest>
#include <limits>
#include <memory>

#include "testSupport.h"
#include "ui/Form1.h"
#include "ui/Form2.h"
#include "ui/Form3.h"

using namespace trigtest;
using namespace trigtest::test;

// What a student types or pastes is never cut, in any window.
class TestTextBoxes : public QObject {
    Q_OBJECT

private slots:
    void holdAnyLength_data();
    void holdAnyLength();
};

void TestTextBoxes::holdAnyLength_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("pastedInto");
    QTest::newRow("login") << "Form1"
                           << "txt1";
    QTest::newRow("registration") << "Form2"
                                  << "t3";
    QTest::newRow("test") << "Form3"
                          << "Text2";
}

void TestTextBoxes::holdAnyLength() {
    QFETCH(QString, window);
    QFETCH(QString, pastedInto);
    TestEnvironment env;
    std::unique_ptr<QWidget> form;
    if (window == "Form1") form = std::make_unique<Form1>(env.context());
    if (window == "Form2") form = std::make_unique<Form2>(env.context());
    if (window == "Form3") form = std::make_unique<Form3>(env.context(), env.startAttempt(), "petrov");
    QVERIFY(form);
    form->show();

    const QList<QLineEdit*> boxes = form->findChildren<QLineEdit*>();
    QVERIFY(!boxes.isEmpty());
    for (QLineEdit* box : boxes)
        QVERIFY2(box->maxLength() == std::numeric_limits<int>::max(), qPrintable(box->objectName()));

    // Past Qt's own limit of 32767.
    const QString longText(40000, QChar(u'ж'));
    QGuiApplication::clipboard()->setText(longText);
    QLineEdit* box = form->findChild<QLineEdit*>(pastedInto);
    QVERIFY(box);
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(box->text().size(), longText.size());
    QCOMPARE(box->text(), longText);
}

QTEST_MAIN(TestTextBoxes)
#include "tst_textboxes.moc"
