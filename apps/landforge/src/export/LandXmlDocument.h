#pragma once

#include <utility>
#include <vector>

#include <QDateTime>
#include <QString>

#include "draw/OtherViewHelpers.h"
#include "tin/core/Point2D.h"

class QXmlStreamWriter;

namespace tin {
namespace core {
class Tin;
}
} // namespace tin

namespace landforge {

class LandXmlExportSetting;

// One cross section as the LandXML document writes it: its name, its plan end
// points, the current TIN's elevation at its start (when it has one) and its
// profiles along the extended line on the base and on the current TIN.
struct LandXmlSection {
    QString name;
    tin::core::Point2D start;
    tin::core::Point2D end;
    bool hasStartElevation = false;
    double startElevation = 0;
    std::vector<CrossSectionLhTableRow> original;
    std::vector<CrossSectionLhTableRow> designed;
};

// A bank line: its vertices and its profile as (station, elevation) pairs.
struct LandXmlBank {
    std::vector<tin::core::Point2D> vertices;
    std::vector<std::pair<double, double>> profile;
};

// Everything one document holds. A bank with no vertices is not written; the
// two TINs must be set.
struct LandXmlContent {
    const LandXmlExportSetting* setting = nullptr;
    QDateTime written;
    std::vector<LandXmlSection> sections;
    LandXmlBank leftBank;
    LandXmlBank rightBank;
    const tin::core::Tin* original = nullptr;
    const tin::core::Tin* designed = nullptr;
};

// The profile of a bank line on a TIN: the stations of its vertices and of
// every crossing of a TIN edge with its segments (a station met again keeps
// its first point), with the TIN's elevation there; points outside the TIN
// are left out.
std::vector<std::pair<double, double>> landXmlBankProfile(const std::vector<tin::core::Point2D>& vertices,
                                                          const tin::core::Tin& tin);

// Writes the element "LandXML" with everything inside it; the writer must
// write to a device (the surfaces' lines go to it directly).
void writeLandXmlDocument(QXmlStreamWriter* writer, const LandXmlContent& content);

// Writes the whole document (declaration included) into a file beside the
// target and puts it in the target's place at the end; false when that
// fails, the earlier file left as it was and *failure, when given, naming
// the file and the system's reason. *notice, when given, tells after a
// write what of the earlier file could not be kept (its group).
bool writeLandXmlFile(const QString& filename, const LandXmlContent& content, QString* failure = nullptr,
                      QString* notice = nullptr);

} // namespace landforge
