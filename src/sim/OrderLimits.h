// The most lots one order of a product's futures may carry at its exchange, at a limit
// price and at the market.
#pragma once

#include <string>

namespace Sim {

struct OrderLimits {
    int limit = 0;
    int market = 0;
};

OrderLimits OrderLimitsOf(const std::string& exchange, const std::string& product);

}  // namespace Sim
