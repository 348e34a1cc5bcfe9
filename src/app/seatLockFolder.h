#pragma once

#include <QString>

namespace trigtest {

// The folder of this user on this PC that holds the seat lock; empty when the system names none.
QString seatLockFolder();

}  // namespace trigtest
