#pragma once

#include <mutex>
#include <string>

#include "tinshrink/StatusContainerI.h"

// Keeps the last report for a GUI thread that polls it. Reports and
// getStatus may run on different threads at the same time.
class StatusContainerGui : public StatusContainerI {
public:
    StatusContainerGui() = default;
    void setStatus(const std::string& text1, const std::string& text2, int percentage) override;
    // Copies the last two texts and percentage (empty texts and 0 before the
    // first report).
    void getStatus(std::string* text1, std::string* text2, int* percentage) const;

private:
    mutable std::mutex m_mutex;
    std::string m_text1;
    std::string m_text2;
    int m_percentage = 0;
};
