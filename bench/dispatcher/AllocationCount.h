// The allocator's calls (operator new, on any thread) while a piece of work runs, for a
// benchmark that states how many a delivery costs. Counting is off otherwise.
#pragma once

#include <functional>

long CountAllocations(const std::function<void()>& work);
