#pragma once

#include <QString>
#include <Qt>

namespace qw {

// A header column of a VirtualTree. The tag is the caller's: frames mark columns with it
// (hour columns carry their grade) and show or hide them by it.
struct TreeColumn
{
    QString caption;
    Qt::Alignment alignment = Qt::AlignLeft;
    int tag = 0;
};

} // namespace qw
