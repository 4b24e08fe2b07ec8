#pragma once

#include "tinshrink/StatusContainerI.h"

// Writes every report as one line on standard output:
// "[ 40%] <text1> <text2>".
class StatusContainerStdout : public StatusContainerI {
public:
    StatusContainerStdout() = default;
    void setStatus(const std::string& text1, const std::string& text2, int percentage) override;
};
