// The key-name choices of the key-combination columns.
#include "options/PageLists.h"

namespace Option {

std::vector<std::string> KeyNameChoices() {
    std::vector<std::string> names;
    for (const auto& entry : VxDataType::KeyNameList()) names.push_back(entry.second);
    return names;
}

}  // namespace Option
