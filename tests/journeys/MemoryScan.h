// Where a secret lies in clear in the memory of the process that asks: every writable
// mapping (heaps, stacks of every thread, the data of the program and its libraries),
// read through /proc/self/mem, searched for the secret's bytes as UTF-8 (and GBK, the
// same for ASCII) and as UTF-16, the toolkit's form. The search never holds the secret
// in clear itself (it compares masked bytes), and what it reads is overwritten as it
// goes, so a later search does not find an earlier one's reading.
#pragma once

#include <cstdint>
#include <set>
#include <string>

namespace Journey {

struct SecretPlace {
    std::uintptr_t address = 0;
    std::string where;  // the mapping and the form ("[heap] UTF-16")
    bool operator<(const SecretPlace& other) const { return address < other.address; }
};

// The places of the text in clear; `clear` is read one byte at a time and is best a
// literal of the test (read-only memory, which the search passes over).
std::set<SecretPlace> FindInOwnMemory(const char* clear);

// The places of `now` that are not among `before`, one a line ("0x7f... [heap] UTF-8").
std::string NewPlaces(const std::set<SecretPlace>& before, const std::set<SecretPlace>& now);

}  // namespace Journey
