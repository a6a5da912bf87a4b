#pragma once
// Progress texts of a statistics fetch and where they go: the status line in the client,
// stderr or nowhere in the command-line companion. May be called from the worker thread.
#include <QString>
#include <functional>

namespace stats {

// displayMs: 0 keeps the text until the next one.
using StatusSink = std::function<void(const QString& text, int displayMs)>;

inline const QString kFetchingText = QStringLiteral("正在向服务器获取信息中...");
inline const QString kAnalysingText = QStringLiteral("正在分析获取到的信息...");
inline const QString kFetchFailedText = QStringLiteral("向服务器获取信息失败...");
inline const QString kAnalysedText = QStringLiteral("分析信息完毕...");
inline const QString kClosingText = QStringLiteral("关闭窗口中");

inline void showStatus(const StatusSink& sink, const QString& text, int displayMs)
{
    if (sink)
        sink(text, displayMs);
}

}  // namespace stats
