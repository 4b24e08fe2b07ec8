#pragma once

// The end of a run stopped by the divergence check: the record of the stop
// as the programs have always written it, then the line with the node's
// step numbers and the setting to change.

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>

namespace lftest {

// Expects `output` to end with the divergence record and the advice line,
// that line naming the node and layer of the record, a Courant number above
// its limit and the time step as the setting to change (the cases that
// call this diverge through a step far too long for their mesh).
inline void expectDivergenceRecord(const std::string& output)
{
    const std::regex record("\n\n\n      TIME  = +[0-9]+\\.[0-9]{2}\n      DO NOT CONVERGE !! \n"
                            "     NODE NUMBER = +([0-9]+)     LAYER = +([12])\n"
                            "     X-CORD = *-?[0-9]+\\.[0-9]{3}     Y-CORD = *-?[0-9]+\\.[0-9]{3}\n"
                            "      CALCULATION STOP !! \n      GOOD LUCK  !! \n"
                            "     NODE +([0-9]+)  LAYER +([12]): Courant number ([0-9.]+) \\(limit ([0-9.]+)\\), "
                            "vertical diffusion number [0-9.]+ \\(limit 2\\.00\\); "
                            "shorten the time step DLETA_T to [0-9.]+ s or less\\.\n$");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(output, m, record)) << output;
    EXPECT_EQ(m[3].str(), m[1].str());
    EXPECT_EQ(m[4].str(), m[2].str());
    EXPECT_GT(std::strtod(m[5].str().c_str(), nullptr), std::strtod(m[6].str().c_str(), nullptr));
}

} // namespace lftest
