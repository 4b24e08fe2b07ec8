/*
 * Turns the model's arrays and run conditions into named records and reads dump text back into a
 * map keyed by name. Arrays come from the shared array list, while conditions come from tables
 * written out here, the general ones first and the water-quality ones after them. Reading is line
 * by line: a name, a rank, that many extents, then the values. Since entries are looked up by
 * name, the order of the records does not matter to a reader.
 */
#include "RunDump.h"

#include <fstream>
#include <utility>
#include <sstream>

namespace lftest {

void DumpWriter::modelRecord(const layerflow::ModelArrays& m)
{
// The included list expands this macro once per array, and #NAME makes the record's name the
// member's own name. An array added to the list is therefore dumped with no change here. The type,
// rank and extents are unused, so array must accept every element type and rank in the list.
#define LF_ARRAY(NAME, TYPE, RANK, EXTENTS) array(#NAME, m.NAME);
#include "layerflow/core/ModelArrayList.h"
#undef LF_ARRAY
}

void DumpWriter::conditionFields(const layerflow::GlobalConditions& gc)
{
    // The temporary string lives until the call ends, so field may read the name but must not keep
    // the pointer.
    for (int i = 1; i <= 16; ++i) field(("ICON_" + std::to_string(i)).c_str(), gc.icon(i));
    // Holding every value as double lets one loop write counts and real parameters alike; a 32-bit
    // integer converts exactly. Unlike the arrays, this table is kept by hand, so a new member of
    // GlobalConditions has to be added to it.
    const std::pair<const char*, double> fields[] = {
        {"NLAYER", gc.NLAYER},
        {"NNODE", gc.NNODE},
        {"NELEM", gc.NELEM},
        {"NBOUND", gc.NBOUND},
        {"START_TIME", gc.START_TIME},
        {"DT", gc.DT},
        {"END_TIME", gc.END_TIME},
        {"NSTEP", gc.NSTEP},
        {"GRADIENT_CODE", gc.GRADIENT_CODE},
        {"SURVEY_MODE", gc.SURVEY_MODE},
        {"LAYER_MODE", gc.LAYER_MODE},
        {"RES_STEP1", gc.RES_STEP1},
        {"RES_DSTEP", gc.RES_DSTEP},
        {"RES_STEPN", gc.RES_STEPN},
        {"HEAT_SERIES_MODE", gc.HEAT_SERIES_MODE},
        {"NTIDE_BC", gc.NTIDE_BC},
        {"NDISCH_BC", gc.NDISCH_BC},
        {"NLEVEL_BC", gc.NLEVEL_BC},
        {"NHQ_BC", gc.NHQ_BC},
        {"PRSS_FRX", gc.PRSS_FRX},
        {"GRAVITY", gc.GRAVITY},
        {"LATITUDE", gc.LATITUDE},
        {"CORIOLIS", gc.CORIOLIS},
        {"IDH_PARA", gc.IDH_PARA},
        {"DEN_INT_P", gc.DEN_INT_P},
        {"IDV_PARA", gc.IDV_PARA},
        {"ROUGH_MODE", gc.ROUGH_MODE},
        {"LAY_FRC_PARA", gc.LAY_FRC_PARA},
        {"NINFLOW", gc.NINFLOW},
        {"NINFLOW_WQ", gc.NINFLOW_WQ},
        {"RHO_WATER", gc.RHO_WATER},
        {"NLAY_AREA", gc.NLAY_AREA},
        {"NLEVEL_GROUP", gc.NLEVEL_GROUP},
    };
    for (const auto& [name, value] : fields) field(name, value);
    // Part of the same dump, so a caller of conditionFields must not call waterQualityFields as
    // well, or these records would be written twice.
    waterQualityFields(gc);
}

void DumpWriter::waterQualityFields(const layerflow::GlobalConditions& gc)
{
    const std::pair<const char*, double> fields[] = {
        {"IDHP_PARA", gc.IDHP_PARA},
        {"IDVP_PARA", gc.IDVP_PARA},
        {"WQ_INIT_MODE", gc.WQ_INIT_MODE},
        {"WQ_GROUP_MODE", gc.WQ_GROUP_MODE},
        {"DIF_SS_FORM", gc.DIF_SS_FORM},
        {"CNB_SS_DPAI10", gc.CNB_SS_DPAI10},
        {"CNB_SS_SGM10", gc.CNB_SS_SGM10},
        {"SS_STOKES_COEF", gc.SS_STOKES_COEF},
        {"SS_GD", gc.SS_GD},
        {"SS_RUBEY_COEF", gc.SS_RUBEY_COEF},
        {"RAT_TOCOP_FIX6", gc.RAT_TOCOP_FIX6},
        {"RAT_TOCON_FIX6", gc.RAT_TOCON_FIX6},
        {"RAT_CODTOC_FIX6", gc.RAT_CODTOC_FIX6},
        {"RAT_DOTOC_FIX6", gc.RAT_DOTOC_FIX6},
        {"PADM_DO", gc.PADM_DO},
        {"DIF_PARA6_FIX", gc.DIF_PARA6_FIX},
        {"DIF_ZPN_IVL", gc.DIF_ZPN_IVL},
        {"DIF_ZPN_ZSC", gc.DIF_ZPN_ZSC},
        {"ZPE_ZPN10_FIX", gc.ZPE_ZPN10_FIX},
        {"ZPG_ZPN10_FIX", gc.ZPG_ZPN10_FIX},
        {"ZPN10_EGEST", gc.ZPN10_EGEST},
        {"ZPN10_EXCRETE", gc.ZPN10_EXCRETE},
        {"PCYA_RIN10_FIX", gc.PCYA_RIN10_FIX},
        {"PCYB_RIN10_FIX", gc.PCYB_RIN10_FIX},
        {"PCYE_RIN10_FIX", gc.PCYE_RIN10_FIX},
        {"DCYA_RIN10_FIX", gc.DCYA_RIN10_FIX},
        {"DCYB_RIN10_FIX", gc.DCYB_RIN10_FIX},
        {"DIF_PARA11_FIX", gc.DIF_PARA11_FIX},
        {"BRGBT_RIN10_FIX", gc.BRGBT_RIN10_FIX},
        {"SAT_RIN_FIX10", gc.SAT_RIN_FIX10},
        {"RTPCP_RIN10_FIX", gc.RTPCP_RIN10_FIX},
        {"RTDCP_RIN10_FIX", gc.RTDCP_RIN10_FIX},
        {"PCYA_TNT10_FIX", gc.PCYA_TNT10_FIX},
        {"PCYB_TNT10_FIX", gc.PCYB_TNT10_FIX},
        {"PCYE_TNT10_FIX", gc.PCYE_TNT10_FIX},
        {"DCYA_TNT10_FIX", gc.DCYA_TNT10_FIX},
        {"DCYB_TNT10_FIX", gc.DCYB_TNT10_FIX},
        {"DIF_PARA12_FIX", gc.DIF_PARA12_FIX},
        {"BRGBT_TNT10_FIX", gc.BRGBT_TNT10_FIX},
        {"SAT_TNT_FIX10", gc.SAT_TNT_FIX10},
        {"RTPCN_TNT10_FIX", gc.RTPCN_TNT10_FIX},
        {"RTDCN_TNT10_FIX", gc.RTDCN_TNT10_FIX},
        {"DIF_PARA13_FIX", gc.DIF_PARA13_FIX},
        {"SAT_DO_FIX10", gc.SAT_DO_FIX10},
        {"RAT_DOPOP_FIX10", gc.RAT_DOPOP_FIX10},
        {"RAT_DODOP_FIX10", gc.RAT_DODOP_FIX10},
        {"RAT_CDPOP_FIX10", gc.RAT_CDPOP_FIX10},
        {"RAT_CDDOP_FIX10", gc.RAT_CDDOP_FIX10},
    };
    for (const auto& [name, value] : fields) field(name, value);
    // The ratio arrays are indexed from 0 but named from 1: TOC6_RATIOS[0] is written as
    // TOC6_RATIOS_1.
    for (int i = 0; i < 4; ++i) {
        const std::string n = std::to_string(i + 1);
        field(("TOC6_RATIOS_" + n).c_str(), gc.TOC6_RATIOS[i]);
        field(("DO10_RATIOS_" + n).c_str(), gc.DO10_RATIOS[i]);
        field(("COD10_RATIOS_" + n).c_str(), gc.COD10_RATIOS[i]);
    }
}

Dump readDump(const std::string& path)
{
    Dump out;
    // A file that cannot be opened gives an empty map and no error, as the loop below then never
    // runs.
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        std::string name;
        int rank = 0;
        // Rank 0 means no extents, so the values follow at once. A line "A 2 2 1 4 5" gives the
        // extents 2 and 1 and the values 4 and 5.
        s >> name >> rank;
        DumpEntry e;
        for (int k = 0; k < rank; ++k) {
            long long x = 0;
            s >> x;
            e.extents.push_back(x);
        }
        // Values are read as words and converted with std::stod, which accepts nan and inf where
        // reading a double from the stream is not sure to. A word that is no number throws.
        std::string v;
        while (s >> v) e.values.push_back(std::stod(v));
        // A name that occurs twice keeps its last line. The entry is built anew for each line, so
        // moving it out is harmless.
        out[name] = std::move(e);
    }
    return out;
}

} // namespace lftest
