/*
 * Sets how library symbols are exported or imported on each platform.
 */
#pragma once

#if defined(_WIN32)
#if defined(TAFOINTERP_BUILD)
#define INTERP_EXPORT __declspec(dllexport)
#else
#define INTERP_EXPORT __declspec(dllimport)
#endif
#else
#define INTERP_EXPORT __attribute__((visibility("default")))
#endif
