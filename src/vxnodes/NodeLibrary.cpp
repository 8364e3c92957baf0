// The node library's prototypes. The node classes join this list as they are written.
#include "vxnodes/NodeLibrary.h"

std::vector<CVxNode*> NodeLibraryPrototypes() { return {}; }
