/*
 * Two receivers of progress reports: one prints each report at once, the other keeps the newest
 * under a mutex for another thread to copy.
 */
#include <cstdio>

#include "tinshrink/StatusContainerGui.h"
#include "tinshrink/StatusContainerStdout.h"

StatusContainerI::~StatusContainerI() = default;

void StatusContainerStdout::setStatus(const std::string& text1, const std::string& text2, int percentage)
{
    std::printf("[%3d%%] %s %s\n", percentage, text1.c_str(), text2.c_str());
    // Without the flush, a report could sit in the buffer while output goes to a pipe.
    std::fflush(stdout);
}

void StatusContainerGui::setStatus(const std::string& text1, const std::string& text2, int percentage)
{
    // One lock covers the three assignments, so a reader cannot get texts and percentage from
    // different reports.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_text1 = text1;
    m_text2 = text2;
    m_percentage = percentage;
}

void StatusContainerGui::getStatus(std::string* text1, std::string* text2, int* percentage) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (text1) *text1 = m_text1;
    if (text2) *text2 = m_text2;
    if (percentage) *percentage = m_percentage;
}
