#pragma once

#include <array>
#include <functional>
#include <vector>

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "draw/OtherViewHelpers.h"
#include "tin/core/Point2D.h"

namespace mvc {
namespace core {
class Model;
}
} // namespace mvc

namespace tin {
namespace core {
class Polyline;
class Tin;
} // namespace core
} // namespace tin

namespace landforge {

class CommonMPExportSetting;
class CrossSectionItem;
class GeoDataPolylineItem;

// The three Shift-JIS CSV files of a CommonMP grid: the kilometer posts (the
// sections' ends), the longitudinal section (stations along the centre line)
// and the cross sections (each profile split into panels by the reference
// lines and attributed from the geodata polygons). The routines here work on
// plain data; the model is read by the export item.
class CommonMPGridExporter {
    Q_DECLARE_TR_FUNCTIONS(landforge::CommonMPGridExporter)

public:
    // One row of the cross-section file.
    struct CrossSectionRow {
        double l = 0;
        double z = 0;
        int panel = 0;
        QVariant roughness = 0.02;
        QVariant deadArea = 0;
        QVariant vegetationHeight = 0;
        QVariant vegetationDensity = 0;
    };

    // A piece [lower, upper] of a section's line inside a polygon of value
    // `value`.
    struct AttributePiece {
        QVariant value;
        double lower = 0;
        double upper = 0;
    };

    // The attribute groups, in the order in which they are applied.
    enum Attribute { Roughness, DeadArea, VegetationHeight, VegetationDensity };
    static const char* const ATTRIBUTE_GROUPS[4];

    // One section as the files write it.
    struct Section {
        QString name;
        tin::core::Point2D start;
        tin::core::Point2D end;
        tin::core::Point2D centreCrossing; // first point where the line meets the centre line
        std::vector<CrossSectionRow> rows;
    };

    static const char* const KILOMETER_POST_FILE;
    static const char* const LONGITUDINAL_SECTION_FILE;
    static const char* const CROSS_SECTION_FILE;

    // The position of the row at l: the row whose l equals it, else a new row
    // inserted before the first greater one (elevation interpolated, panel and
    // values copied from the row before). A distance below the first row or
    // above the last goes to that end row; -1 for no rows.
    static int rowAt(std::vector<CrossSectionRow>* rows, double l);

    // A section's rows: its profile, the panel marks 1 to 4 at the distances
    // where the reference lines cross it, and the polygon pieces of each
    // attribute group in the order given (a later piece overwrites an earlier).
    static std::vector<CrossSectionRow> crossSectionRows(const std::vector<CrossSectionLhTableRow>& profile,
                                                         const std::array<double, 4>& panelLs,
                                                         const std::array<std::vector<AttributePiece>, 4>& pieces);

    // The first text field (river name, survey date, section name) that holds
    // a comma, a double quote or a line break; a null string when none does.
    static QString offendingText(const CommonMPExportSetting& setting, const std::vector<Section>& sections);

    // The contents of the three files.
    static QString kilometerPostText(const CommonMPExportSetting& setting, const std::vector<Section>& sections);
    static QString longitudinalSectionText(const CommonMPExportSetting& setting, const std::vector<Section>& sections);
    static QString crossSectionText(const CommonMPExportSetting& setting, const std::vector<Section>& sections);

    // Writes the three files into the setting's folder after checking the
    // Shift-JIS codec and the text fields; false with *error set (naming the
    // file or the text) when something fails. No file is written when a check
    // fails. When some of the three exist already, mayReplace (when given)
    // is asked with their paths first; its no writes nothing and leaves
    // *error empty. The three are written beside themselves and replace the
    // earlier ones only once all three are on disk: a failure leaves the
    // earlier files byte for byte, and *error names the file and the
    // system's reason. *notice, when given, tells after a write what of the
    // earlier files could not be kept (their group).
    static bool writeFiles(const CommonMPExportSetting& setting, const std::vector<Section>& sections, QString* error,
                           const std::function<bool(const QStringList& existing)>& mayReplace = {},
                           QString* notice = nullptr);

    // The reference polylines "1", "2", "3", "4" and "C" of the project (null
    // where missing), found by their browser text in lower case.
    using ReferencePolylines = std::array<GeoDataPolylineItem*, 5>;
    static ReferencePolylines referencePolylines(mvc::core::Model* model);

    // The checks of the reference polylines against each other and against
    // the sections; the first failure is shown in a warning box.
    static bool checkPolylines(mvc::core::Model* model);

    // A section with its rows on the TIN, its panel marks and attribute values.
    static Section section(const CrossSectionItem& item, const ReferencePolylines& lines, const tin::core::Tin& tin);

    // The whole export of an edit-mode model: the checks, then the three
    // files; true when all three were written. Failures are shown in message
    // boxes on the model's main window.
    static bool exportFiles(const CommonMPExportSetting& setting, mvc::core::Model* model);
};

} // namespace landforge
