#include <QStandardPaths>

#include "app/seatLockFolder.h"

namespace trigtest {

// The runtime folder is this login's on this PC, and emptied at logout.
QString seatLockFolder() { return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation); }

}  // namespace trigtest
