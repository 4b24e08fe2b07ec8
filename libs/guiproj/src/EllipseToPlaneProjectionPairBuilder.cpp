/*
 * Reads the list resource once, in the constructor, and turns each usable definition line into an
 * owned pair whose caption is the latest "#" line above it. The lookups afterwards only read the
 * finished vector and its name index, so returned pointers last as long as the builder.
 */
#include "guiproj/EllipseToPlaneProjectionPairBuilder.h"

#include "proj/ProjectionPairLonLatDegreeToPlane.h"

#include <QFile>
#include <QRegularExpression>
#include <QTextStream>

#include <unordered_map>

namespace guiproj {

namespace {

// The pair from longitude and latitude on the definition's ellipsoid or
// datum to the definition; null when it names neither.
proj::ProjectionPair* makePair(const QString& definition)
{
    static const QRegularExpression ellipsoid("\\+ellps=([a-zA-Z0-9_\\-]+) ");
    static const QRegularExpression datum("\\+datum=([a-zA-Z0-9_\\-]+) ");
    const QRegularExpressionMatch e = ellipsoid.match(definition);
    const QRegularExpressionMatch d = datum.match(definition);
    if (!e.hasMatch() && !d.hasMatch()) return nullptr;
    // The source keeps just the ellipsoid and datum: "+proj=utm +zone=54 +datum=WGS84 +units=m"
    // gives "+proj=latlong +datum=WGS84".
    QString source = "+proj=latlong";
    if (e.hasMatch()) source += QString(" +ellps=%1").arg(e.captured(1));
    if (d.hasMatch()) source += QString(" +datum=%1").arg(d.captured(1));
    return new proj::ProjectionPairLonLatDegreeToPlane(source.trimmed().toStdString(),
                                                       definition.trimmed().toStdString());
}

} // namespace

struct EllipseToPlaneProjectionPairBuilder::Impl {
    // The vector owns the pairs; the index only borrows them.
    ~Impl()
    {
        for (proj::ProjectionPair* p : pairs) delete p;
    }

    std::vector<proj::ProjectionPair*> pairs;
    std::unordered_map<std::string, proj::ProjectionPair*> index;
};

EllipseToPlaneProjectionPairBuilder::EllipseToPlaneProjectionPairBuilder(QObject* parent)
    : QObject(parent), m_impl(new Impl)
{
    // The whole line must match: "<4326>+proj=longlat +datum=WGS84 +no_defs <>" gives the code
    // 4326 and the text before "<>".
    static const QRegularExpression definitionLine(QRegularExpression::anchoredPattern("<([0-9]+)>(.+)<>"));
    QFile file(":/data/epsg.txt");
    // Without the resource the builder stays empty and lookups return null.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return;
    QTextStream in(&file);
    QString title;
    QString line;
    while (in.readLineInto(&line)) {
        if (line.startsWith('#')) {
            title = line.mid(1).trimmed();
            continue;
        }
        QString name;
        QString definition;
        const QRegularExpressionMatch m = definitionLine.match(line);
        if (m.hasMatch()) {
            name = QString("EPSG:%1").arg(m.captured(1));
            definition = m.captured(2).trimmed();
        }
        // A line that did not match leaves the definition empty, so makePair returns null; a pair
        // that is not kept is deleted here.
        std::unique_ptr<proj::ProjectionPair> pair(makePair(definition));
        if (pair && !name.isEmpty() && !title.isEmpty()) {
            pair->setName(name.toStdString());
            pair->setCaption(title.toStdString());
            m_impl->pairs.push_back(pair.release());
        }
    }
    // emplace keeps the first pair of a repeated name, while the vector holds them all.
    for (proj::ProjectionPair* p : m_impl->pairs) m_impl->index.emplace(p->name(), p);
}

EllipseToPlaneProjectionPairBuilder::~EllipseToPlaneProjectionPairBuilder() = default;

const std::vector<proj::ProjectionPair*>& EllipseToPlaneProjectionPairBuilder::projectionPairs() const
{
    return m_impl->pairs;
}

proj::ProjectionPair* EllipseToPlaneProjectionPairBuilder::projectionPair(const std::string& name) const
{
    const auto it = m_impl->index.find(name);
    return it == m_impl->index.end() ? nullptr : it->second;
}

} // namespace guiproj
