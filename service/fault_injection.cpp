/*
 * Keeps the faults a test asked for, one plan per key, behind one mutex so that plans can be set
 * and taken from different threads. Each request takes its plan once, which counts it down.
 */
#include "service/fault_injection.h"

#include <chrono>
#include <map>
#include <thread>

namespace service {

std::optional<FaultMode> parseFaultMode(const QString& name)
{
    // "delay" maps to None, a plan that only waits. Answer has no name here; only the control
    // channel's answer command sets it.
    static const std::map<QString, FaultMode> modes = {
        {QStringLiteral("none"), FaultMode::None},         {QStringLiteral("delay"), FaultMode::None},
        {QStringLiteral("reset"), FaultMode::Reset},       {QStringLiteral("cut"), FaultMode::Cut},
        {QStringLiteral("http500"), FaultMode::Http500},   {QStringLiteral("badxml"), FaultMode::BadXml},
        {QStringLiteral("notsoap"), FaultMode::NotSoap},   {QStringLiteral("notutf8"), FaultMode::NotUtf8},
        {QStringLiteral("fault"), FaultMode::Fault},       {QStringLiteral("fault200"), FaultMode::Fault200},
        {QStringLiteral("huge"), FaultMode::Huge},         {QStringLiteral("chunked"), FaultMode::Chunked},
    };
    const auto it = modes.find(name);
    if (it == modes.end())
        return std::nullopt;
    return it->second;
}

void FaultInjector::set(const QString& key, const FaultPlan& plan)
{
    std::lock_guard lock(mutex_);
    plans_[key] = plan;
}

void FaultInjector::clear()
{
    std::lock_guard lock(mutex_);
    plans_.clear();
}

std::optional<FaultPlan> FaultInjector::take(const QString& key)
{
    std::lock_guard lock(mutex_);
    const auto it = plans_.find(key);
    if (it == plans_.end())
        return std::nullopt;
    const FaultPlan plan = it->second;
    // The caller gets the plan as it was before counting. With times 2, the first two takes return
    // it and the second one erases it; -1 never counts down.
    if (plan.times > 0 && --it->second.times == 0)
        plans_.erase(it);
    return plan;
}

void sleepMs(int ms)
{
    // Zero and negative delays return at once.
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace service
