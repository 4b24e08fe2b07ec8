/*
 * Looks up recorded stages by exact name, the first match giving its seconds or calls and an
 * unknown name giving 0, and sums all seconds.
 */
#include "layerflow/driver/Run.h"

namespace layerflow {

double StageClock::seconds(const std::string& name) const
{
    for (const Entry& e : stages)
        if (e.name == name) return e.seconds;
    return 0.0;
}

std::int64_t StageClock::calls(const std::string& name) const
{
    for (const Entry& e : stages)
        if (e.name == name) return e.calls;
    return 0;
}

double StageClock::total() const
{
    double all = 0.0;
    for (const Entry& e : stages) all += e.seconds;
    return all;
}

} // namespace layerflow
