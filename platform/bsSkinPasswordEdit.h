#pragma once

#include <QLineEdit>

#include <string>

// The skin pack's masked edit: what is typed is never shown, the text
// cannot be copied out of it, and it takes only characters of the
// Windows-1252 code page, the form passwords are kept and compared in.
class TbsSkinPasswordEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TbsSkinPasswordEdit(QWidget* parent = nullptr);

    // The typed text as Windows-1252 bytes.
    std::string Text() const;
    void SetText(const std::string& text);
};
