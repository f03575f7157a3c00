#pragma once

// Reading prepared report pages in the tests of korvel3's reports.
#include "platform/report/PreparedReport.h"

#include <QColor>
#include <QStringList>

namespace krv3test {

// The text of every page, line by line.
inline QStringList lines(const qw::PreparedReport& r)
{
    QStringList out;
    for (int i = 0; i < r.pageCount(); ++i)
        out += r.pageText(i).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return out;
}

// The colour of a filled rectangle under the item (on the item's page), or an invalid colour.
inline QColor fillUnder(const qw::PreparedReport& r, const qw::PreparedItem* item)
{
    for (const qw::PreparedPage& p : r.pages) {
        bool onPage = false;
        for (const qw::PreparedItem& it : p.items)
            onPage = onPage || &it == item;
        if (!onPage)
            continue;
        for (const qw::PreparedItem& it : p.items)
            if (it.kind == qw::PreparedItem::Kind::Rect && it.rect.contains(item->rect.center()))
                return QColor::fromRgba(it.color);
    }
    return QColor();
}

} // namespace krv3test
