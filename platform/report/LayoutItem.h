#pragma once

#include "platform/report/PreparedReport.h"

#include <vector>

namespace qw {

// A primitive while the engine lays out a band, in millimetres relative to the object
// (or band) that holds it. Text lines are atomic: a page break never cuts one. Fills
// and vertical lines may be cut in two where an object splits. A keeper is never drawn:
// it marks a stretch (a table row) that a page break should not cut while it can avoid it.
struct LayoutItem {
    PreparedItem item;
    bool cuttable = false;
    bool keeper = false;
    // A line of a text that prints the page total, filled in once the pages are counted:
    // the run's entry for that text and the line's place in its layout (-1: none).
    int deferred = -1;
    int deferredPart = -1;

    double top() const { return item.kind == PreparedItem::Kind::Line ? std::min(item.rect.top(), item.rect.bottom())
                                                                      : item.rect.top(); }
    double bottom() const { return item.kind == PreparedItem::Kind::Line ? std::max(item.rect.top(), item.rect.bottom())
                                                                         : item.rect.bottom(); }
    void moveBy(double dx, double dy) { item.rect.translate(dx, dy); }
};

using LayoutItems = std::vector<LayoutItem>;

} // namespace qw
