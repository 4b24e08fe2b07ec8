#include "RunDump.h"

#include <fstream>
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
#define LF_FIELD(NAME) field(#NAME, gc.NAME);
    LF_FIELD(NLAYER)
    LF_FIELD(NNODE)
    LF_FIELD(NELEM)
    LF_FIELD(NBOUND) LF_FIELD(START_TIME) LF_FIELD(DT) LF_FIELD(END_TIME) LF_FIELD(NSTEP) LF_FIELD(GRADIENT_CODE)
        LF_FIELD(SURVEY_MODE) LF_FIELD(LAYER_MODE) LF_FIELD(RES_STEP1) LF_FIELD(RES_DSTEP) LF_FIELD(RES_STEPN)
            LF_FIELD(HEAT_SERIES_MODE) LF_FIELD(NTIDE_BC) LF_FIELD(NDISCH_BC) LF_FIELD(NLEVEL_BC) LF_FIELD(NHQ_BC)
                LF_FIELD(PRSS_FRX) LF_FIELD(GRAVITY) LF_FIELD(LATITUDE) LF_FIELD(CORIOLIS) LF_FIELD(IDH_PARA)
                    LF_FIELD(DEN_INT_P) LF_FIELD(IDV_PARA) LF_FIELD(ROUGH_MODE) LF_FIELD(LAY_FRC_PARA) LF_FIELD(NINFLOW)
                        LF_FIELD(NINFLOW_WQ) LF_FIELD(RHO_WATER) LF_FIELD(NLAY_AREA) LF_FIELD(NLEVEL_GROUP)
#undef LF_FIELD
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
