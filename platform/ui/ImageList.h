#pragma once

#include <QIcon>
#include <QList>
#include <QPixmap>
#include <QSize>

namespace qw {

// A numbered set of pictures of one size, as trees, tool bars and grids refer to them by index.
class ImageList {
public:
    ImageList() = default;
    explicit ImageList(QSize size) : m_size(size) {}

    QSize size() const { return m_size; }
    int count() const { return static_cast<int>(m_images.size()); }
    void add(const QPixmap& p) { m_images.push_back(p); }
    // An index outside the list gives an empty picture, as "no image" does.
    QPixmap pixmap(int index) const
    {
        return index >= 0 && index < m_images.size() ? m_images[index] : QPixmap();
    }
    QIcon icon(int index) const
    {
        const QPixmap p = pixmap(index);
        return p.isNull() ? QIcon() : QIcon(p);
    }

    // Every picture in order, as a tree takes its images.
    QList<QIcon> icons() const
    {
        QList<QIcon> out;
        for (int i = 0; i < count(); ++i)
            out << icon(i);
        return out;
    }

private:
    QSize m_size{16, 16};
    QList<QPixmap> m_images;
};

} // namespace qw
