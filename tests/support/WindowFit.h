#pragma once

// What a person sees of a window at the size it opens with: the window lies within the
// screen, no tool bar hides a command behind its extension button, no label and no header
// caption of a tree or grid is cut, no names are cut while another column of the same view has
// room to spare, and no column lies past the right edge of its view. Tests that use it run
// on the offscreen screens of qw_add_window_test, a laptop's 1280x800 and a projector's
// 1024x768 (tests/support/screen-*.json); each finding is a line naming the window and
// what is wrong, so a table of windows reports all of them at once.
//
//     window->show();
//     const QStringList problems = qw::test::windowFitProblems(window);
//     QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));

#include "platform/ui/ScreenFit.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QtMath>
#include <QTextDocument>
#include <QRegularExpression>
#include <QScreen>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>

// The programs' application object keeps every window on its screen as it shows; a test's
// plain application does the same, so that windows are checked as the programs place them.
inline void qwWindowFitKeepOnScreen()
{
    qw::keepWindowsOnScreen();
}
Q_COREAPP_STARTUP_FUNCTION(qwWindowFitKeepOnScreen)

namespace qw::test {

// The size of the screen the test runs on, as its CTest entry names it ("1280x800").
inline QSize testScreenSize()
{
    const QList<QByteArray> wh = qgetenv("QW_TEST_SCREEN").split('x');
    return wh.size() == 2 ? QSize(wh[0].toInt(), wh[1].toInt()) : QSize(1280, 800);
}

// Lets pending layouts and resizes run, as the first paint would.
inline void settle(QWidget* window)
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    QTest::qWait(20);
    QApplication::processEvents();
    Q_UNUSED(window);
}

inline QString widgetName(const QWidget* w)
{
    QString name = w->objectName();
    if (name.isEmpty())
        name = QString::fromLatin1(w->metaObject()->className());
    return name;
}

// The captions of a header's visible sections that do not fit their section.
inline QStringList elidedHeaderCaptions(const QHeaderView* header)
{
    QStringList out;
    const QAbstractItemModel* model = header->model();
    if (!model || !header->isVisible())
        return out;
    const QFontMetrics fm(header->font());
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    const bool wraps = header->defaultAlignment() & Qt::TextWordWrap;
    for (int i = 0; i < header->count(); ++i) {
        if (header->isSectionHidden(i) || header->sectionSize(i) <= 0)
            continue;
        const QString caption = model->headerData(i, header->orientation(), Qt::DisplayRole).toString();
        if (caption.isEmpty())
            continue;
        int needed = 0;
        // A wrapping header may break between words, never inside one.
        const QStringList pieces = wraps ? caption.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)
                                         : caption.split(QLatin1Char('\n'));
        for (const QString& p : pieces)
            needed = qMax(needed, fm.horizontalAdvance(p));
        needed += 2 * margin;
        const int available = header->orientation() == Qt::Horizontal ? header->sectionSize(i) : header->width();
        if (needed > available)
            out << QStringLiteral("\"%1\" needs %2 px, has %3").arg(caption).arg(needed).arg(available);
    }
    return out;
}

// The names of a view (its first column, as trees and grids here put them) cut in the rows
// shown while another column of the view is much wider than its own texts and caption
// need: the free width went to the wrong column. Narrow columns of a designed width that
// cut their own texts are not this check's concern.
inline QStringList cutBesideSpareColumns(const QAbstractItemView* view, const QHeaderView* header)
{
    QStringList out;
    const QAbstractItemModel* model = view->model();
    if (!model || header->orientation() != Qt::Horizontal || header->count() - header->hiddenSectionCount() < 2)
        return out;
    // A few pixels short are margins, not texts; a column has room to spare when it could
    // give a good part of a name without cutting its own texts or caption.
    constexpr int kSlack = 12;
    constexpr int kSpare = 100;
    int names = -1;
    for (int v = 0; v < header->count() && names < 0; ++v) {
        if (!header->isSectionHidden(header->logicalIndex(v)))
            names = header->logicalIndex(v);
    }
    const int short_ = view->sizeHintForColumn(names) - header->sectionSize(names);
    if (short_ <= kSlack)
        return out;
    for (int i = 0; i < header->count(); ++i) {
        if (i == names || header->isSectionHidden(i))
            continue;
        const int spare = header->sectionSize(i) - qMax(view->sizeHintForColumn(i), header->sectionSizeHint(i));
        if (spare < kSpare)
            continue;
        out << QStringLiteral("\"%1\" cuts its texts by %2 px while \"%3\" has %4 px to spare")
                   .arg(model->headerData(names, Qt::Horizontal).toString())
                   .arg(short_)
                   .arg(model->headerData(i, Qt::Horizontal).toString())
                   .arg(spare);
        break;
    }
    return out;
}

