/*
 * On Windows, exports the library's symbols when TAFOTINSHP_BUILD is defined and imports them
 * otherwise.
 */
#pragma once

#if defined(_WIN32)
#if defined(TAFOTINSHP_BUILD)
#define TINSHP_EXPORT __declspec(dllexport)
#else
#define TINSHP_EXPORT __declspec(dllimport)
#endif
#else
#define TINSHP_EXPORT __attribute__((visibility("default")))
#endif
