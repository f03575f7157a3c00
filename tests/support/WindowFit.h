#pragma once

// What a person sees of a window at the size it opens with: the window lies within the
// screen, no tool bar hides a command behind its extension button, no header caption
// of a tree or grid is cut, and no column cuts its texts while the column that takes the
// free width of the same view has room to spare. Tests that use it run on the 1280x800 offscreen screen of
// qw_add_window_test (tests/support/screen-1280x800.json); each finding is a line naming
// the window and what is wrong, so a table of windows reports all of them at once.
//
//     window->show();
//     const QStringList problems = qw::test::windowFitProblems(window);
//     QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QRegularExpression>
#include <QScreen>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>

namespace qw::test {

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

// The column of a view that takes the free width: a stretching section, or the column a
// view names in its "fillColumn" property; -1 when none does.
inline int fillingColumn(const QAbstractItemView* view, const QHeaderView* header)
{
    const QVariant named = view->property("fillColumn");
    if (named.isValid())
        return named.toInt();
    for (int i = 0; i < header->count(); ++i) {
        if (!header->isSectionHidden(i) && header->sectionResizeMode(i) == QHeaderView::Stretch)
            return i;
    }
    if (header->stretchLastSection()) {
        for (int v = header->count() - 1; v >= 0; --v) {
            if (!header->isSectionHidden(header->logicalIndex(v)))
                return header->logicalIndex(v);
        }
    }
    return -1;
}

// The names of a view (its first column, as trees and grids here put them) cut in the rows
// shown while the column that takes the free width is wider than its own texts and caption
// need: the free width went to the wrong column. Narrow columns of a designed width are
// not this check's concern.
inline QStringList cutBesideSpareColumns(const QAbstractItemView* view, const QHeaderView* header)
{
    QStringList out;
    const QAbstractItemModel* model = view->model();
    if (!model || header->orientation() != Qt::Horizontal || header->count() - header->hiddenSectionCount() < 2)
        return out;
    const int fill = fillingColumn(view, header);
    if (fill < 0 || fill >= header->count() || header->isSectionHidden(fill))
        return out;
    // A few pixels short are margins, not texts; the filling column has room to spare
    // when it could give a good part of a name without cutting its own texts or caption.
    constexpr int kSlack = 12;
    constexpr int kSpare = 100;
    const int spare = header->sectionSize(fill) - qMax(view->sizeHintForColumn(fill), header->sectionSizeHint(fill));
    if (spare < kSpare)
        return out;
    for (int v = 0; v < header->count(); ++v) {
        const int i = header->logicalIndex(v);
        if (header->isSectionHidden(i))
            continue;
        if (i == fill || header->sectionSize(i) <= 0)
            break;
        const int short_ = view->sizeHintForColumn(i) - header->sectionSize(i);
        if (short_ > kSlack)
            out << QStringLiteral("\"%1\" cuts its texts by %2 px while \"%3\" has %4 px to spare")
                       .arg(model->headerData(i, Qt::Horizontal).toString())
                       .arg(short_)
                       .arg(model->headerData(fill, Qt::Horizontal).toString())
                       .arg(spare);
        break;
    }
    return out;
}

// Everything that keeps a person from seeing the window whole, as readable lines; empty
// when the window fits.
inline QStringList windowFitProblems(QWidget* window)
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
        }
    }
    return out;
}

} // namespace qw::test
