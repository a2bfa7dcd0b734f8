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

    std::function<void(QObject* sender, char& key)> OnKeyPress;
    TNotifyEvent OnEnter;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    std::uint8_t m_decimals = 0;
};
