#pragma once

#include <QString>

class QAccessibleEvent;
class QLineEdit;
class QObject;

namespace trigtest {

// What the program adds to Qt's accessibility for every window: the plot area is offered as a
// picture, which readers speak on focus with its description; text boxes answer a reader's
// every question about their text; and no password box ever hands its characters to a reader. Safe to call again; each window does when it is made. An update
// handler installed before the call still gets every event, masked.
void installAccessibility();

// Qt's line edit puts the typed, pasted or removed text into its events as it is, also when
// it masks it on screen, and readers speak it. Events of a password box go on with one mask
// character per character instead, or not at all when the box shows nothing.
bool isPasswordBox(const QObject* object);
// The box's own mask character, length times.
QString maskedLike(const QLineEdit* box, qsizetype length);

}  // namespace trigtest
