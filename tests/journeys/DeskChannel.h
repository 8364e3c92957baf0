// The line protocol between the terminal process and its desk over a socket pair: a
// request is its fields separated by 0x1F, an answer one field; line breaks inside a
// field travel as 0x1E.
#pragma once

#include <string>
#include <vector>

namespace Journey {
namespace DeskChannel {

bool WriteLine(int fd, const std::vector<std::string>& fields);
// Reads one line; false at the end of the stream or on an error.
bool ReadLine(int fd, std::vector<std::string>& fields);
// A request and its answer.
bool Call(int fd, const std::vector<std::string>& request, std::string& answer);

}  // namespace DeskChannel
}  // namespace Journey
