/*
 * Shows the builder's pairs as list rows and keeps the chosen one in m_current. Typing in the
 * search field, setting the builder and setting the pair all lead to updateList, which rebuilds
 * the rows together with m_shownPairs; moving the current row leads to updateCurrent, which maps
 * the row back through that vector. Call setBuilder before setProjectionPair, since a pair that
 * has no row falls back to none. The dialog owns neither the builder nor its pairs, so the builder
 * must outlive its use here.
 */
#include "guiproj/EllipseToPlaneProjectionPairSelectDialog.h"

#include "guiproj/EllipseToPlaneProjectionPairBuilder.h"
#include "proj/ProjectionPair.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QGuiApplication>
#include <QListWidget>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace guiproj {

// The widgets and layouts belong to the dialog through Qt's parent ownership, so these pointers
// are not deleted here.
struct EllipseToPlaneProjectionPairSelectDialog::Form {
    explicit Form(QDialog* dialog)
    {
        dialog->setObjectName("EllipseToPlaneProjectionPairSelectDialog");
        dialog->resize(400, 472);
        verticalLayout = new QVBoxLayout(dialog);
        verticalLayout->setObjectName("verticalLayout");
        horizontalLayout = new QHBoxLayout();
        horizontalLayout->setObjectName("horizontalLayout");
        label = new QLabel(dialog);
        label->setObjectName("label");
        horizontalLayout->addWidget(label);
        searchEdit = new QLineEdit(dialog);
        searchEdit->setObjectName("searchEdit");
        horizontalLayout->addWidget(searchEdit);
        verticalLayout->addLayout(horizontalLayout);
        listWidget = new QListWidget(dialog);
        listWidget->setObjectName("listWidget");
        verticalLayout->addWidget(listWidget);
        buttonBox = new QDialogButtonBox(dialog);
        buttonBox->setObjectName("buttonBox");
        buttonBox->setOrientation(Qt::Horizontal);
        buttonBox->setStandardButtons(QDialogButtonBox::Cancel | QDialogButtonBox::Ok);
        verticalLayout->addWidget(buttonBox);

        const char* context = "EllipseToPlaneProjectionPairSelectDialog";
        dialog->setWindowTitle(QCoreApplication::translate(context, "Select Coordinate System"));
        label->setText(QCoreApplication::translate(context, "Search:"));

        QObject::connect(buttonBox, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
        QObject::connect(buttonBox, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    }

    QVBoxLayout* verticalLayout;
    QHBoxLayout* horizontalLayout;
    QLabel* label;
    QLineEdit* searchEdit;
    QListWidget* listWidget;
    QDialogButtonBox* buttonBox;
};

EllipseToPlaneProjectionPairSelectDialog::EllipseToPlaneProjectionPairSelectDialog(QWidget* parent)
    : QDialog(parent), m_form(new Form(this))
{
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // textEdited reports only the user's typing; a setText from code would not refilter the list.
    connect(m_form->searchEdit, &QLineEdit::textEdited, this, &EllipseToPlaneProjectionPairSelectDialog::updateList);
    connect(m_form->listWidget, &QListWidget::currentRowChanged, this,
            &EllipseToPlaneProjectionPairSelectDialog::updateCurrent);
}

EllipseToPlaneProjectionPairSelectDialog::~EllipseToPlaneProjectionPairSelectDialog() = default;

// A null builder leaves only the "(Not Specified)" row and the width as it was.
void EllipseToPlaneProjectionPairSelectDialog::setBuilder(const EllipseToPlaneProjectionPairBuilder* builder)
{
    m_builder = builder;
    updateList();
    widenForCaptions();
}

void EllipseToPlaneProjectionPairSelectDialog::widenForCaptions()
{
    if (!m_builder) return;
    QListWidget* list = m_form->listWidget;
    const QFontMetrics metrics(list->font());
    int widest = 0;
    // Measures every pair, not just the rows shown, so the width does not depend on the search
    // text.
    for (proj::ProjectionPair* pair : m_builder->projectionPairs()) {
        widest = std::max(widest, metrics.horizontalAdvance(QString::fromStdString(pair->caption())));
    }
    // Room beside the text: the list's frame and vertical scroll bar, the
    // item's margins and the dialog's own margins.
    int left = 0, top = 0, right = 0, bottom = 0;
    m_form->verticalLayout->getContentsMargins(&left, &top, &right, &bottom);
    const int extra = 2 * list->frameWidth() + list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list) +
                      2 * list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 16 + left + right;
    // No wider than most of the screen; longer names scroll and show whole in their tool tip.
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    // On a screen with 1920 pixels available the limit is 1728; without a screen there is no cap.
    const int limit = screen ? screen->availableGeometry().width() * 9 / 10 : widest + extra;
    const int wanted = std::min(limit, widest + extra);
    // Only ever widens: with 660 wanted, a 400 wide dialog grows to 660 and an 800 wide one stays.
    if (wanted > width()) resize(wanted, height());
}

// The pair is selected only if the present search text lets it through; otherwise the list goes to
// its first row and the choice becomes null.
void EllipseToPlaneProjectionPairSelectDialog::setProjectionPair(proj::ProjectionPair* pair)
{
    m_current = pair;
    updateList();
}

// Follows the current row even before OK, and Cancel does not restore the earlier pair, so callers
// need the dialog's result to tell whether the choice was accepted.
proj::ProjectionPair* EllipseToPlaneProjectionPairSelectDialog::projectionPair() const { return m_current; }

void EllipseToPlaneProjectionPairSelectDialog::updateList()
{
    // Row changes while the list is rebuilt must not lose the current pair.
    proj::ProjectionPair* const current = m_current;
    const std::string key = m_form->searchEdit->text().toLower().toStdString();
    QListWidget* list = m_form->listWidget;
    list->clear();
    m_shownPairs.clear();
    list->addItem(tr("(Not Specified)"));
    // Row 0 stands for none; from here each added row gets its entry at the same index, which
    // updateCurrent relies on.
    m_shownPairs.push_back(nullptr);
    if (m_builder) {
        for (proj::ProjectionPair* pair : m_builder->projectionPairs()) {
            // An empty search text is found in every string, so it shows all pairs.
            if (pair->searchTarget().find(key) == std::string::npos) continue;
            const QString caption = QString::fromStdString(pair->caption());
            list->addItem(caption);
            list->item(list->count() - 1)->setToolTip(caption);
            m_shownPairs.push_back(pair);
        }
    }
    // Starts after the null entry. If the filter leaves the first and third of three pairs and the
    // third is current, m_shownPairs is null, first, third and the row is 2. A current pair that
    // was filtered out gives row 0.
    const auto it = std::find(m_shownPairs.begin() + 1, m_shownPairs.end(), current);
    const int row = (current && it != m_shownPairs.end()) ? static_cast<int>(it - m_shownPairs.begin()) : 0;
    m_current = current;
    // setCurrentRow emits no signal when the row is unchanged, so updateCurrent is called directly
    // to bring m_current in line with the rebuilt rows.
    if (list->currentRow() == row)
        updateCurrent(row);
    else
        list->setCurrentRow(row);
}

void EllipseToPlaneProjectionPairSelectDialog::updateCurrent(int row)
{
    // Qt reports row -1 when the list has no current item, as when it is cleared; the pair then
    // stays as it is.
    if (row < 0 || row >= static_cast<int>(m_shownPairs.size())) return;
    m_current = m_shownPairs[row];
}

} // namespace guiproj
