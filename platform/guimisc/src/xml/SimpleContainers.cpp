/*
 * Defines attribute containers for single values by giving each type a pair of conversions,
 * toText() and fromText(), on top of a shared template base. Most conversions are left to
 * XmlSupport, so that containers and direct attribute access use the same text forms. fromText()
 * reports unreadable text by returning false. The opacity container is an integer container with a
 * fixed attribute name and a conversion to a fraction.
 */
#include "guimisc/xml/BoolContainer.h"
#include "guimisc/xml/ColorContainer.h"
#include "guimisc/xml/DoubleContainer.h"
#include "guimisc/xml/IntContainer.h"
#include "guimisc/xml/OpacityContainer.h"
#include "guimisc/xml/QPointFContainer.h"
#include "guimisc/xml/StringContainer.h"
#include "guimisc/xml/XmlSupport.h"

#include <QStringList>

#include <algorithm>

namespace guimisc {
namespace xml {

// Constructors, destructor and assignment are the same for these classes but for the names, and
// just forward to the base. A new value type needs a line below and its own toText() and
// fromText().
#define GUIMISC_SIMPLE_CONTAINER_BOILERPLATE(Cls, Type)                                                                \
    Cls::Cls(const QString& name) : SimpleValueContainerT<Type>(name) {}                                               \
    Cls::Cls(const QString& name, const Type& defaultValue) : SimpleValueContainerT<Type>(name, defaultValue) {}       \
    Cls::Cls(const Cls& c) : SimpleValueContainerT<Type>(c) {}                                                         \
    Cls::~Cls() {}                                                                                                     \
    Cls& Cls::operator=(const Cls& c)                                                                                  \
    {                                                                                                                  \
        SimpleValueContainerT<Type>::operator=(c);                                                                     \
        return *this;                                                                                                  \
    }

GUIMISC_SIMPLE_CONTAINER_BOILERPLATE(BoolContainer, bool)
GUIMISC_SIMPLE_CONTAINER_BOILERPLATE(IntContainer, int)
GUIMISC_SIMPLE_CONTAINER_BOILERPLATE(DoubleContainer, double)
GUIMISC_SIMPLE_CONTAINER_BOILERPLATE(StringContainer, QString)
GUIMISC_SIMPLE_CONTAINER_BOILERPLATE(ColorContainer, QColor)
GUIMISC_SIMPLE_CONTAINER_BOILERPLATE(QPointFContainer, QPointF)

#undef GUIMISC_SIMPLE_CONTAINER_BOILERPLATE

// bool

QString BoolContainer::toText(const bool& v) const { return XmlSupport::boolToText(v); }

// On failure *v has already been set to false, so the caller must go by the result and not by *v.
bool BoolContainer::fromText(const QString& text, bool* v) const
{
    bool ok;
    *v = XmlSupport::textToBool(text, &ok);
    return ok;
}

// int

QString IntContainer::toText(const int& v) const { return QString::number(v); }

// Takes whole decimal numbers with blanks around them: " 42 " gives 42, while "42.0" fails and
// leaves 0 in *v.
bool IntContainer::fromText(const QString& text, int* v) const
{
    bool ok;
    *v = text.trimmed().toInt(&ok);
    return ok;
}

// double

QString DoubleContainer::toText(const double& v) const { return XmlSupport::doubleToText(v); }

bool DoubleContainer::fromText(const QString& text, double* v) const
{
    bool ok;
    *v = XmlSupport::textToDouble(text, &ok);
    return ok;
}

// string

QString StringContainer::toText(const QString& v) const { return v; }

// Text is taken as it is, blanks included, and cannot fail.
bool StringContainer::fromText(const QString& text, QString* v) const
{
    *v = text;
    return true;
}

// colour

QString ColorContainer::toText(const QColor& v) const { return XmlSupport::colorToText(v); }

// Empty text succeeds and gives an invalid colour, which is how toText() writes one.
bool ColorContainer::fromText(const QString& text, QColor* v) const
{
    bool ok;
    *v = XmlSupport::textToColor(text, &ok);
    return ok;
}

// point: "x,y"

QString QPointFContainer::toText(const QPointF& v) const
{
    // Numbers are written with a decimal point in every locale, so the comma can only be the
    // separator.
    return XmlSupport::doubleToText(v.x()) + "," + XmlSupport::doubleToText(v.y());
}

// Needs exactly two numbers: "1.5, -2" gives (1.5, -2), while "1,2,3" and "1," fail. Unlike the
// single number conversions, it leaves *v untouched on failure.
bool QPointFContainer::fromText(const QString& text, QPointF* v) const
{
    QStringList parts = text.split(',');
    if (parts.size() != 2) {
        return false;
    }
    bool okx, oky;
    double x = XmlSupport::textToDouble(parts.at(0), &okx);
    double y = XmlSupport::textToDouble(parts.at(1), &oky);
    if (!okx || !oky) {
        return false;
    }
    *v = QPointF(x, y);
    return true;
}

// opacity

OpacityContainer::OpacityContainer() : IntContainer("opacity", DEFAULT_VALUE) {}

OpacityContainer::OpacityContainer(int defaultValue) : IntContainer("opacity", defaultValue) {}

OpacityContainer::OpacityContainer(const OpacityContainer& c) : IntContainer(c) {}

OpacityContainer::~OpacityContainer() {}

OpacityContainer& OpacityContainer::operator=(const OpacityContainer& c)
{
    IntContainer::operator=(c);
    return *this;
}

// Limits the percentage before dividing, without changing the stored value: 50 gives 0.5, 150
// gives 1.0 and -5 gives 0.0. The divisor is a double because an integer division would give 0 for
// anything below 100.
double OpacityContainer::toReal() const
{
    int v = std::min(100, std::max(0, value()));
    return v / 100.0;
}

} // namespace xml
} // namespace guimisc
