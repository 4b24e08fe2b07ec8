/*
 * Turns a 1.5-D grid into fixed-column text cards and saves them through guardedExport. The first
 * callback of exportGrid runs checkGrid and then writeGeometry into a string; the second copies
 * that string to the open device. writeGeometry walks the cross sections from last to first and
 * gives each an X1 card, then NH cards from writeRoughness and GR cards from writeGround. Numbers
 * from the grid go through Fields, which throws when a value cannot keep its columns. checkGrid
 * must come first, because writeGeometry casts and indexes without checks of its own.
 */
#include "HecRasGridSaver.h"

#include <QIODevice>
#include <QTextStream>
#include <cmath>

#include "ExportGuard.h"
#include "Umbo.h"
#include "guimisc/exception/QStringRuntimeError.h"
#include "v4InputGrid.h"

namespace {

using guimisc::exception::QStringRuntimeError;
using CrossSection = v4Structured15dGridWithCrossSectionCrossSection;

// Used when a group lacks one of its four roughness entries, or when n_type is none of 0, 1 and 2.
const double DEFAULT_ROUGHNESS = 0.03;

// For messages only, with up to 15 significant digits; a value that is not finite comes out as nan
// or inf.
QString shown(double value) { return QString::number(value, 'g', 15); }

// The fields of one cross section's cards. A real stands right-aligned in
// its field with the decimals that the field asks for or, where it is then
// wider than the field, with as many fewer as make it fit; a value that does
// not fit without decimals, and one that is not finite, is refused with a
// message that names it, so that every field keeps its columns.
class Fields {
public:
    // The section is counted from 1 and serves the messages alone.
    explicit Fields(int section) : m_section(section) {}

    QString real(double value, int width, int decimals, const char* what) const
    {
        // Must come before the loop: "nan" and "inf" are short enough for a field and would be
        // returned as its text.
        if (!std::isfinite(value)) {
            throw QStringRuntimeError(HecRasGridSaver::tr("The %1 %2 of cross section %3 is not a finite number.")
                                          .arg(HecRasGridSaver::tr(what))
                                          .arg(shown(value))
                                          .arg(m_section));
        }
        // 12345.678 in width 7 with 2 decimals first gives 12345.68, which has 8 characters, and
        // then 12345.7, which fits. %1 without L keeps the decimal point whatever the locale.
        for (int d = decimals; d >= 0; --d) {
            const QString text = QString("%1").arg(value, width, 'f', d);
            if (text.size() <= width) return text;
        }
        throw tooWide(shown(value), width, what);
    }

    QString integer(qlonglong value, int width, const char* what) const
    {
        // An integer has no decimals to give up, so 123456 in width 5 is refused at once.
        const QString text = QString("%1").arg(value, width);
        if (text.size() > width) throw tooWide(QString::number(value), width, what);
        return text;
    }

private:
    QStringRuntimeError tooWide(const QString& value, int width, const char* what) const
    {
        // Only builds the exception; the callers throw it. The name in what is translated here, at
        // run time.
        return QStringRuntimeError(
            HecRasGridSaver::tr("The %1 %2 of cross section %3 does not fit in the %4 columns of its field.")
                .arg(HecRasGridSaver::tr(what))
                .arg(value)
                .arg(m_section)
                .arg(width));
    }

