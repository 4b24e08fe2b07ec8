#include "RunDump.h"

#include <fstream>
#include <utility>
#include <sstream>

namespace lftest {

void DumpWriter::modelRecord(const layerflow::ModelArrays& m)
{
#define LF_ARRAY(NAME, TYPE, RANK, EXTENTS) array(#NAME, m.NAME);
#include "layerflow/core/ModelArrayList.h"
#undef LF_ARRAY
}

void DumpWriter::conditionFields(const layerflow::GlobalConditions& gc)
{
    for (int i = 1; i <= 16; ++i) field(("ICON_" + std::to_string(i)).c_str(), gc.icon(i));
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
}

Dump readDump(const std::string& path)
{
    Dump out;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        std::string name;
        int rank = 0;
        s >> name >> rank;
        DumpEntry e;
        for (int k = 0; k < rank; ++k) {
            long long x = 0;
            s >> x;
            e.extents.push_back(x);
        }
        std::string v;
        while (s >> v) e.values.push_back(std::stod(v));
        out[name] = std::move(e);
    }
    return out;
}

} // namespace lftest
