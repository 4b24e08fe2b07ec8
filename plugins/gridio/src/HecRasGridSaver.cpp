#include "HecRasGridSaver.h"

#include <QIODevice>
#include <QTextStream>

#include "ExportGuard.h"
#include "Umbo.h"
#include "guimisc/exception/QStringRuntimeError.h"
#include "v4InputGrid.h"

namespace {

using guimisc::exception::QStringRuntimeError;
using CrossSection = v4Structured15dGridWithCrossSectionCrossSection;

const double DEFAULT_ROUGHNESS = 0.03;

QString fixed(double value, int width, int decimals) { return QString("%1").arg(value, width, 'f', decimals); }

QString integer(int value, int width) { return QString("%1").arg(value, width); }

void writeSingleRoughness(QTextStream& out, double n, double width)
{
    out << "NH " << integer(1, 5) << ' ' << fixed(n, 7, 3) << ' ' << fixed(width, 7, 2) << '\n';
}

// Table form: (station, n) pairs from the functional's parameter points, a
// run of equal n values written once with the station of its last pair.
void writeRoughnessTable(QTextStream& out, const InputConditionContainerFunctional& f, const std::string& values,
                         int section)
{
    const std::vector<double>& p = f.param();
    const std::vector<double>& v = f.value(values);
    if (v.size() < p.size()) {
        throw QStringRuntimeError(
            HecRasGridSaver::tr("The roughness table of cross section %1 has fewer values than parameters.")
                .arg(section));
    }
    std::vector<std::pair<double, double>> pairs;
    for (size_t j = 1; j < p.size(); ++j) {
        if (j + 1 < p.size() && v[j] == v[j + 1]) continue;
        pairs.emplace_back(p[j] - p[0], v[j]);
    }
    const int m = static_cast<int>(pairs.size());
    for (int i = 0; i < m; ++i) {
        const double station = pairs[i].first;
        const double n = pairs[i].second;
        if (i == 0) {
            out << "NH " << integer(m, 5) << ' ' << fixed(n, 7, 3) << ' ' << fixed(station, 7, 2);
        } else if ((i + 1) % 5 == 0) {
            const int decimals = station >= 1000 ? 0 : (station >= 100 ? 1 : 2);
            out << ' ' << fixed(n, 7, 3) << '\n' << "NH " << fixed(station, 5, decimals);
        } else {
            out << ' ' << fixed(n, 7, 3) << ' ' << fixed(station, 7, 2);
        }
    }
    out << '\n';
}

void writeRoughness(QTextStream& out, const GridComplexConditionGroup& group, double width, int section)
{
    const InputConditionContainerSet& set = group.containerSet();
    const auto type = set.integers().find("n_type");
    const auto simple = set.reals().find("n_simple");
    const auto table = set.functionals().find("n_h");
    const auto tableV = set.functionals().find("n_h_v");
    if (type == set.integers().end() || simple == set.reals().end() || table == set.functionals().end() ||
        tableV == set.functionals().end()) {
        writeSingleRoughness(out, DEFAULT_ROUGHNESS, width);
        return;
    }
    switch (type->second.value()) {
    case 0: writeSingleRoughness(out, simple->second.value(), width); break;
    case 1: writeRoughnessTable(out, table->second, "NVAL", section); break;
    case 2: writeRoughnessTable(out, tableV->second, "BOTN", section); break;
    default: writeSingleRoughness(out, DEFAULT_ROUGHNESS, width);
    }
}

void writeGround(QTextStream& out, const std::vector<QPointF>& points)
{
    for (size_t i = 0; i < points.size(); ++i) {
        const double position = points[i].x();
        const double height = points[i].y();
        if (i % 5 == 0) {
            out << "GR" << fixed(height, 6, 1) << ' ' << fixed(position, 7, 1);
        } else {
            out << ' ' << fixed(height, 7, 1) << ' ' << fixed(position, 7, 1);
        }
        if (i % 5 == 4 || i + 1 == points.size()) out << '\n';
    }
}

void writeGeometry(QTextStream& out, v4InputGrid* input)
{
    auto* grid = dynamic_cast<v4Structured15dGridWithCrossSection*>(input->grid());
    if (!grid) throw QStringRuntimeError(HecRasGridSaver::tr("The grid is no 1.5-D grid with cross sections."));
    const std::vector<CrossSection>& sections = grid->crossSections();
    const int n = static_cast<int>(sections.size());
    auto* attribute = dynamic_cast<GridComplexAttributeContainer*>(input->attribute("Crosssection"));
    if (n > 0 && !attribute) {
        throw QStringRuntimeError(HecRasGridSaver::tr("The grid has no cross-section attribute \"Crosssection\"."));
    }
    if (n > 0 && static_cast<int>(attribute->groups().size()) < n) {
        throw QStringRuntimeError(HecRasGridSaver::tr("The attribute \"Crosssection\" holds %1 groups for %2 cross "
                                                      "sections.")
                                      .arg(attribute->groups().size())
                                      .arg(n));
    }
    for (int k = 0; k < n; ++k) {
        if (sections[k].altitudeInfo().empty()) {
            throw QStringRuntimeError(HecRasGridSaver::tr("Cross section %1 has no altitude point.").arg(k + 1));
        }
    }

    out << "T1      HEC-RAS\n"
        << "T2      \n"
        << "T3      \n"
        << "*\n"
        << "J1" << QString(45, ' ') << "1\n"
        << "*\n"
        << "QT\n"
        << "*\n";
    for (int t = 0; t < n; ++t) {
        const int k = n - 1 - t;
        const std::vector<QPointF>& altitudes = sections[k].altitudeInfo();
        const double reach = t == 0 ? 0 : Umbo::distance(grid->point2d(k + 1), grid->point2d(k));
        const double width = altitudes.back().x() - altitudes.front().x();
        out << "X1 " << integer(k + 1, 5) << integer(static_cast<int>(altitudes.size()), 8) << integer(0, 8)
            << fixed(width, 8, 2) << fixed(reach, 8, 2) << fixed(reach, 8, 2) << fixed(reach, 8, 2) << '\n';
        writeRoughness(out, attribute->groups()[t], width, k + 1);
        writeGround(out, altitudes);
    }
}

} // namespace

HecRasGridSaver::~HecRasGridSaver() = default;

QString HecRasGridSaver::caption() const { return tr("HEC-RAS"); }

bool HecRasGridSaver::isGridTypeSupported(int gridType) const { return gridType == GRIDTYPE_15D_WITH_CROSSSECTION; }

QStringList HecRasGridSaver::fileFilters() const { return QStringList() << QObject::tr("HEC-RAS text files (*.dat)"); }

bool HecRasGridSaver::exportGrid(v4InputGrid* grid, const QString& fileName, const QString& /*selectedFilter*/,
                                 CoordinateSystem* /*cs*/, QWidget* parent)
{
    // A file that cannot be made gives false without a message.
    return guardedExport(fileName, parent, "HecRasGridSaver", false, [&](QIODevice* file) {
        QTextStream out(file);
        writeGeometry(out, grid);
        out.flush();
        if (out.status() != QTextStream::Ok) throw QStringRuntimeError(file->errorString());
    });
}
