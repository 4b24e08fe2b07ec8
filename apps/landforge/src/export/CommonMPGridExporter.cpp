/*
 * Turns surveyed sections into three Shift-JIS CSV files: kilometer posts, longitudinal section
 * and cross sections. crossSectionRows prepares the rows of one section by merging panel lines and
 * attribute pieces into its height profile, with rowAt finding or inserting the row for a
 * distance. writeFiles checks the codec and the texts, asks about existing files, builds all three
 * texts in memory and only then opens the output set. Each text starts with a header from the
 * resources, followed by data between "[start]" and "[end]" lines.
 */
#include "export/CommonMPGridExporter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextCodec>
#include <QTextStream>

#include "export/CommonMPExportSetting.h"
#include "guimisc/ReplacingFile.h"

// The editor's resources live in its static library; the header templates
// must be registered also when no main window has done it.
static void registerEditorResources()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(landforge);
        return true;
    }();
    (void)registered;
}

namespace landforge {

const char* const CommonMPGridExporter::ATTRIBUTE_GROUPS[4] = {"roughness", "deadarea", "vegetationheight",
                                                               "vegetationdensity"};
// These names begin with a slash, so writeFiles joins them directly to the folder name.
const char* const CommonMPGridExporter::KILOMETER_POST_FILE = "/CMP_kilometer-post.csv";
const char* const CommonMPGridExporter::LONGITUDINAL_SECTION_FILE = "/CMP_longitudinal_section.csv";
const char* const CommonMPGridExporter::CROSS_SECTION_FILE = "/CMP_cross_section.csv";

namespace {

const char* const CODEC_NAME = "SJIS";
const QLatin1Char COMMA(',');
const QLatin1Char NEWLINE('\n');

// QString::number ignores the locale, so the decimal sign is a point and cannot be mistaken for a
// field separator. 12.34567 gives "12.346".
QString fixed3(double v) { return QString::number(v, 'f', 3); }

// A header resource as text: Shift-JIS lines, each ending in a line feed.
QString header(const char* resource)
{
    registerEditorResources();
    QFile file(QString::fromLatin1(resource));
    if (!file.open(QIODevice::ReadOnly)) return QString();
    QTextStream in(&file);
    in.setCodec(CODEC_NAME);
    return in.readAll();
}

// The three fields that open a section's record in all three files; there is no trailing comma, so
// the caller adds what follows.
QString nameFields(const CommonMPExportSetting& setting, const QString& sectionName)
{
    return setting.riverName.value() + COMMA + setting.surveyDate.value() + COMMA + sectionName;
}

// Fields are written without quoting, so any of these characters would shift or split the columns.
bool unsafeText(const QString& text)
{
    return text.contains(COMMA) || text.contains(QLatin1Char('"')) || text.contains(QLatin1Char('\n')) ||
           text.contains(QLatin1Char('\r'));
}

// False, with *error naming the file and the system's reason.
bool writeFailed(const guimisc::ReplacingSet& files, QString* error)
{
    *error = CommonMPGridExporter::tr("Grid data could not be written: %1").arg(files.failure());
    return false;
}

} // namespace

// Returns the index of the row at distance l, inserting one if l falls between two rows; -1 only
// when there are no rows. The rows must be in ascending order of l. An insertion moves later rows
// up by one, so indexes above it that a caller already holds become stale.
int CommonMPGridExporter::rowAt(std::vector<CrossSectionRow>* rows, double l)
{
    if (rows->empty()) return -1;
    // Outside the rows' range the nearest end row stands for the distance.
    if (l < rows->front().l) return 0;
    for (std::size_t i = 0; i < rows->size(); ++i) {
        const CrossSectionRow& r = (*rows)[i];
        // An exact match reuses the row, so repeated calls with one distance add no duplicates.
        if (r.l == l) return static_cast<int>(i);
        if (r.l > l) {
            // Index i is at least 1 here: l is not below the first row, so the first row either
            // matched or lies before l.
            const CrossSectionRow& before = (*rows)[i - 1];
            CrossSectionRow inserted = before;
            inserted.l = l;
            // Linear interpolation of the height. Between (l 0, z 10) and (l 10, z 20), l = 4
            // gives 10 + 10 * 4 / 10 = 14. This is computed before the insert, which invalidates
            // the references r and before.
            inserted.z = before.z + (r.z - before.z) * (l - before.l) / (r.l - before.l);
            rows->insert(rows->begin() + static_cast<std::ptrdiff_t>(i), inserted);
            return static_cast<int>(i);
        }
    }
    return static_cast<int>(rows->size()) - 1;
}

std::vector<CommonMPGridExporter::CrossSectionRow>
CommonMPGridExporter::crossSectionRows(const std::vector<CrossSectionLhTableRow>& profile,
                                       const std::array<double, 4>& panelLs,
                                       const std::array<std::vector<AttributePiece>, 4>& pieces)
{
    std::vector<CrossSectionRow> rows;
    rows.reserve(profile.size() + 12);
    for (const CrossSectionLhTableRow& p : profile) {
        CrossSectionRow r;
        r.l = p.l;
        r.z = p.h;
        rows.push_back(r);
    }
    for (int k = 0; k < 4; ++k) {
        if (std::isnan(panelLs[k])) continue; // the line does not cross the section
        const int at = rowAt(&rows, panelLs[k]);
        // Panels are numbered 1 to 4, and 0 means none. If two lines fall on the same row, the
        // later one replaces the earlier number.
        if (at >= 0) rows[at].panel = k + 1;
    }
    for (int a = 0; a < 4; ++a) {
        for (const AttributePiece& piece : pieces[a]) {
            // The limits may come in either order, and the start is not allowed below distance 0:
            // limits 5 and -3 give the stretch 0 to 5.
            const double b = std::max(0.0, std::min(piece.lower, piece.upper));
            const double c = std::max(piece.lower, piece.upper);
            // The start is looked up first: an insertion for the end c, when c is not below b,
            // happens after this row and leaves its index valid. In the opposite order, inserting
            // the start would shift the end index.
            const int from = rowAt(&rows, b);
            const int to = rowAt(&rows, c);
            if (from < 0) continue;
            // A value is stored on the row where its stretch ends, so the row at the piece's start
            // is left out. With rows at 0, 10 and 20, a piece from 10 to 20 marks only the row at
            // 20. A piece wholly beyond the last row has both ends on that row and marks nothing.
            for (int i = from + 1; i <= to; ++i) {
                CrossSectionRow& r = rows[i];
                switch (a) {
                case Roughness: r.roughness = piece.value; break;
                case DeadArea: r.deadArea = piece.value; break;
                case VegetationHeight: r.vegetationHeight = piece.value; break;
                default: r.vegetationDensity = piece.value; break;
                }
            }
        }
    }
    return rows;
}

// Returns the first text that cannot go into a CSV field: river name, then survey date, then
// section names. A null string means none was found, which is why the caller tests isNull.
QString CommonMPGridExporter::offendingText(const CommonMPExportSetting& setting, const std::vector<Section>& sections)
{
    if (unsafeText(setting.riverName.value())) return setting.riverName.value();
    if (unsafeText(setting.surveyDate.value())) return setting.surveyDate.value();
    for (const Section& s : sections) {
        if (unsafeText(s.name)) return s.name;
    }
    return QString();
}

QString CommonMPGridExporter::kilometerPostText(const CommonMPExportSetting& setting,
                                                const std::vector<Section>& sections)
{
    QString text = header(":/data/cmp/CMP_kilometer-post_header1.txt");
    const int cs = setting.coordinateSystem.value();
    text += QString::number(cs) + COMMA;
    // The comma is written in any case, so systems without zones leave the number field empty:
    // code 1 gives "1," and code 3 with zone 9 gives "3,9".
    if (cs != 1 && cs != 2) text += QString::number(setting.systemNumber.value());
    text += NEWLINE;
    text += header(":/data/cmp/CMP_kilometer-post_header2.txt");
    text += QStringLiteral("[start]\n");
    for (const Section& s : sections) {
        // For both end points y is written before x.
        text += nameFields(setting, s.name) + COMMA + fixed3(s.start.y()) + COMMA + fixed3(s.start.x()) + COMMA +
                fixed3(s.end.y()) + COMMA + fixed3(s.end.x()) + NEWLINE;
    }
    text += QStringLiteral("[end]\n");
    return text;
}

QString CommonMPGridExporter::longitudinalSectionText(const CommonMPExportSetting& setting,
                                                      const std::vector<Section>& sections)
{
    QString text = header(":/data/cmp/CMP_longitudinal_section_header.txt");
    text += QStringLiteral("[start]\n");
    double cumulative = 0;
    for (std::size_t i = 0; i < sections.size(); ++i) {
        const Section& s = sections[i];
        double interval = 0;
        if (i > 0) {
            const tin::core::Point2D& previous = sections[i - 1].centreCrossing;
            // Straight distance between the centre crossings of neighbouring sections, so the
            // sections must be in order along the river. Crossings (0, 0), (3, 4) and (3, 10) give
            // intervals 0, 5 and 6 and running totals 0, 5 and 11. The total is summed unrounded;
            // only the output is cut to three decimals.
            interval = std::hypot(s.centreCrossing.x() - previous.x(), s.centreCrossing.y() - previous.y());
        }
        cumulative += interval;
        text += nameFields(setting, s.name) + COMMA + fixed3(cumulative) + COMMA + fixed3(interval);
        if (i == 0) {
            // Only the first section's line carries these further columns: 42 empty fields, 11
            // fixed values and 9 empty fields. The other lines end after the interval.
            text += QString(42, COMMA) + QStringLiteral(",0.05,0.04,0.07,0.04,0.03,0.03,0.10,0.17,30,0,0") +
                    QString(9, COMMA);
        }
        text += NEWLINE;
    }
    text += QStringLiteral("[end]\n");
    return text;
}

QString CommonMPGridExporter::crossSectionText(const CommonMPExportSetting& setting,
                                               const std::vector<Section>& sections)
{
    QString text = header(":/data/cmp/CMP_cross_section_header.txt");
    // Unlike in the other two files, each section gets its own "[start]" and "[end]" block, with
    // the name fields on a line of their own.
    for (const Section& s : sections) {
        text += QStringLiteral("[start]\n");
        text += nameFields(setting, s.name) + NEWLINE;
        for (const CrossSectionRow& r : s.rows) {
            // Nine fields per row, the seventh and ninth always empty; unset marks stay empty, but
            // their commas remain to keep the columns in place. Distance 4, height 14, panel 2,
            // roughness 0.03 and a dead area without vegetation give "4.000,14.000,2,0.030,1,,,,".
            text += fixed3(r.l) + COMMA + fixed3(r.z) + COMMA;
            if (r.panel != 0) text += QString::number(r.panel);
            text += COMMA + fixed3(r.roughness.toDouble()) + COMMA;
            if (r.deadArea.toBool()) text += QLatin1Char('1');
            text += COMMA;
            const double height = r.vegetationHeight.toDouble();
            if (height != 0) text += fixed3(height);
            text += COMMA;
            text += COMMA;
            if (r.vegetationDensity.toInt() != 0) text += QLatin1Char('1');
            text += COMMA;
            text += NEWLINE;
        }
        text += QStringLiteral("[end]\n");
    }
    return text;
}

// Returns true once the three files are committed. On false, *error holds the message, or is empty
// when the user declined to replace files. error must not be null, while notice may be. Without a
// mayReplace function existing files are replaced unasked.
bool CommonMPGridExporter::writeFiles(const CommonMPExportSetting& setting, const std::vector<Section>& sections,
                                      QString* error,
                                      const std::function<bool(const QStringList& existing)>& mayReplace,
                                      QString* notice)
{
    QTextCodec* codec = QTextCodec::codecForName(CODEC_NAME);
    if (!codec) {
        *error = tr("The Shift-JIS text codec is not available; no file was written.");
        return false;
    }
    const QString bad = offendingText(setting, sections);
    if (!bad.isNull()) {
        *error = tr("The text \"%1\" holds a comma, a double quote or a line break, which the CSV files cannot "
                    "hold; no file was written.")
                     .arg(bad);
        return false;
    }
    const QString folder = setting.folderName.value();
    const std::array<QString, 3> paths = {folder + QLatin1String(KILOMETER_POST_FILE),
                                          folder + QLatin1String(LONGITUDINAL_SECTION_FILE),
                                          folder + QLatin1String(CROSS_SECTION_FILE)};
    QStringList existing;
    for (const QString& path : paths) {
        if (QFileInfo::exists(path)) existing << path;
    }
    if (!existing.isEmpty() && mayReplace && !mayReplace(existing)) {
        // The cleared text lets the caller tell a refusal from a failure, so that no error need be
        // shown.
        error->clear();
        return false;
    }
    const std::array<QString, 3> texts = {kilometerPostText(setting, sections),
                                          longitudinalSectionText(setting, sections),
                                          crossSectionText(setting, sections)};
    // The three replace the earlier ones together, once all are on disk.
    guimisc::ReplacingSet files({paths[0], paths[1], paths[2]});
    if (!files.open(QIODevice::WriteOnly)) return writeFailed(files, error);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const QByteArray bytes = codec->fromUnicode(texts[i]);
        // Compared with the encoded length, not the text length: a Japanese character can be one
        // QChar but two bytes in Shift-JIS.
        if (files.file(static_cast<int>(i))->write(bytes) != bytes.size()) break;
    }
    if (!files.commit()) return writeFailed(files, error);
    if (notice) *notice = files.notice();
    return true;
}

} // namespace landforge
