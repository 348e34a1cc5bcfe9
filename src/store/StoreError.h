#pragma once

#include <stdexcept>
#include <string>

#include "common/Notice.h"

namespace trigtest {

// A failed store operation. what() is a Russian sentence a student can act on,
// naming the file and the reason.
class StoreError : public std::runtime_error {
public:
    enum class Kind {
        Missing,  // the file does not exist
        Open,     // could not be opened or created
        Read,
        Write,  // includes a full disk
        Rename,
        Delete,
        ShortFile,   // fewer values than asked for
        BadCounter,  // the first value is not a whole number of zero or more
        BadValue,    // a value the file format cannot hold (line break, NUL, not in Windows-1251)
        Busy,        // another copy of the program held the store's lock for too long
        Damaged,     // files that disagree beyond what one interrupted operation leaves
        Unusable,    // not a regular file, or beyond the size limits: nothing is read from it
        Failed,      // anything else that went wrong inside a store operation (memory ran out)
    };

    StoreError(Kind kind, std::string file, std::string reason);

    Kind kind() const { return m_kind; }
    const std::string& file() const { return m_file; }
    const std::string& reason() const { return m_reason; }

private:
    Kind m_kind;
    std::string m_file;
    std::string m_reason;
};

// Russian text of a system error number ("нет места на диске", ...).
std::string systemReason(int errorNumber);

// The one message a window shows for a store failure.
Notice storeFailureNotice(const StoreError& error);
// Any exception out of the core as a store failure.
StoreError asStoreError(const std::exception& error);
// The same for any exception out of the core: a failed allocation or any other error ends the
// operation with a message, never the program.
Notice storeFailureNotice(const std::exception& error);

}  // namespace trigtest
