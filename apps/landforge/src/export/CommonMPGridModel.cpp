// The CommonMP grid export's reading of an edit-mode model: the reference
// polylines and their checks, each section's rows, and the run of the export.

#include "export/CommonMPGridExporter.h"

#include <QDir>
#include <QStandardItem>

#include <geos/geom/Geometry.h>

#include "crosssections/CrossSectionGroupItem.h"
#include "crosssections/CrossSectionItem.h"
#include "export/CommonMPExportSetting.h"
#include "export/ExportSupport.h"
#include "geodata/GeoDataPolylineItem.h"
#include "model/ProjectModel.h"
#include "tin/core/Polygon.h"
#include "tin/core/Tin.h"
#include "tinitem/TinItem.h"

#include "mvc/core/Model.h"
#include "mvc/core/UserQuestions.h"

namespace landforge {

namespace {

// Indices 0 to 3 are the panel lines and 4 is the centre line. ReferencePolylines is filled in
// this same order, and section() relies on it when it turns index k into a panel distance.
const char* const REFERENCE_TEXTS[5] = {"1", "2", "3", "4", "C"};
const int CENTRE = 4;

} // namespace

// Null entries are left in place, so a caller must run checkPolylines() before it dereferences the
// result.
CommonMPGridExporter::ReferencePolylines CommonMPGridExporter::referencePolylines(mvc::core::Model* model)
{
    ReferencePolylines lines{};
    for (int i = 0; i < 5; ++i) {
        // Lower case is needed because the lookup compares with the lower-cased browser text: "C"
        // is searched as "c", while the warnings still show "C".
        lines[i] = findReferencePolyline(model, QString::fromLatin1(REFERENCE_TEXTS[i]).toLower());
    }
    return lines;
}

// Runs three checks in a fixed order: all five lines exist, no two of them meet, and each section
// crosses each line in exactly one part. The later checks dereference the lines, so the first one
// must return before them.
bool CommonMPGridExporter::checkPolylines(mvc::core::Model* model)
{
    EditModeProjectModel* root = editModeProjectModel(model);
    // Without an edit-mode project the questions go to the windowless object. Every lookup then
    // yields null, so the missing-lines check returns before root is dereferenced further down.
    mvc::core::UserQuestions& user = root ? model->questions() : mvc::core::questionsWithoutWindow();
    const ReferencePolylines lines = referencePolylines(model);
    QStringList missing;
    for (int i = 0; i < 5; ++i) {
        if (!lines[i]) missing << QString::fromLatin1(REFERENCE_TEXTS[i]);
    }
    if (!missing.isEmpty()) {
        user.warning(tr("Warning"), tr("Polylines %1 does not exists.").arg(missing.join(", ")));
        return false;
    }
    for (int i = 0; i < 5; ++i) {
        // Starting at i + 1 tests each of the ten pairs once and never a line against itself.
        for (int j = i + 1; j < 5; ++j) {
            if (linesMeet(*lines[i]->polyline(), *lines[j]->polyline())) {
                user.warning(tr("Warning"), tr("The five polylines should not have cross sections."));
                return false;
            }
        }
    }
    QStringList entries;
    for (CrossSectionItem* item : root->crossSectionGroupItem()->crossSections()) {
        const tin::core::Polyline line = item->polyline(false);
        for (int i = 0; i < 5; ++i) {
            // Both 0 and 2 or more parts are listed: a section that crosses line "2" twice has no
            // single panel mark, just as one that misses it. All failing pairs are gathered first,
            // so one box shows them together.
            if (lineCrossingParts(line, *lines[i]->polyline()) != 1) {
                entries << item->caption() + QStringLiteral(", ") + browserText(lines[i]);
            }
        }
    }
    if (!entries.isEmpty()) {
        user.warning(tr("Warning"), tr("The following pairs of polylines and cross sections does not intersects: \n%1")
                                        .arg(entries.join('\n')));
        return false;
    }
    return true;
}

// All five entries of lines must be non-null; exportFiles() ensures this by running
// checkPolylines() first.
CommonMPGridExporter::Section CommonMPGridExporter::section(const CrossSectionItem& item,
                                                            const ReferencePolylines& lines, const tin::core::Tin& tin)
{
    Section s;
    s.name = item.name();
    s.start = tin::core::Point2D(item.startX(), item.startY());
    s.end = tin::core::Point2D(item.endX(), item.endY());
    const tin::core::Polyline line = item.polyline(false);
    tin::core::Point2D crossing;
    std::array<double, 4> panelLs{};
    for (int k = 0; k < 4; ++k) {
        // NaN stands for a line that is not crossed. Zero could not serve, because it is the valid
        // distance of the section's start.
        panelLs[k] = firstCrossing(line, *lines[k]->polyline(), &crossing) ? item.distanceFromStart(crossing)
                                                                           : std::numeric_limits<double>::quiet_NaN();
    }
    // Without a centre crossing the section's start takes its place, so the field always holds a
    // point of the section.
    if (!firstCrossing(line, *lines[CENTRE]->polyline(), &s.centreCrossing)) s.centreCrossing = s.start;
    std::array<std::vector<AttributePiece>, 4> pieces;
    // Index a follows ATTRIBUTE_GROUPS. The pieces keep the order in which the item returns them,
    // which matters because a later piece overwrites an earlier one where they overlap.
    for (int a = 0; a < 4; ++a) {
        for (const auto& polygon : item.polygonIntersectionLs(QString::fromLatin1(ATTRIBUTE_GROUPS[a]))) {
            for (const auto& piece : polygon.second) {
                pieces[a].push_back({polygon.first->value(), piece.first, piece.second});
            }
        }
    }
    s.rows = crossSectionRows(item.lhTableOf(&tin, false), panelLs, pieces);
    return s;
}

// Each check guards what follows it: the TIN must exist before empty() is called on it, and the
// polylines must be complete before section() uses them. Nothing is written until every section
// has been built in memory.
bool CommonMPGridExporter::exportFiles(const CommonMPExportSetting& setting, mvc::core::Model* model)
{
    EditModeProjectModel* root = editModeProjectModel(model);
    if (!root) return false;
    mvc::core::UserQuestions& user = model->questions();
    const tin::core::Tin* tin = root->tinItem()->tin();
    if (!tin) {
        user.warning(tr("Warning"), tr("The project has no TIN; there is nothing to export."));
        return false;
    }
    if (tin->empty()) {
        user.warning(tr("Warning"), tr("The TIN has no triangles: nothing to export"));
        return false;
    }
    // The failed check has already shown its own warning, so nothing is added here.
    if (!checkPolylines(model)) return false;
    const ReferencePolylines lines = referencePolylines(model);
    std::vector<Section> sections;
    for (CrossSectionItem* item : root->crossSectionGroupItem()->crossSections()) {
        sections.push_back(section(*item, lines, *tin));
    }
    // The folder was typed or picked as a folder: no one asked about the
    // files in it yet.
    const auto mayReplace = [&user](const QStringList& existing) {
        QStringList names;
        for (const QString& path : existing) names << QDir::toNativeSeparators(path);
        return user.askYesNo(
            tr("Warning"),
            tr("These files exist already:\n%1\nDo you want to replace them?").arg(names.join(QLatin1Char('\n'))));
    };
    QString error;
    QString notice;
    // False with an empty error means that the user declined to replace the files, which needs no
    // further message.
    if (!writeFiles(setting, sections, &error, mayReplace, &notice)) {
        if (!error.isEmpty()) user.critical(tr("Error"), error);
        return false;
    }
    // A notice does not turn the export into a failure: the three files are written, and the
    // result stays true.
    if (!notice.isEmpty()) user.warning(tr("Warning"), notice);
    return true;
}

} // namespace landforge
