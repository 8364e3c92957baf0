// The desk's line protocol.
#include "DeskChannel.h"

#include <unistd.h>

#include <cerrno>

namespace Journey {
namespace DeskChannel {

bool WriteLine(int fd, const std::vector<std::string>& fields) {
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i) line += '\x1f';
        for (char c : fields[i]) line += c == '\n' ? '\x1e' : c;
    }
    line += '\n';
    for (std::size_t done = 0; done < line.size();) {
        const ssize_t n = ::write(fd, line.data() + done, line.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool ReadLine(int fd, std::vector<std::string>& fields) {
    fields.assign(1, std::string());
    for (;;) {
        char c;
        const ssize_t n = ::read(fd, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        if (c == '\n') return true;
        if (c == '\x1f') {
            fields.emplace_back();
        } else {
            fields.back() += c == '\x1e' ? '\n' : c;
        }
    }
}

bool Call(int fd, const std::vector<std::string>& request, std::string& answer) {
    std::vector<std::string> reply;
    if (!WriteLine(fd, request) || !ReadLine(fd, reply)) return false;
    answer = reply.front();
    return true;
}

}  // namespace DeskChannel
}  // namespace Journey
