/*
 * Turns typed text into figures on the main view of the parent window. parse splits the text into
 * groups of points, apply stores them in m_groups and builds view helpers on them, and OK runs
 * apply before closing the dialog. The helpers in m_helpers refer to points in m_groups and are
 * registered with the view, so they must leave the view and be destroyed before the groups change.
 * Without a view the groups are still kept, but nothing is drawn.
 */
#include "drawauxiliary/DrawAuxiliaryDialog.h"

#include "draw/MainViewHelpers.h"
#include "mvc/core/View.h"
#include "mvc/window/WindowInterfaces.h"

#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <cmath>

namespace landforge {

// apply hands out the addresses of these two constants, so they need static storage that outlives
// the helpers.
const int DrawAuxiliaryDialog::edgeGroupSize = 2;
const int DrawAuxiliaryDialog::triangleGroupSize = 3;

DrawAuxiliaryDialog::DrawAuxiliaryDialog(QWidget* parent)
    : QDialog(parent, Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::Dialog)
{
    setObjectName(QStringLiteral("DrawAuxiliaryDialog"));
    resize(255, 310);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setWindowTitle(tr("Draw lines and points"));
    auto layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    m_plainTextEdit = new QPlainTextEdit(this);
    m_plainTextEdit->setObjectName(QStringLiteral("plainTextEdit"));
    layout->addWidget(m_plainTextEdit);
    m_buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply,
                                       Qt::Horizontal, this);
    m_buttonBox->setObjectName(QStringLiteral("buttonBox"));
    layout->addWidget(m_buttonBox);
    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &DrawAuxiliaryDialog::accept);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &DrawAuxiliaryDialog::reject);
    connect(m_buttonBox->button(QDialogButtonBox::Apply), &QPushButton::clicked, this, &DrawAuxiliaryDialog::apply);
    if (auto window = dynamic_cast<mvc::window::WindowWithViewI*>(parent)) {
        m_view = window->view();
    }
}

// The helpers are taken off the view while they still exist. After this body m_helpers is
// destroyed before m_groups, because it is declared later. If the view went first, the QPointer is
// null and the step is skipped.
DrawAuxiliaryDialog::~DrawAuxiliaryDialog()
{
    if (mvc::core::View* v = view()) {
        v->deleteViewHelper(m_helpers);
    }
}

mvc::core::View* DrawAuxiliaryDialog::view() const { return m_view.data(); }

DrawAuxiliaryDialog::AuxiliaryType DrawAuxiliaryDialog::typeFromString(const QString& text)
{
    // The order must match AuxiliaryType, since the index is cast to the enum: "edge" is found at
    // index 2, which is Edge.
    const QString names[] = {QStringLiteral("point"), QStringLiteral("polyline"), QStringLiteral("edge"),
                             QStringLiteral("triangle")};
    for (int i = 0; i < 4; ++i) {
        if (text.compare(names[i], Qt::CaseInsensitive) == 0) {
            return static_cast<AuxiliaryType>(i);
        }
    }
    return Unknown;
}

