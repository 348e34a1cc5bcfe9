#include <QDir>

#include "app/seatLockFolder.h"

namespace trigtest {

// The user's temporary folder is in the local, never roaming, part of the profile, so it is this
// user's on this PC, and it always exists.
QString seatLockFolder() { return QDir::tempPath(); }

}  // namespace trigtest
