/*
 * Exports marked classes from the shared library; Windows code built without TAFOGUIMISC_BUILD
 * imports them.
 */
#pragma once

#if defined(_WIN32)
#if defined(TAFOGUIMISC_BUILD)
#define GUIMISC_EXPORT __declspec(dllexport)
#else
#define GUIMISC_EXPORT __declspec(dllimport)
#endif
#else
#define GUIMISC_EXPORT __attribute__((visibility("default")))
#endif
