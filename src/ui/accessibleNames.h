#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

namespace trigtest {

struct PlotRequest;
struct DrawnVariant;

// What a screen reader says for each control. Nothing here changes what a sighted student
// sees: the windows keep their captions, places and fonts, and these only add accessible
// names, descriptions and label relations. Controls are found by their objectName.
void nameLoginWindow(QWidget* window);
void nameRegistrationWindow(QWidget* window);
void nameMenuWindow(QWidget* window);
// The test window's fixed controls; also keeps the plot area's description and the graded
// marker's name current from then on.
void nameTestWindow(QWidget* window);
// The sheet's boxes after the variant that now fills them.
void nameTestSheet(QWidget* window, const DrawnVariant& drawn);

// The plot area's description: what was drawn last, and how the axes are marked.
QString plotDescription(const QList<PlotRequest>& requests);

// The variant and its function as speech should say them; the plot area, where the test
// window opens, begins its description with it.
QString taskDescription(const DrawnVariant& drawn);

// Status lines as a reader should say them: the painted capitals and double blanks of
// "ВХОД  НЕ  ВЫПОЛНЕН" become a sentence, one per non-empty line.
QString spokenStatusLines(const QStringList& lines);

// The grade history's lines (a heading, then one grade a line) as one sentence.
QString spokenGrades(const QStringList& lines);

// What a registration field's mark tells a reader: why the field was refused, or nothing.
QString spokenMark(const QString& mark, const QString& field, bool isLogin);

}  // namespace trigtest
