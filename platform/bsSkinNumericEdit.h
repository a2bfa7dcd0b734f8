#pragma once

#include "platform/Vcl.h"

#include <QLineEdit>

#include <cstdint>
#include <functional>
#include <string>

// The skin pack's numeric edit: takes a signed decimal number only ('.' as
// decimal mark), shows its value with a fixed number of decimals (one byte)
// when a value is set. OnKeyPress sees every typed character first and may
// replace it (or swallow it by setting it to 0); OnEnter runs when the edit
// takes the focus.
class TbsSkinNumericEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TbsSkinNumericEdit(QWidget* parent = nullptr);

    std::uint8_t Decimals() const { return m_decimals; }
    void SetDecimals(std::uint8_t decimals);
    // The typed value; 0 for a text that is no number yet ("", "-").
    double Value() const;
    void SetValue(double value);
    std::string Text() const;
    // The most characters typing gives the edit (0: no limit); a value set
    // from code is shown whole.
    int MaxLength() const { return m_maxLength; }
    void SetMaxLength(int length) { m_maxLength = length; }

    std::function<void(QObject* sender, char& key)> OnKeyPress;
    TNotifyEvent OnEnter;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    std::uint8_t m_decimals = 0;
    int m_maxLength = 0;
};
