#pragma once

#include <QDate>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "lab/ResultsStore.h"
#include "report/exportReport.h"
#include "store/RecordStore.h"
#include "ui/NoticePresenter.h"
#include "ui/classDialogs.h"
#include "ui/exportDialog.h"
#include "ui/reportPages.h"
#include "ui/teacherPasswords.h"
#include "ui/teacherView.h"

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPagedPaintDevice;
class QPrinter;
class QPushButton;
class QTabWidget;
class QTableView;

namespace trigtest {

class AttemptsChart;
class BackgroundStep;
class BarChart;
class TeacherTableModel;

// The teacher's window "Результаты тестирования": the results of a period in a sortable table
// with a search, and when asked the attempts begun and never finished among them; the summary
// and the item analysis, charts of the grades, of each question's share right and of one
// student's attempts, and buttons that save the tables and print or save the report as PDF. It
// only reads the store, on the store's worker (a folder under the shared lock: nothing written
// there, so a store the teacher may only read is enough). On a school server it asks the
// teacher's password when libpq finds none, and lets the teacher set a student's new password.
class TeacherWindow : public QWidget {
public:
    enum class Span { Today, Week, Month, All, Chosen };

    TeacherWindow(ResultsStore& store, NoticePresenter& presenter, QDate today = QDate::currentDate(),
                  QWidget* parent = nullptr);
    // The store folder's results.
    TeacherWindow(RecordStore& store, NoticePresenter& presenter, QDate today = QDate::currentDate(),
                  QWidget* parent = nullptr);
    ~TeacherWindow() override;

    // Test seams: where the tables and the PDF go instead of asking in a dialog, and the
    // passwords asked.
    void setTableChooser(SaveFileChooser chooser) { m_chooseTable = std::move(chooser); }
    void setPdfChooser(SaveFileChooser chooser) { m_choosePdf = std::move(chooser); }
    void setTeacherPasswordAsker(TeacherPasswordAsker asker) { m_askTeacherPassword = std::move(asker); }
    void setStudentPasswordAsker(StudentPasswordAsker asker) { m_askStudentPassword = std::move(asker); }
    void setClassAskers(ClassChoiceAsker choice, ClassRenameAsker rename, ClassRemoveAsker remove) {
        m_askClass = std::move(choice);
        m_askClassRename = std::move(rename);
        m_askClassRemoval = std::move(remove);
    }

    // The class every tab and chart shows; nullopt for all classes.
    std::optional<std::string> shownClass() const;

    // Reads the store again (on the store's worker) and shows what it holds now.
    void reload();
    Period period() const;
    // Shows the given period (the command line's --from and --to) as the chosen one; an open
    // start is the first result ever, an open end today's last minute.
    void setPeriod(const Period& period);
    // Whether everything asked for is on screen: no read, count, sort or search is running.
    bool isSettled() const;

    // The report that "Печать…" and "В PDF…" produce, on a printer or a PDF writer.
    void printReport(QPagedPaintDevice& device) const;
    // Writes the report as PDF, never into the store; the Russian reason on failure.
    std::optional<QString> writePdf(const QString& path) const;

    const TeacherView* view() const { return m_view.get(); }

private:
    struct Loaded;
    static Loaded loadedFrom(ResultsRead read);
    TeacherWindow(std::unique_ptr<ResultsStore> owned, ResultsStore* store, NoticePresenter& presenter, QDate today,
                  QWidget* parent);
    void take(const Loaded& loaded);
    void askTeacherPassword(const QString& reason);
    void askStudentPassword();
    void askClassForChosen();
    void askClassRename();
    void askClassRemoval();
    void changeClasses(std::function<ClassChange(ResultsStore&)> change, QString title, QString shownAfter);
    void fillClassFilter();
    QStringList chosenLogins() const;
    QString journalCaption() const;
    void buildControls();
    void nameControls();
    void recount();
    void display(std::shared_ptr<TeacherView> view);
    void showQuestionChart();
    void showStudent(const QString& login);
    void saveTable(Report report);
    void saveShownTable(Report report, const QString& title, const QString& path);
    // What a save or a print takes, in words: "что показано: …" or "весь период: …".
    QString chosenScope(Report report) const;
    // Why the period chosen cannot be shown (it ends before it starts); empty when it can.
    QString periodProblem() const;
    void askToPrint();
    void askForPdf();
    ReportContent reportContent() const;
    static std::optional<QString> pdfProblem(const QString& path, const SaveResult& saved);
    QString periodText() const;

    std::unique_ptr<ResultsStore> m_ownStore;
    ResultsStore& m_store;
    NoticePresenter& m_presenter;
    QDate m_today;
    SaveFileChooser m_chooseTable;
    SaveFileChooser m_choosePdf;
    TeacherPasswordAsker m_askTeacherPassword;
    StudentPasswordAsker m_askStudentPassword;
    ClassChoiceAsker m_askClass;
    ClassRenameAsker m_askClassRename;
    ClassRemoveAsker m_askClassRemoval;

    std::shared_ptr<const ReportSnapshot> m_snapshot;
    std::shared_ptr<TeacherView> m_view;
    QString m_loadError;
    bool m_loading = false;
    bool m_counting = false;

    BackgroundStep* m_load = nullptr;
    BackgroundStep* m_count = nullptr;
    BackgroundStep* m_save = nullptr;
    BackgroundStep* m_change = nullptr;

    QComboBox* m_span = nullptr;
    QDateTimeEdit* m_from = nullptr;
    QDateTimeEdit* m_to = nullptr;
    QCheckBox* m_unfinished = nullptr;
    QCheckBox* m_onlyShown = nullptr;
    QLineEdit* m_search = nullptr;
    QTabWidget* m_tabs = nullptr;
    QTableView* m_resultsTable = nullptr;
    QTableView* m_summaryTable = nullptr;
    QTableView* m_itemsTable = nullptr;
    QTableView* m_journalTable = nullptr;
    QComboBox* m_class = nullptr;
    QPushButton* m_toClass = nullptr;
    QPushButton* m_classes = nullptr;
    QLabel* m_statistics = nullptr;
    QLabel* m_alphaWarning = nullptr;
    QLabel* m_journalCaption = nullptr;
    TeacherTableModel* m_journal = nullptr;
    // The class to show once the store is read again (a class just renamed).
    std::optional<QString> m_classAfterReload;
    bool m_changingClasses = false;
    TeacherTableModel* m_results = nullptr;
    TeacherTableModel* m_summary = nullptr;
    TeacherTableModel* m_items = nullptr;
    QComboBox* m_variant = nullptr;
    BarChart* m_gradeChart = nullptr;
    BarChart* m_questionChart = nullptr;
    AttemptsChart* m_studentChart = nullptr;
    QLabel* m_status = nullptr;
    QPushButton* m_setPassword = nullptr;
    QString m_student;
};

// The file dialog for the PDF report.
QString choosePdfWithDialog(const QString& title, const QString& suggestedPath);

}  // namespace trigtest
