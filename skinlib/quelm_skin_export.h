#pragma once
// QUELM_SKIN_API marks the library's exported entry points: exported while the library itself
// is built (QUELM_SKIN_BUILDING, set by its build), imported by the programs that load it.
#if defined(_WIN32)
#if defined(QUELM_SKIN_BUILDING)
#define QUELM_SKIN_API __declspec(dllexport)
#else
#define QUELM_SKIN_API __declspec(dllimport)
#endif
#elif defined(QUELM_SKIN_BUILDING)
#define QUELM_SKIN_API __attribute__((visibility("default")))
#else
#define QUELM_SKIN_API
#endif
