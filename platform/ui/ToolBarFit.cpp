/*
 * Attaches a CaptionFitter to a tool bar. On each resize or show it first resets every text
 * button's caption to one line. It then gives the widest button that can still break one more
 * line, until the bar's estimated width fits. That estimate adds the visible widgets' size hints,
 * the layout spacing and margins, and a fixed 12 pixels for a movable bar's handle. Broken
 * captions go into the actions' icon text, so their texts stay whole.
 */
#include "platform/ui/ToolBarFit.h"

#include "platform/ui/TextWrap.h"

#include <QAction>
#include <QEvent>
#include <QFontMetricsF>
#include <QHash>
#include <QLayout>
#include <QPointer>
#include <QStringList>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

namespace qw {

namespace {

// Width the bar's buttons and separators need side by side.
int neededWidth(const QToolBar* bar)
{
    int width = 0;
    const int spacing = bar->layout() ? bar->layout()->spacing() : 0;
    for (QAction* a : bar->actions()) {
        if (!a->isVisible())
            continue;
        if (const QWidget* w = bar->widgetForAction(a))
            width += w->sizeHint().width() + spacing;
    }
    if (bar->layout()) {
        const QMargins m = bar->layout()->contentsMargins();
        width += m.left() + m.right();
    }
    // The handle of a movable bar.
    return width + (bar->isMovable() ? 12 : 0);
}

class CaptionFitter : public QObject {
public:
    explicit CaptionFitter(QToolBar* bar) : QObject(bar), m_bar(bar) { bar->installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // m_busy stops a resize that arrives while captions are being changed from starting fit
        // again.
        if (watched == m_bar && (event->type() == QEvent::Resize || event->type() == QEvent::Show) && !m_busy)
            fit();
        return false;
    }

private:
    void fit()
    {
        m_busy = true;
        QList<QAction*> texts;
        for (QAction* a : m_bar->actions()) {
            // Only non-separator actions with text shown as tool buttons take part.
            if (!a->isSeparator() && !a->text().isEmpty() && qobject_cast<QToolButton*>(m_bar->widgetForAction(a)))
                texts << a;
        }
        const QFontMetricsF metrics(m_bar->font());
        // A caption on at most `lines` lines of about even widths.
        auto balanced = [&](const QString& text, int lines) {
            const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (lines <= 1 || words.size() <= 1)
                return text;
            // low is the widest single word, a width every wrap fits; high is at least the whole
            // text on one line.
            qreal low = 0;
            for (const QString& word : words)
                low = std::max(low, metrics.horizontalAdvance(word));
            qreal high = std::max(low, metrics.horizontalAdvance(text));
            // Binary search for the narrowest width that still needs at most `lines` lines. A wrap
            // with fewer than `lines` breaks pulls high down, otherwise low goes up, until they
            // are within a pixel. With lines = 2, a middle giving one "\n" becomes the new high.
            while (high - low > 1) {
                const qreal middle = (low + high) / 2;
                (wrapWords(text, metrics, middle).count(QLatin1Char('\n')) < lines ? high : low) = middle;
            }
            return wrapWords(text, metrics, high);
        };
        // One line more for the widest button at a time, until the buttons fit or no
        // caption has words left to put on another line.
        QHash<QAction*, int> lines;
        for (QAction* a : texts) {
            lines[a] = 1;
            a->setIconText(a->text());
        }
        while (neededWidth(m_bar) > m_bar->width()) {
            QAction* widest = nullptr;
            for (QAction* a : texts) {
                // A caption can take another line only while it has more words than lines, so each
                // word alone on a line is the limit.
                const bool breakable = a->text().split(QLatin1Char(' '), Qt::SkipEmptyParts).size() > lines[a];
                if (breakable && (!widest || m_bar->widgetForAction(a)->sizeHint().width()
                                                 > m_bar->widgetForAction(widest)->sizeHint().width()))
                    widest = a;
            }
            if (!widest)
                break;
            // The count is raised first, so a caption's first break asks for two lines.
            widest->setIconText(balanced(widest->text(), ++lines[widest]));
        }
        m_busy = false;
    }

    QPointer<QToolBar> m_bar;
    bool m_busy = false;
};

} // namespace

void fitToolBarCaptions(QToolBar* bar)
{
    // The fitter is a child of the bar and is deleted with it.
    new CaptionFitter(bar);
}

} // namespace qw
