// The node library's classes as the factory registers them.
#pragma once

#include <vector>

class CVxNode;

// One prototype of every node library class, in the order of registration, each built
// with no agent, id 0 and the instance name of its class followed by "Sample".
std::vector<CVxNode*> NodeLibraryPrototypes();
