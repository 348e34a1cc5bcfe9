#pragma once

#include <QList>
#include <QString>

class QWidget;

namespace trigtest {

struct PlotRequest;
struct Variant;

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
void nameTestSheet(QWidget* window, int variantNumber, const Variant& variant);

// The plot area's description: what was drawn last, and how the axes are marked.
QString plotDescription(const QList<PlotRequest>& requests);

}  // namespace trigtest
