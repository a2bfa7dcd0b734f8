#pragma once

#include "platform/QtText.h"

#include <QStringList>

#include "platform/bsSkinPanel.h"
#include "platform/Image.h"
#include "platform/Label.h"
#include "platform/bsSkinTextLabel.h"

#include <QPointer>

#include <string>
#include <vector>

class TqvChooseClickSurface;

// A command-link button: a green arrow at the left, a bold blue caption and
// below it a note of one or more lines; the whole area is clickable (OnClick
// and OnDblClick get the button as sender) and framed in sky blue while the
// mouse is over it. Disabled, it shows a grey arrow and a greyed caption, and
// takes no click; the note keeps its look. A changed control text is taken
// over (TakeOverControlText): the part before its first line feed becomes the
// caption, the part after it the note.
class TqvVistaChooseButton : public TbsSkinPanel {
    Q_OBJECT
    // The lines as form translation sets them, by name through Qt's meta-object system.
    Q_PROPERTY(QStringList Lines READ TranslatedLines WRITE SetTranslatedLines)
    // The caption as form translation sets it, by name through Qt's meta-object system.
    Q_PROPERTY(QString Caption READ TranslatedCaption WRITE SetTranslatedCaption)
public:
    QStringList TranslatedLines() const { return ToQStringList(GetLines()); }
    void SetTranslatedLines(const QStringList& lines) { SetLines(FromQStringList(lines)); }
    QString TranslatedCaption() const { return ToQString(GetCaption()); }
    void SetTranslatedCaption(const QString& text) { SetCaption(FromQString(text)); }
    // owner frees the button (see platform/Component.h); it gets no parent.
    explicit TqvVistaChooseButton(QObject* owner = nullptr);
    ~TqvVistaChooseButton() override;

    std::string GetCaption() const;
    // Does not lay the parts out again (AdjustTextPosition does).
    void SetCaption(const std::string& caption);
    std::vector<std::string> GetLines() const;
    // Takes the note's lines, lays the parts out again and repaints.
    void SetLines(const std::vector<std::string>& lines);
    // Lays the parts out again.
    Q_INVOKABLE void AdjustTextPosition();

    TLabel* CaptionLabel() const { return m_caption; }
    TbsSkinTextLabel* NoteLabel() const { return m_note; }
    TImage* Arrow() const { return m_arrow; }
    TLabel* ClickSurface() const;

protected:
    virtual void LabelMouseEnter(QObject* sender);
    virtual void LabelMouseLeave(QObject* sender);
    virtual void LabelMouseMove(QObject* sender, Qt::KeyboardModifiers shift, int x, int y);
    virtual void LabelClick(QObject* sender);
    virtual void LabelDblClick(QObject* sender);

    void ChangeSkinData() override;
    void TextChanged() override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void Resize();

    QPointer<TLabel> m_caption;
    QPointer<TbsSkinTextLabel> m_note;
    QPointer<TImage> m_arrow;
    QPointer<TqvChooseClickSurface> m_surface;
};
