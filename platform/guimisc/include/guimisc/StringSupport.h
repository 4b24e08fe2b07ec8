#pragma once

#include "GuimiscExport.h"

#include <QString>
#include <QStringList>

#include <string>

namespace guimisc {

class GUIMISC_EXPORT StringSupport {
public:
    // The text in the local 8-bit encoding (ASCII is kept byte for byte).
    static std::string toStr(const QString& str);
    static bool isAscii(const QString& str);
    // Splits one line at commas; a field in double quotes may hold commas,
    // and "" inside it stands for one quote. Fields keep their spaces.
    static QStringList parseCSVLine(const QString& line);

private:
    StringSupport() = delete;
};

} // namespace guimisc
