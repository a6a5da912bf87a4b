/*
 * Counts live Hold objects in an atomic counter, so held() stays true until every returned hold is
 * destroyed.
 */
#include "automation/hold.h"

#include <atomic>

namespace automation {
namespace {
std::atomic<int> holds{0};
}

Hold::Hold()
{
    ++holds;
}

Hold::~Hold()
{
    --holds;
}

std::unique_ptr<Hold> hold()
{
    return std::make_unique<Hold>();
}

bool held()
{
    return holds.load() != 0;
}

}  // namespace automation
