#include "ui/main/process_end.h"

#include <cstdio>
#include <cstdlib>

void endProcess(int code)
{
    std::fflush(nullptr);
    // no static destructors: the download thread may still be inside the http library
    std::_Exit(code);
}
