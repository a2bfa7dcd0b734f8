#pragma once

#include <QObject>

#include <string>

class QWidget;

// The skin pack's dialog for opening a sound file. The filter is in the
// class library's form, description and pattern parted by "|"
// ("Audio file (*.wav)|*.wav"). Execute shows it modally (Qt's own dialog,
// not the desktop's, so a test can drive it) and gives true with FileName
// set when the user chose a file.
class TbsSkinOpenSoundDialog : public QObject {
    Q_OBJECT
public:
    explicit TbsSkinOpenSoundDialog(QObject* owner = nullptr) : QObject(owner) {}

    std::string Title;
    std::string Filter;
    std::string FileName;

    bool Execute(QWidget* parent);
};
