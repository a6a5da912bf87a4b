#include "notification_log.h"

NotificationLog::NotificationLog()
    : port_([this](unsigned msg, platform::WPARAM wParam, platform::LPARAM lParam) -> platform::LRESULT {
          if (msg != platform::WM_NOTIFY)
              return 0;
          entries_.push_back({wParam, *reinterpret_cast<const CONTROL_NOTIFY*>(lParam)});
          if (reaction_)
              reaction_(entries_.back());
          return 0;
      })
{
}

std::vector<unsigned> NotificationLog::codes() const
{
    std::vector<unsigned> codes;
    for (const Entry& entry : entries_)
        codes.push_back(entry.record.hdr.code);
    return codes;
}
