/*
 * Exports marked symbols from the shared library and imports them for Windows clients.
 */
#pragma once

#if defined(_WIN32)
#if defined(TAFOGUIPROJ_BUILD)
#define GUIPROJ_EXPORT __declspec(dllexport)
#else
#define GUIPROJ_EXPORT __declspec(dllimport)
#endif
#else
#define GUIPROJ_EXPORT __attribute__((visibility("default")))
#endif
