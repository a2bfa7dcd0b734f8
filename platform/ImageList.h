#pragma once

#include <QPixmap>
#include <QSize>

#include <vector>

class QPainter;

// A list of same-sized pictures addressed by index (tree images, panel marks).
class TImageList {
public:
    TImageList(int width, int height) : m_width(width), m_height(height) {}

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int Count() const { return static_cast<int>(m_images.size()); }
    void Add(const QPixmap& image) { m_images.push_back(image); }
    const QPixmap& Image(int index) const { return m_images.at(static_cast<std::size_t>(index)); }
    bool IsValidIndex(int index) const { return index >= 0 && index < Count(); }
    // Draws one picture with its top-left corner at (x, y); a disabled picture is greyed.
    void Draw(QPainter& painter, int x, int y, int index, bool enabled) const;

private:
    int m_width;
    int m_height;
    std::vector<QPixmap> m_images;
};
