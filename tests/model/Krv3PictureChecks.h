#pragma once

// Checks of a tree's picture list against what its frames give each index: every index
// used draws a picture, every meaning has a picture of its own, and the pictures of one
// family (units by education level, links of one kind by level, folders) share their shape.
#include "platform/ui/ImageList.h"

#include <QImage>
#include <QStringList>
#include <QTest>

namespace krv3test {

// A use of a list: "index|family|meaning"; an empty family stands alone.
inline void checkPictures(const qw::ImageList& list, const QStringList& uses)
{
    struct Use {
        int index;
        QString family, meaning;
        QImage image;
    };
    QList<Use> all;
    for (const QString& u : uses) {
        const QStringList parts = u.split(QLatin1Char('|'));
        const int index = parts.value(0).toInt();
        all.push_back({index, parts.value(1), parts.value(2),
                       list.pixmap(index).toImage().convertToFormat(QImage::Format_ARGB32)});
    }
    const auto alphaOf = [](const QImage& img, int fromX) {
        QByteArray out;
        for (int y = 0; y < img.height(); ++y)
            for (int x = fromX; x < img.width(); ++x)
                out += char(qAlpha(img.pixel(x, y)));
        return out;
    };
    const auto blank = [&](const QImage& img, int fromX) { return alphaOf(img, fromX).count('\0') == alphaOf(img, fromX).size(); };
    for (const Use& a : all) {
        QVERIFY2(!a.image.isNull() && !blank(a.image, 0), qPrintable(QStringLiteral("%1 (%2): no picture").arg(a.index).arg(a.meaning)));
        // A link shows its link sign beside the picture of what it links to.
        if (a.meaning.contains(QLatin1String("link")))
            QVERIFY2(!blank(a.image, a.image.height()), qPrintable(QStringLiteral("%1 (%2): no link sign").arg(a.index).arg(a.meaning)));
        for (const Use& b : all) {
            if (&a == &b || a.meaning == b.meaning)
                continue;
            QVERIFY2(a.image != b.image,
                     qPrintable(QStringLiteral("%1 (%2) and %3 (%4) look the same").arg(a.index).arg(a.meaning).arg(b.index).arg(b.meaning)));
            if (!a.family.isEmpty() && a.family == b.family)
                QVERIFY2(alphaOf(a.image, 0) == alphaOf(b.image, 0),
                         qPrintable(QStringLiteral("%1 (%2) and %3 (%4) are not of one family").arg(a.index).arg(a.meaning).arg(b.index).arg(b.meaning)));
        }
    }
}

} // namespace krv3test
