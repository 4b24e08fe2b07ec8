#pragma once

#include <string>

// Receives the progress of a simplification run: two texts (UTF-8) and a
// percentage from 0 to 100. The engine calls it from the thread it runs on.
class StatusContainerI {
public:
    virtual ~StatusContainerI();
    // text1 says what the engine does, text2 gives its details (a file name,
    // the values, the point counts).
    virtual void setStatus(const std::string& text1, const std::string& text2, int percentage) = 0;
};
