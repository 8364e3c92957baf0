// The search of the process's own memory for a secret in clear.
#include "MemoryScan.h"

#include <fcntl.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

namespace Journey {

namespace {

constexpr unsigned char kMask = 0x5A;
constexpr std::size_t kChunk = 1 << 20;

struct Mapping {
    std::uintptr_t from = 0, to = 0;
    std::string name;
};

// The readable and writable mappings, as the kernel lists them now.
std::vector<Mapping> WritableMappings() {
    std::ifstream maps("/proc/self/maps");
    std::vector<Mapping> out;
    std::string line;
    while (std::getline(maps, line)) {
        std::istringstream in(line);
        std::string range, perms, offset, device, inode, name;
        in >> range >> perms >> offset >> device >> inode;
        std::getline(in >> std::ws, name);
        if (perms.size() < 2 || perms[0] != 'r' || perms[1] != 'w' || name == "[vvar]" || name == "[vsyscall]") continue;
        Mapping m;
        m.from = std::stoull(range.substr(0, range.find('-')), nullptr, 16);
        m.to = std::stoull(range.substr(range.find('-') + 1), nullptr, 16);
        m.name = name.empty() ? "[anonymous]" : name;
        out.push_back(m);
    }
    return out;
}

// The pattern's bytes masked: the text as it is (UTF-8, and GBK for ASCII), and as UTF-16.
struct Patterns {
    std::vector<unsigned char> narrow, wide;
};

Patterns MaskedPatterns(const char* clear) {
    Patterns p;
    for (const char* c = clear; *c; ++c) {
        const auto byte = static_cast<unsigned char>(*c);
        p.narrow.push_back(byte ^ kMask);
        p.wide.push_back(byte ^ kMask);
        p.wide.push_back(0 ^ kMask);
    }
    return p;
}

bool MatchesAt(const unsigned char* data, const std::vector<unsigned char>& masked) {
    for (std::size_t i = 0; i < masked.size(); ++i)
        if ((data[i] ^ kMask) != masked[i]) return false;
    return true;
}

}  // namespace

std::set<SecretPlace> FindInOwnMemory(const char* clear) {
    const Patterns patterns = MaskedPatterns(clear);
    std::set<SecretPlace> found;
    const std::size_t overlap = patterns.wide.size();
    const std::size_t size = kChunk + overlap;
    auto* buffer = static_cast<unsigned char*>(::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    if (buffer == MAP_FAILED) return {{0, "the search could not map its buffer"}};
    const int mem = ::open("/proc/self/mem", O_RDONLY | O_CLOEXEC);
    if (mem < 0) {
        ::munmap(buffer, size);
        return {{0, "/proc/self/mem cannot be read"}};
    }
    const auto own = reinterpret_cast<std::uintptr_t>(buffer);
    // Its first character alone, to skip to where the secret could begin.
    const int first = static_cast<unsigned char>(clear[0]);
    for (const Mapping& m : WritableMappings()) {
        for (std::uintptr_t at = m.from; at < m.to; at += kChunk) {
            // The search's own buffer holds what it read, not what the program keeps.
            if (at < own + size && own < at + kChunk + overlap) continue;
            const std::size_t want = std::min<std::uintptr_t>(kChunk + overlap, m.to - at);
            const ssize_t got = ::pread(mem, buffer, want, static_cast<off_t>(at));
            if (got <= 0) continue;
            const auto n = static_cast<std::size_t>(got);
            const std::size_t end = std::min(n, kChunk);
            // From one place of the first character to the next (both forms start with it).
            for (auto* p = static_cast<unsigned char*>(::memchr(buffer, first, end)); p;
                 p = static_cast<unsigned char*>(::memchr(p + 1, first, end - static_cast<std::size_t>(p + 1 - buffer)))) {
                const auto i = static_cast<std::size_t>(p - buffer);
                for (const auto* pattern : {&patterns.narrow, &patterns.wide}) {
                    if (i + pattern->size() > n || !MatchesAt(p, *pattern)) continue;
                    found.insert({at + i, m.name + (pattern == &patterns.wide ? " UTF-16" : " UTF-8")});
                }
                if (i + 1 >= end) break;
            }
            ::explicit_bzero(buffer, n);
        }
    }
    ::close(mem);
    ::munmap(buffer, size);
    return found;
}

std::string NewPlaces(const std::set<SecretPlace>& before, const std::set<SecretPlace>& now) {
    std::string out;
    for (const SecretPlace& place : now) {
        if (before.count(place)) continue;
        char address[32];
        std::snprintf(address, sizeof address, "0x%llx ", static_cast<unsigned long long>(place.address));
        out += address + place.where + "\n";
    }
    return out;
}

}  // namespace Journey
