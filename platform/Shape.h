#pragma once

#include "platform/Canvas.h"
#include "platform/Font.h"
#include "platform/Vcl.h"

#include <QWidget>

#include <string>

class QPainter;

enum class TShapeType { stRectangle, stSquare, stRoundRect, stRoundSquare, stEllipse, stCircle };

// A graphic control that draws a geometric shape with its brush and pen; the
// base of the program's graphic components. It has a font and a control text
// of its own, which it does not draw; derived controls paint over the shape
// in Paint. It draws no background: where it paints nothing, its parent
// shows through.
class TShape : public QWidget {
    Q_OBJECT
public:
    // owner frees the control (see platform/Component.h); it gets no parent.
    explicit TShape(QObject* owner = nullptr);

    const TBrush& Brush() const { return m_brush; }
    void SetBrush(const TBrush& brush);
    void SetBrushColor(const QColor& color);
    void SetBrushStyle(TBrushStyle style);
    const TPen& Pen() const { return m_pen; }
    void SetPen(const TPen& pen);
    void SetPenStyle(TPenStyle style);
    TShapeType Shape() const { return m_shape; }
    void SetShape(TShapeType shape);

    TFont& Font() { return m_font; }
    const TFont& Font() const { return m_font; }

    // The control text (not drawn); derived controls may take it over.
    const std::string& Text() const { return m_text; }
    void SetText(const std::string& text);

    // Scaling of a form by M / D: position, size and font height.
    virtual void ChangeScale(int M, int D);

    TNotifyEvent OnClick;

protected:
    void paintEvent(QPaintEvent* event) final;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

    // Draws the control; the base draws the shape.
    virtual void Paint(QPainter& canvas);
    virtual void Click();
    virtual void TextChanged() {}
    virtual void FontChanged() {}
    // Asks for a paint of the whole control.
    void Repaint() { update(); }

private:
    TBrush m_brush;
    TPen m_pen;
    TShapeType m_shape = TShapeType::stRectangle;
    TFont m_font;
    std::string m_text;
    TClickTracker m_click;
};
