/*
 * Turns each --fault value into a plan for every request (times -1) on its key, and stops at the
 * first bad value; the values before it stay set.
 */
#include "service/fault_option.h"

namespace service {

bool applyFaultOptions(const QStringList& values, FaultInjector& faults, QString* error)
{
    for (const QString& value : values) {
        const QStringList parts = value.split(u':');
        const std::optional<FaultMode> mode = parts.size() >= 2 ? parseFaultMode(parts[1]) : std::nullopt;
        bool delayOk = true;
        const int delay = parts.size() == 3 ? parts[2].toInt(&delayOk) : 0;
        if (parts.size() > 3 || parts[0].isEmpty() || !mode || !delayOk || delay < 0) {
            *error = QStringLiteral("invalid --fault %1 (key:mode[:delayMs])").arg(value);
            return false;
        }
        // "upload:http500:250" waits 250 ms and then answers 500 on every upload.
        faults.set(parts[0], FaultPlan{*mode, delay, -1, {}});
    }
    return true;
}

}  // namespace service
