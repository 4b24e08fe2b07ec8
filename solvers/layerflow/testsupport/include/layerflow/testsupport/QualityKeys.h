#pragma once

// Keys of the water-quality conditions that the reader tests of both
// programs write.

#include <string>
#include <vector>

namespace lftest {

// The four blocks of the simple ecosystem model's kinetic parameters
// (phosphorus, nitrogen, COD, oxygen), in the domain form ("DIF_PARA6_FIX"
// = 0: fix...) and the group form (1: set...): the functional, its layer
// column, its value columns and the bed key.
struct SimpleBlock {
    const char* fixKey;
    const char* fixLayer;
    std::vector<std::string> fixColumns;
    const char* fixBed;
    const char* setKey;
    const char* setLayer;
    std::vector<std::string> setColumns;
    const char* setBed;
};

inline const SimpleBlock kSimpleBlocks[] = {
    {"DIF_RIN_FIX6",
     "LAY_FIX23",
     {"PRC_RIN6_FIX", "DCY_RIN6_FIX", "WSC_RIN6_FIX"},
     "BRG_RIN_FIX6",
     "DIF_RIN_PARA6",
     "LAY_NM33",
     {"PRC_RIN6_INT", "DCY_RIN6_INT", "WSC_RIN6_INT"},
     "BRG_RIN_6"},
    {"DIF_TNT_FIX6",
     "LAY_FIX24",
     {"PRC_TNT6_FIX", "DCY_TNT6_FIX", "WSC_TNT6_FIX"},
     "BRG_TNT_FIX6",
     "DIF_TNT_PARA6",
     "LAY_NM34",
     {"PRC_TNT6_INT", "DCY_TNT6_INT", "WSC_TNT6_INT"},
     "BRG_TNT_6"},
    {"DIF_COD_FIX6",
     "LAY_FIX25",
     {"DCY_COD6_FIX", "WSC_COD6_FIX"},
     "BRG_COD_FIX6",
     "DIF_COD_PARA6",
     "LAY_NM35",
     {"DCY_COD6_INT", "WSC_COD6_INT"},
     "BRG_COD_6"},
    {"CND_DO_FIX6",
     "LAY_FIX26",
     {"PRC_DO6_FIX", "DCY_DO6_FIX"},
     "CNB_DO_FIX6",
     "CND_DO_PARA6",
     "LAY_NM36",
     {"PRC_DO6_INT", "CND_DO6_INT"},
     "CNB_DO_6"},
};

// The COD block (2) of the COD-based description (layerflow_zonewind) has
// the COD production in front of its columns.
constexpr int kCodBlock = 2;
inline std::vector<std::string> withCodProduction(int block, bool domainForm)
{
    const SimpleBlock& b = kSimpleBlocks[block];
    std::vector<std::string> columns = domainForm ? b.fixColumns : b.setColumns;
    if (block == kCodBlock) columns.insert(columns.begin(), domainForm ? "PRC_COD6_FIX" : "PRC_COD6_INT");
    return columns;
}

} // namespace lftest
