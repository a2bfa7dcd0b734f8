#pragma once

#include "platform/QtText.h"

#include "platform/Font.h"
#include "platform/bsSkinData.h"

#include <QLineEdit>

#include <functional>
#include <string>

// The skin pack's one-line edit. OnKeyPress sees every typed character
// first: it may replace it, or swallow it by setting it to 0.
class TbsSkinEdit : public QLineEdit {
    Q_OBJECT
public:
    // owner frees the edit (see platform/Component.h); it gets no parent.
    explicit TbsSkinEdit(QObject* owner = nullptr);

    std::string Text() const;
    void SetText(const std::string& text);
    TbsSkinData* SkinData() const { return m_skinData; }
    void SetSkinData(TbsSkinData* skinData);
    // The font used while the skin's font is not.
    TFont& DefaultFont() { return m_defaultFont; }

    std::function<void(QObject* sender, char& key)> OnKeyPress;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    TbsSkinData* m_skinData = nullptr;
    TFont m_defaultFont;
};
