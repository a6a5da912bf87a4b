#pragma once
// A window that closes while its worker still runs: the worker's call is cut (again every
// 100 ms, in case the cut came before the call began) and waited for while events go on, so
// that whatever it still delivers to the window is handled. Then the thread is deleted.
#include <functional>

class QThread;

void abandonWorker(QThread*& worker, const std::function<void()>& cut);
