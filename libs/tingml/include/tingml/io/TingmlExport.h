/*
 * Exports tingml's symbols, or imports them where Windows code lacks TAFOTINGML_BUILD.
 */
#pragma once

#if defined(_WIN32)
#if defined(TAFOTINGML_BUILD)
#define TINGML_EXPORT __declspec(dllexport)
#else
#define TINGML_EXPORT __declspec(dllimport)
#endif
#else
#define TINGML_EXPORT __attribute__((visibility("default")))
#endif
