#pragma once

#include <QLineEdit>

#include <string>

// The skin pack's masked edit: what is typed is never shown, and the text
// cannot be copied out of it.
class TbsSkinPasswordEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TbsSkinPasswordEdit(QWidget* parent = nullptr);

    // The typed text as Windows-1252 bytes.
    std::string Text() const;
    void SetText(const std::string& text);
};
