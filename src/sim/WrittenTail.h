// The last bytes written to a file the broker appends to (a journal), and its size: a
// file written over in place (a copy put over it keeps its inode, so its path still names
// the file held) no longer ends in them, or is no longer that long.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace Sim {

class WrittenTail {
public:
    static constexpr std::size_t kBytes = 64;

    // The file open as `fd`, `size` bytes long, as found when it was opened; false when its
    // last bytes cannot be read (then only its size is compared).
    bool Read(int fd, std::uint64_t size);
    // `data` was appended.
    void Appended(std::string_view data);
    // "" when the file open as `fd` holds `size` bytes and ends in those kept; otherwise
    // what it holds instead.
    std::string Against(int fd, std::uint64_t size) const;

private:
    char bytes_[kBytes] = {};
    std::size_t held_ = 0;  // the last held_ bytes of bytes_ are the file's last ones
};

}  // namespace Sim
