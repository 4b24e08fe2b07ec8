/*
 * Runs a LandXML export from the project tree and keeps the last accepted setting with the
 * project. exportLandXml asks for the setting, has collectContent gather sections, bank lines and
 * both TINs from the model, then passes the result to writeLandXmlFile and reports the outcome.
 * The content only points to the setting and the TINs, so these must stay alive and unchanged
 * until the write is done.
 */
#include "export/LandXmlExportItem.h"

#include "crosssections/CrossSectionGroupItem.h"
#include "crosssections/CrossSectionItem.h"
#include "export/ExportQuestions.h"
#include "export/ExportSupport.h"
#include "export/LandXmlDocument.h"
#include "geodata/GeoDataPolylineItem.h"
#include "model/ProjectModel.h"
#include "project/Project.h"
#include "project/ProjectFile.h"
#include "project/ProjectProperty.h"
#include "tin/core/Polygon.h"
#include "tin/core/Tin.h"
#include "tinitem/TinItem.h"

#include "mvc/core/UserQuestions.h"

#include <QDir>

namespace landforge {

struct LandXmlExportItem::Impl {
    LandXmlExportSetting setting;
};

LandXmlExportItem::LandXmlExportItem(mvc::core::ModelItem* parent)
    : ModelItem(Folder, tr("LandXML export setting"), parent, 0), m_impl(new Impl)
{}

LandXmlExportItem::~LandXmlExportItem() = default;

const LandXmlExportSetting& LandXmlExportItem::setting() const { return m_impl->setting; }

// Returns false after warning the user, before anything is put into the content. The content keeps
// the address of the setting, so the caller must pass one that outlives it.
bool LandXmlExportItem::collectContent(const LandXmlExportSetting& setting, LandXmlContent* content) const
{
    EditModeProjectModel* root = editModeProjectModel(model());
    const tin::core::Tin* original = root ? root->baseTinItem()->tin() : nullptr;
    const tin::core::Tin* designed = root ? root->tinItem()->tin() : nullptr;
    if (!original || !designed) {
        questions().warning(tr("Warning"), tr("The project has no TIN; there is nothing to export."));
        return false;
    }
    if (designed->empty()) {
        questions().warning(tr("Warning"), tr("The TIN has no triangles: nothing to export"));
        return false;
    }
    content->setting = &setting;
    content->original = original;
    content->designed = designed;
    for (CrossSectionItem* item : root->crossSectionGroupItem()->crossSections()) {
        LandXmlSection s;
        s.name = item->name();
        s.start = tin::core::Point2D(item->startX(), item->startY());
        s.end = tin::core::Point2D(item->endX(), item->endY());
        // The flag records whether the current TIN gave an elevation at the start point; without
        // it startElevation must not be taken as a height.
        s.hasStartElevation = designed->interpolatedElevation(s.start, &s.startElevation);
        s.original = item->lhTableOf(original, true);
        s.designed = item->lhTableOf(designed, true);
        content->sections.push_back(std::move(s));
    }
    struct Bank {
        const char* name;
        LandXmlBank* bank;
    };
    // Polyline "1" fills the left bank and "4" the right. A missing line leaves its bank without
    // vertices, which keeps it out of the document. The profile is taken on the current TIN, not
    // the base one.
    for (const Bank& b : {Bank{"1", &content->leftBank}, Bank{"4", &content->rightBank}}) {
        const GeoDataPolylineItem* line = findReferencePolyline(model(), QString::fromLatin1(b.name));
        if (!line || !line->polyline()) continue;
        b.bank->vertices = line->polyline()->points();
        b.bank->profile = landXmlBankProfile(b.bank->vertices, *designed);
    }
    return true;
}

void LandXmlExportItem::exportLandXml()
{
    auto* project = dynamic_cast<Project*>(this->project());
    ProjectProperty* property = project && project->projectFile() ? project->projectFile()->property() : nullptr;
    mvc::core::UserQuestions& user = questions();
    const std::optional<LandXmlExportSetting> asked =
        askLandXmlExportSetting(user, property ? property->projectionPair() : nullptr);
    // A cancelled dialog leaves the stored setting as it was.
    if (!asked) return;
    // Stored before the content is collected, so the answers are kept for the project file even
    // when the export then fails. The content also needs this lasting copy to point to.
    m_impl->setting = *asked;

    LandXmlContent content;
    if (!collectContent(m_impl->setting, &content)) return;
    content.written = QDateTime::currentDateTime();
    const QString filename = m_impl->setting.filename.value();
    QString failure;
    QString notice;
    if (!writeLandXmlFile(filename, content, &failure, &notice)) {
        user.critical(tr("Error"), tr("LandXML export failed.") + QLatin1Char('\n') + failure);
        return;
    }
    const QString done = tr("LandXML successfully exported to %1.").arg(QDir::toNativeSeparators(filename));
    // A notice comes with a successful write, so it is added to the success message and not shown
    // as an error.
    user.information(tr("Information"), notice.isEmpty() ? done : done + QLatin1Char('\n') + notice);
}

void LandXmlExportItem::doLoadFromProjectMainFile(const QDomElement& element) { m_impl->setting.load(element); }

void LandXmlExportItem::doSaveToProjectMainFile(QXmlStreamWriter* writer) { m_impl->setting.save(writer); }

} // namespace landforge