    int m_section;
};

// QT_TRANSLATE_NOOP only marks the text for the translation tools. Fields looks it up with
// HecRasGridSaver::tr, so the context given here has to stay the same.
const char* const ROUGHNESS = QT_TRANSLATE_NOOP("HecRasGridSaver", "roughness");
const char* const ROUGHNESS_STATION = QT_TRANSLATE_NOOP("HecRasGridSaver", "roughness station");
const char* const WIDTH = QT_TRANSLATE_NOOP("HecRasGridSaver", "width");

void writeSingleRoughness(QTextStream& out, const Fields& f, double n, double width)
{
    // A single pair covers the section, with its width as the station. "NH " plus 5 columns, and
    // each blank plus 7, make fields of 8 columns, so the blanks are part of the layout.
    out << "NH " << QString("%1").arg(1, 5) << ' ' << f.real(n, 7, 3, ROUGHNESS) << ' ' << f.real(width, 7, 2, WIDTH)
        << '\n';
}

// Table form: (station, n) pairs from the functional's parameter points, a
// run of equal n values written once with the station of its last pair.
void writeRoughnessTable(QTextStream& out, const Fields& f, const InputConditionContainerFunctional& table,
                         const std::string& values, int section)
{
    const std::vector<double>& p = table.param();
    const std::vector<double>& v = table.value(values);
    // The loop below indexes v by the positions of p; values beyond the last parameter are
    // ignored.
    if (v.size() < p.size()) {
        throw QStringRuntimeError(
            HecRasGridSaver::tr("The roughness table of cross section %1 has fewer values than parameters.")
                .arg(section));
    }
    std::vector<std::pair<double, double>> pairs;
    // Entry 0 only gives the origin of the stations. Parameters 0, 10, 20, 30 with values 0.02,
    // 0.03, 0.03, 0.05 give the pairs (20, 0.03) and (30, 0.05): entry 1 is skipped because entry
    // 2 repeats its value.
    for (size_t j = 1; j < p.size(); ++j) {
        if (j + 1 < p.size() && v[j] == v[j + 1]) continue;
        pairs.emplace_back(p[j] - p[0], v[j]);
    }
    const qlonglong m = static_cast<qlonglong>(pairs.size());
    for (qlonglong i = 0; i < m; ++i) {
        const double station = pairs[i].first;
        const double n = pairs[i].second;
        // A card holds ten fields of 8 columns. On the first one the number of pairs takes a
        // field, so the fifth pair is split: its n ends the card and its station opens the next.
        // The same happens at every further fifth pair.
        if (i == 0) {
            out << "NH " << f.integer(m, 5, QT_TRANSLATE_NOOP("HecRasGridSaver", "number of roughness pairs")) << ' '
                << f.real(n, 7, 3, ROUGHNESS) << ' ' << f.real(station, 7, 2, ROUGHNESS_STATION);
        } else if ((i + 1) % 5 == 0) {
            // The station shares its field with "NH ", which leaves 5 columns: 99.99, 100.5 and
            // 1000 all fit. Where rounding adds a digit, as 999.96 does by becoming 1000.0, real
            // drops the decimal and writes 1000.
            const int decimals = station >= 1000 ? 0 : (station >= 100 ? 1 : 2);
            out << ' ' << f.real(n, 7, 3, ROUGHNESS) << '\n'
                << "NH " << f.real(station, 5, decimals, ROUGHNESS_STATION);
        } else {
            out << ' ' << f.real(n, 7, 3, ROUGHNESS) << ' ' << f.real(station, 7, 2, ROUGHNESS_STATION);
        }
    }
    out << '\n';
}

void writeRoughness(QTextStream& out, const Fields& f, const GridComplexConditionGroup& group, double width,
                    int section)
{
    // All four entries must be there, even those that the chosen n_type does not use; without
    // n_h_v, for example, a group of type 0 also gets the default.
    const InputConditionContainerSet& set = group.containerSet();
    const auto type = set.integers().find("n_type");
    const auto simple = set.reals().find("n_simple");
    const auto table = set.functionals().find("n_h");
    const auto tableV = set.functionals().find("n_h_v");
    if (type == set.integers().end() || simple == set.reals().end() || table == set.functionals().end() ||
        tableV == set.functionals().end()) {
        writeSingleRoughness(out, f, DEFAULT_ROUGHNESS, width);
        return;
    }
    // Type 0 takes the single value, 1 the table n_h with its values "NVAL", and 2 the table n_h_v
    // with its values "BOTN".
    switch (type->second.value()) {
    case 0: writeSingleRoughness(out, f, simple->second.value(), width); break;
    case 1: writeRoughnessTable(out, f, table->second, "NVAL", section); break;
    case 2: writeRoughnessTable(out, f, tableV->second, "BOTN", section); break;
    default: writeSingleRoughness(out, f, DEFAULT_ROUGHNESS, width);
    }
}

const char* const HEIGHT = QT_TRANSLATE_NOOP("HecRasGridSaver", "height");
const char* const POSITION = QT_TRANSLATE_NOOP("HecRasGridSaver", "position");

void writeGround(QTextStream& out, const Fields& f, const std::vector<QPointF>& points)
{
    // Each point gives its height first and its position second, five points to a card.
    for (size_t i = 0; i < points.size(); ++i) {
        const double position = points[i].x();
        const double height = points[i].y();
        // "GR" takes 2 columns of the first field, so the height there has 6 instead of 7 and the
        // later fields stay aligned.
        if (i % 5 == 0) {
            out << "GR" << f.real(height, 6, 1, HEIGHT) << ' ' << f.real(position, 7, 1, POSITION);
        } else {
            out << ' ' << f.real(height, 7, 1, HEIGHT) << ' ' << f.real(position, 7, 1, POSITION);
        }
        // Ends a full card, or the last one when it is shorter: 7 points give cards of 5 and 2.
        // The single condition also keeps a count such as 10 from leaving an empty line.
        if (i % 5 == 4 || i + 1 == points.size()) out << '\n';
    }
}

// Refuses a grid that cannot give the cards: of another kind, without the
// groups or altitude points its sections need, or with a node or an altitude
// point that is not finite (the first one in the grid's order is named).
void checkGrid(v4InputGrid* input)
{
    // writeGeometry repeats this cast and the one of the attribute as static_cast, so both kinds
    // have to be proved here.
    auto* grid = dynamic_cast<v4Structured15dGridWithCrossSection*>(input->grid());
    if (!grid) throw QStringRuntimeError(HecRasGridSaver::tr("The grid is no 1.5-D grid with cross sections."));
    const std::vector<CrossSection>& sections = grid->crossSections();
    const int n = static_cast<int>(sections.size());
    auto* attribute = dynamic_cast<GridComplexAttributeContainer*>(input->attribute("Crosssection"));
    // A grid without sections needs no attribute and passes.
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
        const std::vector<QPointF>& altitudes = sections[k].altitudeInfo();
        // writeGeometry takes the front and back of this list for the width, which an empty list
        // does not have.
        if (altitudes.empty()) {
            throw QStringRuntimeError(HecRasGridSaver::tr("Cross section %1 has no altitude point.").arg(k + 1));
        }
        // Nodes and sections share their index: node k gives the place of section k.
        const QPointF node = grid->point2d(k);
        if (!std::isfinite(node.x()) || !std::isfinite(node.y())) {
            throw QStringRuntimeError(HecRasGridSaver::tr("The node of cross section %1 is not finite: x %2, y %3.")
                                          .arg(k + 1)
                                          .arg(shown(node.x()))
                                          .arg(shown(node.y())));
        }
        for (size_t i = 0; i < altitudes.size(); ++i) {
            if (std::isfinite(altitudes[i].x()) && std::isfinite(altitudes[i].y())) continue;
            throw QStringRuntimeError(HecRasGridSaver::tr("The altitude point %1 of cross section %2 is not finite: "
                                                          "position %3, height %4.")
                                          .arg(i + 1)
                                          .arg(k + 1)
                                          .arg(shown(altitudes[i].x()))
                                          .arg(shown(altitudes[i].y())));
        }
    }
}

