#pragma once

#include <QPointF>
#include <QString>
#include <string>

// File, string and geometry helpers of the host.
namespace Umbo {

// Plan distance between two points.
double distance(const QPointF& a, const QPointF& b);
// A name in folder that does not exist yet (the file is not created).
QString getTempFileName(const QString& folder);
// The text as an 8-bit string for file names handed to C and C++ libraries.
std::string toStr(const QString& text);

} // namespace Umbo
