/*
 * Marks classes for export from, or import into, the shared library.
 */
#pragma once

#if defined(_WIN32)
#if defined(TAFOVEC_BUILD)
#define VEC_EXPORT __declspec(dllexport)
#else
#define VEC_EXPORT __declspec(dllimport)
#endif
#else
#define VEC_EXPORT __attribute__((visibility("default")))
#endif
