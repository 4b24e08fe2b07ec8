/*
 * Chooses dllexport when TAFOPROJ_BUILD is defined, dllimport otherwise, and default visibility
 * outside Windows.
 */
#pragma once

#if defined(_WIN32)
#if defined(TAFOPROJ_BUILD)
#define TAFOPROJ_EXPORT __declspec(dllexport)
#else
#define TAFOPROJ_EXPORT __declspec(dllimport)
#endif
#else
#define TAFOPROJ_EXPORT __attribute__((visibility("default")))
#endif
