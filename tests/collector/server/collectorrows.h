#pragma once

// A collection's row as the calendar tests write it: a name, a date and a remark, the rest
// fixed.

#include "collection/collectionmodel.h"

#include <QString>

namespace qav::test {

inline CollectorRow makeRow(const QString &name, const QString &date, const QString &remark = {})
{
    CollectorRow r;
    r.name = name;
    r.date = date;
    r.remark = remark;
    r.zodiac = QStringLiteral("Fische");
    return r;
}

} // namespace qav::test
