#pragma once

// What a person sees of a window at the size it opens with: the window lies within the
// screen, no tool bar hides a command behind its extension button, and no header caption
// of a tree or grid is cut. Tests that use it run on the 1280x800 offscreen screen of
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
    }
    return out;
}

} // namespace qw::test
