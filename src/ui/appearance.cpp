#include "ui/appearance.h"

#include <QApplication>
#include <QFont>

#include "ui/artwork.h"

namespace trigtest {

void setUpFonts() {
    QFont::insertSubstitutions("MS Sans Serif", {"Liberation Sans", "Nimbus Sans"});
    QFont::insertSubstitutions("Arial", {"Liberation Sans", "Nimbus Sans"});
    // The labels that use it ask for heavy weight themselves; Nimbus Sans has a true bold.
    QFont::insertSubstitutions("Arial Black", {"Nimbus Sans", "Liberation Sans"});
    QFont::insertSubstitution("Monotype Corsiva", "Z003");
}

void setUpAppearance() {
    setUpFonts();
    QApplication::setWindowIcon(windowIcon());
}

}  // namespace trigtest
