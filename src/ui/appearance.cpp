#include "ui/appearance.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>

#include "ui/artwork.h"
#include "ui/controls.h"

namespace trigtest {

void setUpFonts() {
    QFont::insertSubstitutions("MS Sans Serif", {"Liberation Sans", "Nimbus Sans"});
    QFont::insertSubstitutions("Arial", {"Liberation Sans", "Nimbus Sans"});
    // The labels that use it ask for heavy weight themselves; Nimbus Sans has a true bold.
    QFont::insertSubstitutions("Arial Black", {"Nimbus Sans", "Liberation Sans"});
    QFont::insertSubstitution("Monotype Corsiva", "Z003");
}

QList<QFont> windowFonts() {
    const QFont form = formFont();
    QFont formBold = form;
    formBold.setBold(true);
    QList<QFont> fonts{form, formBold};
    for (double points : {9.75, 13.5, 24.0}) fonts << namedFont("MS Sans Serif", points);
    for (double points : {24.0, 26.25, 36.0}) fonts << namedFont("Arial", points);
    fonts << namedFont("Arial", 14.25, QFont::Normal, true);
    for (double points : {21.75, 30.0}) fonts << namedFont("Arial Black", points, QFont::Black);
    fonts << namedFont("Monotype Corsiva", 18, QFont::Bold, true)
          << namedFont("Monotype Corsiva", 15.75, QFont::Normal, true);
    return fonts;
}

void loadWindowFonts() {
    // Measuring a line opens the font and its face; drawing it first as well gained nothing.
    const QString sample = QStringLiteral("Вариант №0123456789 y=sin(x)+-*/ ПРОЙТИ ТЕСТ тест");
    for (const QFont& font : windowFonts()) (void)QFontMetrics(font).horizontalAdvance(sample);
}

void setUpAppearance() {
    setUpFonts();
    loadWindowFonts();
    QApplication::setWindowIcon(windowIcon());
}

}  // namespace trigtest
