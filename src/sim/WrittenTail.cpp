// The last bytes of a file the broker appends to, kept and compared.
#include "sim/WrittenTail.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace Sim {

namespace {

// Reads `size` bytes at `offset` whole; false when it could not.
bool ReadAt(int fd, char* to, std::size_t size, std::uint64_t offset) {
    while (size > 0) {
        // One pread may return fewer bytes than asked, so the loop goes on from where the last one
        // stopped. Clearing errno at the end of the file lets Against tell a file that is too
        // short from a failed read.
        const ssize_t n = ::pread(fd, to, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) errno = 0;  // the file ends before
        if (n <= 0) return false;
        to += n;
        size -= static_cast<std::size_t>(n);
        offset += static_cast<std::uint64_t>(n);
    }
    return true;
}

}  // namespace

bool WrittenTail::Read(int fd, std::uint64_t size) {
    const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(size, kBytes));
    // Kept bytes sit against the end of the buffer: a file of 10 bytes fills bytes_[54] to
    // bytes_[63], read from offset 0. After a failed read held_ is 0.
    held_ = ReadAt(fd, bytes_ + kBytes - n, n, size - n) ? n : 0;
    return held_ == n;
}

void WrittenTail::Appended(std::string_view data) {
    if (data.size() >= kBytes) {
        std::memcpy(bytes_, data.data() + data.size() - kBytes, kBytes);
        held_ = kBytes;
        return;
    }
    // Older bytes move left to make room at the end: 10 new bytes keep 54 old ones, and a held_ of
    // 60 becomes 64, not 70.
    std::memmove(bytes_, bytes_ + data.size(), kBytes - data.size());
    std::memcpy(bytes_ + kBytes - data.size(), data.data(), data.size());
    held_ = std::min(kBytes, held_ + data.size());
}

std::string WrittenTail::Against(int fd, std::uint64_t size) const {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return std::string("it cannot be asked after: ") + std::strerror(errno);
    const auto found = static_cast<std::uint64_t>(st.st_size);
    if (found != size)
        return "it holds " + std::to_string(found) + " bytes where the broker wrote " + std::to_string(size);
    char now[kBytes];
    // The sizes are equal here, so the offset is where the kept tail begins. With held_ at 0
    // nothing is read and the size alone decides.
    if (!ReadAt(fd, now, held_, size - held_))
        return std::string("its last bytes cannot be read: ") + (errno ? std::strerror(errno) : "the file ends before");
    if (std::memcmp(now, bytes_ + kBytes - held_, held_) != 0)
        return "its last " + std::to_string(held_) + " bytes are not those the broker wrote";
    return "";
}

}  // namespace Sim
