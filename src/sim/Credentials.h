// The text of an investor's credentials.dat: the two passwords as salted hashes, bound to
// the investor, its broker and the data folder's identity, so that one copied from
// another investor or folder is told from the investor's own:
//   vxsim credentials 3
//   broker <broker>
//   investor <investor>
//   folder <the data folder's identity>
//   password <hash>
//   fund <hash>
//   check <CRC-32 of the lines above, 8 hex digits>
// The form of the version before ("vxsim credentials 2", the hashes and the check, bound
// to nothing) is still read.
#pragma once

#include <string>

namespace Sim {

struct CredentialsText {
    bool bound = false;  // false: of the version before, whose file names no one
    std::string broker, investor, folder;
    std::string password, fund;  // hashes
};

// The file's text (bound).
std::string CredentialsFileText(const CredentialsText& credentials);
// Whether `data` is of either text form (the earliest form, frames in clear, is not).
bool IsCredentialsText(const std::string& data);
// Reads either text form; false (with the reason) when it is damaged.
bool ParseCredentials(const std::string& data, CredentialsText& credentials, std::string& why);

}  // namespace Sim
