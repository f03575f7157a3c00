#pragma once

#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QTextDocument>

namespace qw::test {

// A name as a hostile database may hold it: a picture tag naming a picture file that
// exists, so that a widget taking the name for markup draws a large picture in its place.
class MarkupName {
public:
    MarkupName()
    {
        QImage picture(300, 300, QImage::Format_RGB32);
        picture.fill(Qt::red);
        picture.save(m_dir.filePath(QStringLiteral("p.png")));
    }
    QString text() const { return QStringLiteral("<img src=\"%1\">").arg(m_dir.filePath(QStringLiteral("p.png"))); }

private:
    QTemporaryDir m_dir;
};

// The label shows its text as those characters: one line as wide as the text in its font.
inline bool shownAsCharacters(const QLabel* label)
{
    const QFontMetrics fm(label->font());
    const QSize hint = label->sizeHint();
    return hint.width() >= fm.horizontalAdvance(label->text()) && hint.height() < 3 * fm.height();
}

// What text drawn as markup (a chart's title) shows.
inline QString shownAsMarkup(const QString& html)
{
    QTextDocument doc;
    doc.setHtml(html);
    return doc.toPlainText();
}

// What a tool tip shows: Qt draws a tip that looks like markup as rich text.
inline QString shownToolTip(const QString& tip)
{
    return Qt::mightBeRichText(tip) ? shownAsMarkup(tip) : tip;
}

} // namespace qw::test