// The columns of a view whose caption or texts lie past the right edge of its viewport as
// the view opens: a column that cannot be seen, or only in part, without scrolling
// sideways. Only as much of a column as its caption and texts need counts (a wide column
// whose empty end lies past the edge is not a finding).
inline QStringList columnsPastTheEdge(const QAbstractItemView* view, const QHeaderView* header)
{
    QStringList out;
    const QAbstractItemModel* model = view->model();
    if (!model || header->orientation() != Qt::Horizontal)
        return out;
    // A few pixels are margins and grid lines, not texts.
    constexpr int kSlack = 4;
    const int right = view->viewport()->width();
    const QFontMetrics fm(header->font());
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    for (int i = 0; i < header->count(); ++i) {
        if (header->isSectionHidden(i) || header->sectionSize(i) <= 0)
            continue;
        const QString caption = model->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
        int captionWidth = 0;
        for (const QString& line : caption.split(QLatin1Char('\n')))
            captionWidth = qMax(captionWidth, fm.horizontalAdvance(line));
        const int needed = qMin(header->sectionSize(i), qMax(captionWidth + 2 * margin, view->sizeHintForColumn(i)));
        const int start = header->sectionViewportPosition(i);
        const int past = start + needed - right;
        if (past > kSlack)
            out << QStringLiteral("\"%1\" lies %2 px past the right edge of the visible %3 px")
                       .arg(caption)
                       .arg(qMin(past, needed))
                       .arg(right);
    }
    return out;
}

// The labels whose text does not fit the room the label has: a caption cut at its end or a
// wrapped text with lines below the label's bottom. Rich text is measured as laid out.
inline QStringList cutLabels(const QWidget* window)
{
    QStringList out;
    for (const QLabel* l : window->findChildren<QLabel*>()) {
        if (!l->isVisible() || l->text().isEmpty() || l->width() <= 0)
            continue;
        const QRect room = l->contentsRect().marginsRemoved(QMargins(l->margin(), l->margin(), l->margin(), l->margin()));
        int wide = 0;
        int high = 0;
        if (Qt::mightBeRichText(l->text()) && l->textFormat() != Qt::PlainText) {
            QTextDocument doc;
            doc.setDefaultFont(l->font());
            doc.setDocumentMargin(0);
            doc.setHtml(l->text());
            if (l->wordWrap())
                doc.setTextWidth(room.width());
            wide = qCeil(doc.idealWidth());
            high = qCeil(doc.size().height());
        } else {
            const QFontMetrics fm = l->fontMetrics();
            const QStringList pieces = l->wordWrap() ? l->text().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)
                                                     : l->text().split(QLatin1Char('\n'));
            for (const QString& p : pieces)
                wide = qMax(wide, fm.horizontalAdvance(p));
            high = l->wordWrap() ? fm.boundingRect(QRect(0, 0, room.width(), 100000), Qt::TextWordWrap, l->text()).height()
                                 : fm.height() * int(l->text().count(QLatin1Char('\n')) + 1);
        }
        constexpr int kSlack = 2;
        if (wide > room.width() + kSlack || high > room.height() + kSlack)
            out << QStringLiteral("label %1 \"%2\" needs %3x%4 px, has %5x%6")
                       .arg(widgetName(l), l->text().left(60))
                       .arg(wide).arg(high).arg(room.width()).arg(room.height());
    }
    return out;
}

// Everything that keeps a person from seeing the window whole, as readable lines; empty
// when the window fits. The views named in scrollsSideways (by object name) are meant to be
// scrolled sideways: their columns may lie past the visible area.
inline QStringList windowFitProblems(QWidget* window, const QStringList& scrollsSideways = {})
{
    QStringList out;
    settle(window);
    const QString name = widgetName(window);
    const QScreen* screen = window->screen() ? window->screen() : QApplication::primaryScreen();
    const QRect avail = screen->availableGeometry();
    const QRect frame = window->frameGeometry();
    if (!avail.contains(frame))
        out << QStringLiteral("%1: window %2,%3 %4x%5 leaves the screen %6x%7")
                   .arg(name)
                   .arg(frame.x())
                   .arg(frame.y())
                   .arg(frame.width())
                   .arg(frame.height())
                   .arg(avail.width())
                   .arg(avail.height());
    for (QToolBar* bar : window->findChildren<QToolBar*>()) {
        if (!bar->isVisible())
            continue;
        const auto* ext = bar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
        if (ext && ext->isVisible())
            out << QStringLiteral("%1: tool bar %2 hides commands behind its extension button")
                       .arg(name, widgetName(bar));
    }
    for (QHeaderView* header : window->findChildren<QHeaderView*>()) {
        const QWidget* view = header->parentWidget();
        if (!view || !view->isVisible())
            continue;
        for (const QString& cut : elidedHeaderCaptions(header))
            out << QStringLiteral("%1: header of %2 cuts %3").arg(name, widgetName(view), cut);
        if (const auto* items = qobject_cast<const QAbstractItemView*>(view)) {
            for (const QString& cut : cutBesideSpareColumns(items, header))
                out << QStringLiteral("%1: column %2 of %3").arg(name, cut, widgetName(view));
            if (!scrollsSideways.contains(view->objectName())) {
                for (const QString& past : columnsPastTheEdge(items, header))
                    out << QStringLiteral("%1: column %2 of %3").arg(name, past, widgetName(view));
            }
        }
    }
    for (const QString& cut : cutLabels(window))
        out << QStringLiteral("%1: %2").arg(name, cut);
    return out;
}

} // namespace qw::test