// Writes the cards of a grid that checkGrid let pass.
void writeGeometry(QTextStream& out, v4InputGrid* input)
{
    auto* grid = static_cast<v4Structured15dGridWithCrossSection*>(input->grid());
    const std::vector<CrossSection>& sections = grid->crossSections();
    const int n = static_cast<int>(sections.size());
    auto* attribute = static_cast<GridComplexAttributeContainer*>(input->attribute("Crosssection"));
    // The 45 blanks after "J1" put the 1 in column 48, the end of the sixth field of 8 columns.
    out << "T1      HEC-RAS\n"
        << "T2      \n"
        << "T3      \n"
        << "*\n"
        << "J1" << QString(45, ' ') << "1\n"
        << "*\n"
        << "QT\n"
        << "*\n";
    // With three sections k runs 2, 1, 0, so the cards carry the section numbers 3, 2, 1.
    for (int t = 0; t < n; ++t) {
        const int k = n - 1 - t;
        const Fields f(k + 1);
        const std::vector<QPointF>& altitudes = sections[k].altitudeInfo();
        // The distance to the section written just before, which is k + 1. The first one written
        // has none, and the test also keeps point2d from being asked for a node past the last
        // section.
        const double reach = t == 0 ? 0 : Umbo::distance(grid->point2d(k + 1), grid->point2d(k));
        // Relies on the order of the points: the first and last are taken as the two ends, with no
        // search for the extremes.
        const double width = altitudes.back().x() - altitudes.front().x();
        const char* const reachLength = QT_TRANSLATE_NOOP("HecRasGridSaver", "reach length");
        // "X1 " and 5 columns make the first field of 8. The one reach length fills three fields
        // in a row.
        out << "X1 " << f.integer(k + 1, 5, QT_TRANSLATE_NOOP("HecRasGridSaver", "section number"))
            << f.integer(static_cast<qlonglong>(altitudes.size()), 8,
                         QT_TRANSLATE_NOOP("HecRasGridSaver", "number of altitude points"))
            << QString("%1").arg(0, 8) << f.real(width, 8, 2, WIDTH) << f.real(reach, 8, 2, reachLength)
            << f.real(reach, 8, 2, reachLength) << f.real(reach, 8, 2, reachLength) << '\n';
        writeRoughness(out, f, attribute->groups()[t], width, k + 1);
        writeGround(out, f, altitudes);
    }
}

} // namespace

HecRasGridSaver::~HecRasGridSaver() = default;

QString HecRasGridSaver::caption() const { return tr("HEC-RAS"); }

bool HecRasGridSaver::isGridTypeSupported(int gridType) const { return gridType == GRIDTYPE_15D_WITH_CROSSSECTION; }

// Looked up in the context of QObject, unlike the caption, so its translation has to be filed
// there.
QStringList HecRasGridSaver::fileFilters() const { return QStringList() << QObject::tr("HEC-RAS text files (*.dat)"); }

bool HecRasGridSaver::exportGrid(v4InputGrid* grid, const QString& fileName, const QString& /*selectedFilter*/,
                                 CoordinateSystem* /*cs*/, QWidget* parent)
{
    // The cards are made before the file is opened, so that a grid they
    // cannot hold is refused with the earlier file untouched; a file that
    // cannot be made gives false without a message.
    QString cards;
    return guardedExport(
        fileName, parent, "HecRasGridSaver", false,
        [&] {
            checkGrid(grid);
            QTextStream out(&cards);
            writeGeometry(out, grid);
        },
        [&](QIODevice* file) {
            // The stream buffers its text, so a failing device may show in the status only after
            // the flush. The exception makes guardedExport drop the new file.
            QTextStream out(file);
            out << cards;
            out.flush();
            if (out.status() != QTextStream::Ok) throw QStringRuntimeError(file->errorString());
        });
}
