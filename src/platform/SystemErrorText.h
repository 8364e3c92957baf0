// Why a system call failed, in the trader's words: the errno values a file or folder of
// the trader meets, each in Chinese, and any other one as a Chinese line with its number.
#pragma once

#include <string>

namespace Platform {

// The reason for errno value `error`, in Chinese; never the C library's English text.
std::string SystemErrorText(int error);

}  // namespace Platform
