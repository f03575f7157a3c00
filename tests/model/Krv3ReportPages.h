#pragma once

// Reading prepared report pages in the tests of korvel3's reports.
#include "platform/report/PreparedReport.h"

#include "platform/report/ReportExporter.h"
#include "platform/report/ReportPreview.h"
#include "platform/report/ReportPreviewDialog.h"
#include "tests/support/OutsideProgram.h"

#include <QColor>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>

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

// The first text item that reads `text`, with its page; null when there is none.
inline const qw::PreparedItem* findItem(const qw::PreparedReport& r, const QString& text, int* page = nullptr)
{
    for (int p = 0; p < r.pageCount(); ++p)
        for (const qw::PreparedItem& it : r.pages[p].items)
            if (it.kind == qw::PreparedItem::Kind::Text && it.text == text) {
                if (page)
                    *page = p;
                return &it;
            }
    return nullptr;
}

// The texts on the baseline of the first item that reads `text`, left to right.
inline QStringList row(const qw::PreparedReport& r, const QString& text)
{
    int p = 0;
    const qw::PreparedItem* found = findItem(r, text, &p);
    if (!found)
        return {};
    QList<const qw::PreparedItem*> items;
    for (const qw::PreparedItem& it : r.pages[p].items)
        if (it.kind == qw::PreparedItem::Kind::Text && std::fabs(it.rect.center().y() - found->rect.center().y()) < 1.5)
            items << &it;
    std::sort(items.begin(), items.end(), [](auto* a, auto* b) { return a->rect.left() < b->rect.left(); });
    QStringList out;
    for (auto* it : items)
        out << it->text;
    return out;
}

// A picture of the program's preview showing the report, saved to `path`.
inline bool savePreviewPicture(const qw::PreparedReport& r, const QString& path)
{
    qw::ReportPreviewDialog dlg;
    dlg.show();
    if (!QTest::qWaitForWindowExposed(&dlg))
        return false;
    dlg.resize(1200, 850);
    dlg.preview()->setReport(r);
    for (int i = 0; i < 10; ++i)
        QTest::qWait(50);
    return dlg.grab().save(path);
}

// The report exported as PDF and read back by pdftotext, its blanks simplified.
inline QString pdfText(const qw::PreparedReport& r)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
    qw::PdfExporter().exportReport(r, pdf);
    return QString::fromUtf8(
               qw::test::runOutside(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf,
                                                                  QStringLiteral("-")}, 30000).output)
        .simplified();
}

} // namespace krv3test