// Colour and type carry over from group to group until a header changes them. A header closes the
// points above it after taking effect, so "0 0", "1 1", "#color: blue" gives a blue group, while a
// blank line before the header closes that group in black first.
bool DrawAuxiliaryDialog::parse(const QString& text, std::vector<AuxiliaryGroup>* groups, QString* error)
{
    static const QRegularExpression leadingHashes(QStringLiteral("^#+\\s*"));
    static const QRegularExpression blank(QStringLiteral("^\\s*$"));
    static const QRegularExpression spaces(QStringLiteral("\\s+"));

    groups->clear();
    QString color = QStringLiteral("#000000");
    int type = Polyline;
    std::vector<tin::core::Point> pending;
    auto close = [&] {
        if (!pending.empty()) {
            // Empty groups are not stored, and the clear gives the moved-from vector a defined
            // state before it is filled again.
            groups->push_back(AuxiliaryGroup{std::move(pending), color, type});
            pending.clear();
        }
    };
    auto fail = [&](const QString& message) {
        *error = message;
        groups->clear();
        return false;
    };

    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1Char('#'))) {
            const QString rest = QString(line).remove(leadingHashes);
            // A further # after a space marks a comment: "# # type: circle" is skipped, while "##
            // type : POINT" is read as a header.
            if (rest.startsWith(QLatin1Char('#'))) {
                continue;
            }
            const QStringList parts = rest.split(QLatin1Char(':'));
            if (parts.size() < 2) {
                continue;
            }
            const QString key = parts[0].trimmed();
            const QString value = parts[1].trimmed();
            if (key == QLatin1String("color")) {
                color = value;
            } else if (key == QLatin1String("type")) {
                const AuxiliaryType t = typeFromString(value);
                if (t == Unknown) {
                    return fail(QObject::tr("Invalid type: %1").arg(value));
                }
                type = t;
            } else {
                return fail(QObject::tr("Invalid key: %1").arg(key));
            }
            close();
        } else if (blank.match(line).hasMatch()) {
            close();
        } else {
            // Leading white space yields an empty first field, so " 0 0" is refused, while fields
            // after the second are ignored. A trailing carriage return only adds an empty last
            // field.
            const QStringList fields = line.split(spaces);
            bool okX = false, okY = false;
            double x = 0, y = 0;
            if (fields.size() >= 2) {
                x = fields[0].toDouble(&okX);
                y = fields[1].toDouble(&okY);
            }
            // Non-finite coordinates ("nan", "inf") cannot be drawn either.
            if (!okX || !okY || !std::isfinite(x) || !std::isfinite(y)) {
                return fail(QObject::tr("Invalid coordinates: %1").arg(line));
            }
            pending.emplace_back(x, y);
        }
    }
    close();
    return true;
}

std::vector<DrawAuxiliaryDialog::AuxiliaryGroup> DrawAuxiliaryDialog::parseText(const QString& text)
{
    std::vector<AuxiliaryGroup> groups;
    QString error;
    if (!parse(text, &groups, &error)) {
        QMessageBox::warning(nullptr, QObject::tr("Warning"), error);
    }
    return groups;
}

void DrawAuxiliaryDialog::apply()
{
    // After an error this list is empty, so the steps below remove the old figures and add none.
    std::vector<AuxiliaryGroup> groups = parseText(m_plainTextEdit->toPlainText());
    mvc::core::View* v = view();
    // The figures refer to the groups' points: they go before the groups do.
    if (v) {
        v->deleteViewHelper(m_helpers);
    }
    m_helpers.clear();
    m_groups = std::move(groups);
    if (!v) {
        return;
    }
    for (const AuxiliaryGroup& group : m_groups) {
        QColor color;
        color.setNamedColor(group.color);
        // parse accepts a colour name without checking it, so an unknown one becomes black here.
        if (!color.isValid()) {
            color = QColor(QStringLiteral("#000000"));
        }
        // Point groups get only these markers, because the default case below skips the line
        // helper. A null groupSize gives one connected line; 2 or 3 splits the points into edges
        // or triangles.
        m_helpers.emplace_back(new PointsMainViewHelper(group.points, v, QPen(), QBrush(color)));
        const int* groupSize = nullptr;
        switch (group.type) {
        case Polyline: break;
        case Edge: groupSize = &edgeGroupSize; break;
        case Triangle: groupSize = &triangleGroupSize; break;
        default: continue;
        }
        m_helpers.emplace_back(new PolylineMainViewHelper(group.points, v, QPen(color), QBrush(color), groupSize));
    }
    v->addViewHelper(m_helpers);
    v->update();
}

void DrawAuxiliaryDialog::accept()
{
    apply();
    QDialog::accept();
}

void DrawAuxiliaryDialog::reject() { QDialog::reject(); }

} // namespace landforge
