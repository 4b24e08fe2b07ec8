/*
 * Marks classes as exported while TAFOGDALIMG_BUILD is defined, and as imported otherwise, on
 * Windows.
 */
#pragma once

#if defined(_WIN32)
#if defined(TAFOGDALIMG_BUILD)
#define GDALIMG_EXPORT __declspec(dllexport)
#else
#define GDALIMG_EXPORT __declspec(dllimport)
#endif
#else
#define GDALIMG_EXPORT __attribute__((visibility("default")))
#endif
