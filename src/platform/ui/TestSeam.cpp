// The test seam in use (none unless a test driver set one).
#include "platform/ui/TestSeam.h"

namespace Platform {
namespace {

ITestSeam* g_seam = nullptr;

}  // namespace

ITestSeam* TestSeam() { return g_seam; }
void SetTestSeam(ITestSeam* seam) { g_seam = seam; }

}  // namespace Platform
