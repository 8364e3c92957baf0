// The passwords of the broker's configuration as the broker keeps them. The vxsimbroker
// program replaces each one it read (log-in, fund, one-time and bank passwords) with a
// salted hash at the lowest cost, so that its memory holds none in clear; the lowest cost
// is enough, as the configuration file holds them in clear anyway. A broker given its
// configuration otherwise (a test's, in-process) keeps them as given.
#pragma once

#include <string>

#include "sim/PasswordHash.h"
#include "sim/SimConfig.h"

namespace Sim {

// Replaces every password of the configuration with its hash, the text overwritten; an
// empty one stays empty (no password asked). False, with the reason, when a hash cannot be
// made.
bool HashConfiguredPasswords(SimConfig& config, std::string& error);

// One of the investor's configured passwords (a bank account's included) as a secret to
// check what is given against.
Secret ConfiguredPassword(const InvestorConfig& investor, const std::string& password);

}  // namespace Sim
