#pragma once

#include <filesystem>
#include <string>

namespace trigtest {

struct ImportSummary {
    int accounts = 0;
    int results = 0;
    int duplicateLogins = 0;  // later accounts of a login the folder held twice: left behind
    int resultsLeftBehind = 0;  // of a login no account has, or with no grade of 2 to 5
};

// Moves a folder store's accounts and results into the school server, through the owner's
// connection, in one transaction: all of it lands or none. Passwords in the clear are hashed
// with Argon2id here first; Argon2 hashes go as they are, split so that the server keeps no
// copy of them, and their students log in with the same passwords (see movedPassword.h). A login the server already has stops the whole import,
// so running it twice changes nothing. Throws ServerError, or StoreError for the folder.
ImportSummary importStore(const std::filesystem::path& folder, const std::string& ownerUri);

}  // namespace trigtest
